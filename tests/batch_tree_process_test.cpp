// `korvel -r`, --skip-existing and --report as a process, over small trees:
// the outputs mirror the tree, other files are counted once, links to
// folders are left alone or followed without looping, a failing file does
// not stop the others, a second run after an interruption does only what is
// left, and the report agrees with what was written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/batch_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Builds a scene of four fixed points and one face over the first `corners` of them: Model(3) ends
// in "coordIndex [ 0, 1, 2, -1 ]". `corners` may not exceed 4, or an index would name a point that
// is not there. All four points are written even for a triangle, which is why the report below
// counts 4 vertices for it.
std::string Model(int corners) {
  std::string model = "#Inventor V2.1 ascii\nSeparator {\n  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                      "  IndexedFaceSet { coordIndex [ 0";
  for (int i = 1; i < corners; ++i) model += ", " + std::to_string(i);
  return model + ", -1 ] }\n}\n";
}

// Every file under `root`, relative and sorted: a stray temporary file shows.
std::string Tree(const std::string& root) {
  std::vector<std::string> names;
  // The iterator does not descend into linked folders by default, and it throws when `root` does
  // not exist, so a run that wrote nothing at all fails the test here.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), root).string());
  }
  // The iterator gives entries in no fixed order. Sorting is by byte, so '-' comes before '/' and
  // "sub-again/..." before "sub/...".
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

std::string SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Each line gets its newline back, so a text whose last line lacks one compares equal to one
  // that has it.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

class BatchTreeTest : public ::testing::Test {
 protected:
  // Runs before each test, so each starts from its own tree: three models and two other files.
  // Those two, readme.txt and old.obj, are the "2 files" in the messages the tests expect.
  void SetUp() override {
    fs::create_directories(dir.Path("models/sub/deeper"));
    dir.Write("models/square.iv", Model(4));
    // The upper-case extension has to be replaced like a lower-case one: the output is
    // triangle.obj.
    dir.Write("models/sub/triangle.IV", Model(3));
    dir.Write("models/sub/deeper/no-extension", Model(4));  // found by its content
    dir.Write("models/sub/readme.txt", "not a model\n");
    dir.Write("models/sub/deeper/old.obj", "o old\n");
  }
  TempDir dir;
};

TEST_F(BatchTreeTest, ATreeConvertsToTheSameTreeAsOneFileAtATime) {
  // The test creates neither out nor out/new, so the run has to make both, and the subfolders
  // under them.
  const BatchExit tree = RunBatchProcess(dir, {"-r", "models/", "-o", "out/new/"});
  EXPECT_EQ(tree.status, 0);
  // The whole of standard error is compared: without -v a converted file adds no line of its own.
  EXPECT_EQ(tree.err, "korvel: 2 files are not Inventor; skipped\n");
  EXPECT_EQ(Tree(dir.Path("out/new")), "square.obj sub/deeper/no-extension.obj sub/triangle.obj");
  for (const std::string name : {"square.iv", "sub/triangle.IV", "sub/deeper/no-extension"}) {
    // replace_extension puts ".obj" in place of an extension and appends it where there is none:
    // "no-extension" becomes "no-extension.obj", the name the tree run must choose too.
    const std::string output = fs::path(name).replace_extension(".obj").string();
    const BatchExit single = RunBatchProcess(dir, {"models/" + name, "-o", "single.obj"});
    // Every pass writes the same single.obj. The test stops here on a failure, as the comparison
    // below would otherwise read what an earlier pass left.
    ASSERT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(dir.Read("out/new/" + output), dir.Read("single.obj")) << name;
  }
  // Without -o each output lands next to its input.
  const BatchExit beside = RunBatchProcess(dir, {"-r", "-q", "models"});
  EXPECT_EQ(beside.status, 0);
  // -q silences the count of skipped files as well, though the same two files are still in the
  // tree.
  EXPECT_EQ(beside.err, "");
  EXPECT_EQ(dir.Read("models/sub/triangle.obj"), dir.Read("out/new/sub/triangle.obj"));
}

TEST_F(BatchTreeTest, AFailingFileFailsAloneAndAnUnreadableFolderIsNamed) {
  dir.Write("models/sub/broken.iv", "#Inventor V2.1 ascii\nSeparator { Coordinate3 { point [ 0 0 ");
  fs::create_directories(dir.Path("models/locked"));
  // Mode 0 takes away the right to list the folder, so opening it fails with "Permission denied".
  chmod(dir.Path("models/locked").c_str(), 0);
  // Root may read a folder whatever its mode, so under root the message never comes and is not
  // asked for. The exit status is 1 in either case because of broken.iv.
  const bool rootIgnoresModes = geteuid() == 0;
  const BatchExit exit = RunBatchProcess(dir, {"-r", "models", "-o", "out/", "-j2"});
  // The mode goes back as soon as the run ends, before the checks, so that whatever walks or
  // removes the tree later can enter the folder.
  chmod(dir.Path("models/locked").c_str(), 0755);
  EXPECT_EQ(exit.status, 1);
  EXPECT_NE(exit.err.find("korvel: models/sub/broken.iv:2:"), std::string::npos) << exit.err;
  if (!rootIgnoresModes) {
    EXPECT_NE(exit.err.find("korvel: models/locked: error: cannot read: Permission denied\n"), std::string::npos)
        << exit.err;
  }
  // The good files are all converted, and broken.iv leaves neither an output nor a temporary file,
  // since Tree() lists every file it finds.
  EXPECT_EQ(Tree(dir.Path("out")), "square.obj sub/deeper/no-extension.obj sub/triangle.obj");
}

TEST_F(BatchTreeTest, LinksToFoldersAreLeftAloneUnlessFollowedAndALoopEnds) {
  // A link's target is resolved from the folder that holds the link: ".." in models/sub is models
  // itself, so following it would go round for ever.
  fs::create_directory_symlink("..", dir.Path("models/sub/up"));
  // Resolved from models, this leads to models/sub: a second way to the same folder, but not a
  // loop.
  fs::create_directory_symlink("../models/sub", dir.Path("models/sub-again"));
  fs::create_symlink("sub/triangle.IV", dir.Path("models/linked.iv"));  // a link to a file is a file
  const BatchExit plain = RunBatchProcess(dir, {"-r", "models", "-o", "plain/"});
  EXPECT_EQ(plain.status, 0);
  // The two links are up and sub-again. They are counted, not treated as errors, so the status
  // stays 0.
  EXPECT_EQ(plain.err, "korvel: 2 files are not Inventor; skipped\n"
                       "korvel: 2 symbolic links to folders not followed (-L follows them)\n");
  EXPECT_EQ(Tree(dir.Path("plain")), "linked.obj square.obj sub/deeper/no-extension.obj sub/triangle.obj");

  const BatchExit followed = RunBatchProcess(dir, {"-r", "-L", "models", "-o", "followed/"});
  EXPECT_TRUE(followed.exited);
  EXPECT_EQ(followed.status, 0);
  // sub is now walked under two names. Each time its "up" leads back to models and is refused with
  // a warning, and each time readme.txt and old.obj are counted, which makes 4.
  EXPECT_EQ(followed.err, "korvel: models/sub/up: warning: symbolic link leads back to 'models'; not followed\n"
                          "korvel: models/sub-again/up: warning: symbolic link leads back to 'models'; not followed\n"
                          "korvel: 4 files are not Inventor; skipped\n");
  // The files reached through sub-again are written again under that name. Only links to a folder
  // the walk is already inside are cut off.
  EXPECT_EQ(Tree(dir.Path("followed")), "linked.obj square.obj sub-again/deeper/no-extension.obj "
                                        "sub-again/triangle.obj sub/deeper/no-extension.obj sub/triangle.obj");
}

TEST_F(BatchTreeTest, ASecondRunWithSkipExistingDoesOnlyWhatIsLeft) {
  // What an interrupted run leaves: some outputs done, one never started,
  // a temporary file of the one it was writing.
  ASSERT_EQ(RunBatchProcess(dir, {"-r", "models", "-o", "out/"}).status, 0);
  // This output stands for the file that was never started.
  fs::remove(dir.Path("out/sub/triangle.obj"));
  // Together with the removal below, this is the file that was being written: a temporary file is
  // there, the output itself is not. The leftover must not pass for a finished output.
  dir.Write("out/sub/deeper/.no-extension.obj.abcd1234.tmp", "o cut sh");
  fs::remove(dir.Path("out/sub/deeper/no-extension.obj"));
  // And an input changed since its output was written.
  const std::string squareBefore = dir.Read("out/square.obj");
  // A face of three corners instead of four gives a different output, so the check against
  // squareBefore can tell whether the file was really written again.
  dir.Write("models/square.iv", Model(3));
  // The output's time is set back from the input's instead of relying on the clock, as two writes
  // close together could get the same time. The input has to be written first, because its new
  // time is read here.
  fs::last_write_time(dir.Path("out/square.obj"),
                      fs::last_write_time(dir.Path("models/square.iv")) - std::chrono::seconds(10));

  const BatchExit again = RunBatchProcess(dir, {"-r", "--skip-existing", "-v", "models", "-o", "out/"});
  EXPECT_EQ(again.status, 0);
  // An output that exists but is older than its input does not count as done.
  EXPECT_EQ(again.err.find("skipped: out/square.obj"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("korvel: models/sub/triangle.IV: converted to out/sub/triangle.obj"), std::string::npos);
  EXPECT_NE(again.err.find("korvel: models/square.iv: converted to out/square.obj"), std::string::npos);
  EXPECT_NE(dir.Read("out/square.obj"), squareBefore);

  // With nothing left to do, all three models are skipped. This also shows that the second run
  // wrote no-extension.obj, which the checks above do not look at.
  const BatchExit third = RunBatchProcess(dir, {"-r", "--skip-existing", "-v", "models", "-o", "out/"});
  EXPECT_EQ(third.status, 0);
  // The files' lines come in the order their jobs end; the count ends the run.
  EXPECT_EQ(SortedLines(third.err), "korvel: 2 files are not Inventor; skipped\n"
                                    "korvel: models/square.iv: skipped: out/square.obj is newer\n"
                                    "korvel: models/sub/deeper/no-extension: skipped: out/sub/deeper/no-extension.obj "
                                    "is newer\n"
                                    "korvel: models/sub/triangle.IV: skipped: out/sub/triangle.obj is newer\n");
  // Sorting puts the count first, as '2' comes before 'm', and so hides where it was printed. Its
  // place at the end is checked on the unsorted text.
  EXPECT_TRUE(third.err.ends_with("korvel: 2 files are not Inventor; skipped\n")) << third.err;
}

TEST_F(BatchTreeTest, TheReportHasALinePerInputThatAgreesWithTheOutputs) {
  dir.Write("models/sub/broken.iv", "#Inventor V2.1 ascii\nSeparator { Coordinate3 { point [ 0 0 ");
  dir.Write("models/text.iv", "#Inventor V2.1 ascii\nSeparator { Material { diffuseColor 1 0 0 } Text2 { string \"a\" }\n"
                              "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] } FaceSet { numVertices 3 } }\n");
  const BatchExit exit = RunBatchProcess(dir, {"-r", "models/", "-o", "out/", "-j2", "--report", "report.jsonl"});
  EXPECT_EQ(exit.status, 1);
  // Times vary: they are checked for form, then set aside.
  const std::regex seconds("\"seconds\":[0-9]+\\.[0-9]{6},");
  std::vector<std::string> lines;
  std::vector<std::string> passedOverLines;  // the files -r found not Inventor
  std::istringstream report(dir.Read("report.jsonl"));
  // The time is cut out together with its comma, so the expected lines run straight from
  // "messages" to "bytes_in". Lines for files that were passed over are kept apart and unsorted,
  // because their order is checked.
  for (std::string line; std::getline(report, line);) {
    EXPECT_TRUE(std::regex_search(line, seconds)) << line;
    const bool passedOver = line.find("\"reason\":\"not an Inventor file\"") != std::string::npos;
    (passedOver ? passedOverLines : lines).push_back(std::regex_replace(line, seconds, ""));
  }
  // Every line begins with its input's path, so sorting orders them by path: square.iv, broken.iv,
  // no-extension, triangle.IV, text.iv.
  std::sort(lines.begin(), lines.end());  // in the order the jobs ended
  // The lines are indexed below, so a wrong number has to end the test here. The five are the
  // fixture's three models, broken.iv and text.iv.
  ASSERT_EQ(lines.size(), 5u);
  ASSERT_EQ(passedOverLines.size(), 2u);
  // Sizes are taken from the files on disk, so the byte counts in the report are held against what
  // was really read and written.
  const auto size = [&](const std::string& name) { return std::to_string(fs::file_size(dir.Path(name))); };
  // "faces" is fixed at 1 because every model converted here has exactly one face.
  const auto counts = [](int vertices, int materials) {
    return "\"counts\":{\"vertices\":" + std::to_string(vertices) +
           ",\"normals\":0,\"texture_coordinates\":0,\"faces\":1,\"lines\":0,\"points\":0,\"materials\":" +
           std::to_string(materials) + ",\"textures\":0}";
  };
  EXPECT_EQ(lines[0], "{\"input\":\"models/square.iv\",\"outputs\":[\"out/square.obj\"],\"status\":\"converted\"," +
                          counts(4, 0) + ",\"messages\":[],\"bytes_in\":" + size("models/square.iv") +
                          ",\"bytes_out\":" + size("out/square.obj") + "}");
  EXPECT_TRUE(lines[1].starts_with("{\"input\":\"models/sub/broken.iv\",\"outputs\":[],\"status\":\"failed\","))
      << lines[1];
  EXPECT_NE(lines[1].find("\"messages\":[{\"severity\":\"error\",\"file\":\"models/sub/broken.iv\",\"line\":2,"),
            std::string::npos) << lines[1];
  // A failed input still reports its full size as read, but no bytes written, as no output
  // remains.
  EXPECT_TRUE(lines[1].ends_with(",\"bytes_in\":" + size("models/sub/broken.iv") + ",\"bytes_out\":0}")) << lines[1];
  EXPECT_EQ(lines[2], "{\"input\":\"models/sub/deeper/no-extension\",\"outputs\":[\"out/sub/deeper/no-extension.obj\"],"
                      "\"status\":\"converted\"," + counts(4, 0) + ",\"messages\":[],\"bytes_in\":" +
                      size("models/sub/deeper/no-extension") + ",\"bytes_out\":" +
                      size("out/sub/deeper/no-extension.obj") + "}");
  // The face uses three points, yet the count is 4: the vertices are those of the Coordinate3
  // node, used or not.
  EXPECT_EQ(lines[3], "{\"input\":\"models/sub/triangle.IV\",\"outputs\":[\"out/sub/triangle.obj\"],"
                      "\"status\":\"converted\"," + counts(4, 0) + ",\"messages\":[],\"bytes_in\":" +
                      size("models/sub/triangle.IV") + ",\"bytes_out\":" + size("out/sub/triangle.obj") + "}");
  // The .mtl file is listed after the .obj, and "bytes_out" is the sum of both sizes. A warning
  // leaves the status at "converted".
  EXPECT_EQ(lines[4], "{\"input\":\"models/text.iv\",\"outputs\":[\"out/text.obj\",\"out/text.mtl\"],"
                      "\"status\":\"converted\"," + counts(3, 1) + ",\"messages\":[{\"severity\":\"warning\","
                      "\"file\":\"models/text.iv\",\"line\":2,\"column\":45,\"message\":\"Text2 node not converted\","
                      "\"count\":1}],\"bytes_in\":" + size("models/text.iv") + ",\"bytes_out\":" +
                      std::to_string(fs::file_size(dir.Path("out/text.obj")) + fs::file_size(dir.Path("out/text.mtl"))) +
                      "}");
  // The files -r passed over have their lines too, first and in the walk's
  // order: nothing read, nothing written.
  const auto passedOver = [](const std::string& input) {
    // "bytes_in" is 0 although the files are not empty: readme.txt holds 12 bytes.
    return "{\"input\":\"" + input + "\",\"outputs\":[],\"status\":\"skipped\",\"reason\":\"not an Inventor file\","
           "\"counts\":{\"vertices\":0,\"normals\":0,\"texture_coordinates\":0,\"faces\":0,\"lines\":0,\"points\":0,"
           "\"materials\":0,\"textures\":0},\"messages\":[],\"bytes_in\":0,\"bytes_out\":0}";
  };
  EXPECT_EQ(passedOverLines[0], passedOver("models/sub/deeper/old.obj"));
  EXPECT_EQ(passedOverLines[1], passedOver("models/sub/readme.txt"));
  // Standard output may take the report when no output goes there.
  const BatchExit toStandardOutput = RunBatchProcess(dir, {"-q", "models/square.iv", "-o", "x.obj", "--report", "-"});
  EXPECT_EQ(toStandardOutput.status, 0);
  EXPECT_TRUE(toStandardOutput.out.starts_with("{\"input\":\"models/square.iv\",\"outputs\":[\"x.obj\"]"));
  // Two writers on standard output would mix their text, so this is refused as a usage error, with
  // status 2 instead of the 1 of a failed conversion.
  const BatchExit clash = RunBatchProcess(dir, {"models/square.iv", "-o", "-", "--report", "-"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_EQ(clash.err, "korvel: error: --report - and an output would both go to standard output\n"
                       "Try 'korvel --help' for more information.\n");
}

}  // namespace
