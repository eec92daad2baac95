// The pieces of `korvel -r` and --report that need no process: what counts
// as an Inventor file, how a tree's jobs are named, and the JSON text.
#include <gtest/gtest.h>

#include <map>

#include "batch/report.h"
#include "batch/tree_jobs.h"
#include "batch/tree_walk.h"

namespace {

TEST(TreeWalkTest, InventorFilesAreKnownByTheirFirstBytes) {
  struct Case {
    std::string_view bytes;
    bool inventor;
  };
  // The gzip row gives its length because a string_view made from a plain literal ends at the
  // first zero byte and would lose the fourth byte. The row with "\x1f" alone shows that the first
  // byte of a gzip file is not enough.
  const Case kCases[] = {
      {"#Inventor V2.1 ascii\n", true},
      {"#Inventor V2.1 binary  \n", true},
      {"#Inventor V1.0 ascii\n", true},
      {std::string_view("\x1f\x8b\x08\x00", 4), true},  // gzip: the reader takes it apart
      {"#Inventor", true},                              // a file cut right after the word
      {"#VRML V1.0 ascii\n", false},
      {" #Inventor V2.1 ascii\n", false},              // the header is the first line, from its first byte
      {"#inventor V2.1 ascii\n", false},
      {"\x1f", false},
      {"", false},
      {"o Body\nv 0 0 0\n", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LooksLikeInventor(c.bytes), c.inventor) << "'" << c.bytes << "'";
  }
}

// "in>out" per job, with "!refusal" after a refused one; or "error: ...".
// `walks` stands for the folders and the files found under them.
std::string Plan(BatchSettings settings, const std::map<std::string, std::vector<std::string>>& walks) {
  // `settings` is a copy, so a test can change its own and call again without finding -r set in
  // it.
  settings.recursive = true;
  // Of the output folders only "out" exists, with or without its '/'. "new/" is not known here, so
  // it can be taken for a folder only by its '/'.
  const auto isFolder = [&](const std::string& name) {
    return walks.contains(name) || name == "out" || name == "out/";
  };
  const TreePlan tree = PlanTreeJobs(settings, isFolder, [&](const std::string& folder, bool) {
    TreeWalk walk;
    // at() throws for a name that is not in `walks`, so the test fails if the plan walks anything
    // but an input folder, spelled just as it was given.
    walk.files = walks.at(folder);
    return walk;
  });
  // A usage error concerns the whole command, so it is returned in place of the jobs.
  if (!tree.plan.usageError.empty()) return "error: " + tree.plan.usageError;
  std::string text;
  for (const Job& job : tree.plan.jobs) {
    text += (text.empty() ? "" : " ") + job.input.word() + ">" + job.output.word();
    if (!job.refusal.empty()) text += "!" + job.refusal;
  }
  return text;
}

TEST(TreeJobsTest, FoldersBecomeTheFilesUnderThemWithTheSameTreeOfOutputs) {
  const std::map<std::string, std::vector<std::string>> walks = {
      {"models", {"a.iv", "sub/b.dat", "sub/deep/c"}}, {"more/", {"d.iv"}}};
  BatchSettings into;
  into.output = "new/";
  into.inputs = {"models"};
  EXPECT_EQ(Plan(into, walks), "models/a.iv>new/a.obj models/sub/b.dat>new/sub/b.obj models/sub/deep/c>new/sub/deep/c.obj");
  into.output = "out";  // an existing folder needs no '/'
  // A folder, a plain file and standard input may be mixed. The plain file keeps only its own name
  // under out, without "x/", and "-" still goes to standard output: "->-" is the input "-", the
  // '>' and the output "-".
  into.inputs = {"more/", "x/robot.iv", "-"};
  EXPECT_EQ(Plan(into, walks), "more/d.iv>out/d.obj x/robot.iv>out/robot.obj ->-");
  // With no output set, each file is written in its own folder under models.
  BatchSettings beside;
  beside.inputs = {"models"};
  EXPECT_EQ(Plan(beside, walks), "models/a.iv>models/a.obj models/sub/b.dat>models/sub/b.obj "
                                 "models/sub/deep/c>models/sub/deep/c.obj");
}

TEST(TreeJobsTest, ASharedTargetRenamesOrRefusesTheLaterInputOnlyAndAFileOutputIsAUsageError) {
  const std::map<std::string, std::vector<std::string>> walks = {
      {"models", {"a.iv", "a.wrl", "b.iv", "b.wrl.obj", "b.wrl", "sub/a.iv"}}};
  BatchSettings settings;
  settings.inputs = {"models"};
  settings.output = "out/";
  EXPECT_EQ(Plan(settings, walks),
            "models/a.iv>out/a.obj models/a.wrl>out/a.wrl.obj models/b.iv>out/b.obj models/b.wrl.obj>out/b.wrl.obj "
            "models/b.wrl>out/b.obj!would be written to 'out/b.obj', which 'models/b.iv' is written to "
            "models/sub/a.iv>out/sub/a.obj");
  // "all.obj" is neither an existing folder nor ends in '/', and one file cannot hold a tree of
  // outputs. Standard output is refused below for the same reason.
  settings.output = "all.obj";
  EXPECT_EQ(Plan(settings, walks),
            "error: -r writes a tree of outputs: name a folder ending in '/' with -o, not 'all.obj'");
  settings.output = "-";
  EXPECT_EQ(Plan(settings, walks), "error: -r writes a tree of outputs: name a folder ending in '/' with -o, not '-'");
}

TEST(ReportTest, StringsAreValidJsonWhateverTheBytes) {
  struct Case {
    std::string_view bytes;
    std::string_view json;
  };
  const Case kCases[] = {
      {"models/a.iv", "\"models/a.iv\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"tab\tnew\nline\x7f", "\"tab\\u0009new\\u000aline\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},  // kept as they are
      {"latin1 caf\xe9", "\"latin1 caf\xef\xbf\xbd\""},              // not UTF-8: U+FFFD
      {"overlong \xc0\xaf", "\"overlong \xef\xbf\xbd\xef\xbf\xbd\""},  // each byte replaced
      {"surrogate \xed\xa0\x80", "\"surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"cut \xe2\x82", "\"cut \xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case& c : kCases) EXPECT_EQ(JsonString(c.bytes), c.json);
}

TEST(ReportTest, ALineHoldsTheOutputsCountsAndEveryMessage) {
  FileResult converted;
  converted.converted = true;
  // Neighbouring counts differ, so two fields swapped in the output would show.
  converted.vertices = 8;
  converted.normals = 2;
  converted.textureCoordinates = 3;
  converted.faces = 6;
  converted.lines = 1;
  converted.points = 4;
  converted.materials = 2;
  converted.textures = 1;
  converted.bytesWritten = 512;
  converted.materialFile = "out/a.mtl";
  converted.warnings = {{"node:Text3", "Text3 node not converted", {4, 3}, 2}};
  // The time is written with exactly six decimals, 0.25 as 0.250000, the form the process test's
  // pattern expects.
  EXPECT_EQ(ReportLine({"models/a.iv", "out/a.obj"}, converted, 0.25, 431),
            "{\"input\":\"models/a.iv\",\"outputs\":[\"out/a.obj\",\"out/a.mtl\"],\"status\":\"converted\","
            "\"counts\":{\"vertices\":8,\"normals\":2,\"texture_coordinates\":3,\"faces\":6,\"lines\":1,\"points\":4,"
            "\"materials\":2,\"textures\":1},\"messages\":[{\"severity\":\"warning\",\"file\":\"models/a.iv\",\"line\":4,"
            "\"column\":3,\"message\":\"Text3 node not converted\",\"count\":2}],\"seconds\":0.250000,"
            "\"bytes_in\":431,\"bytes_out\":512}\n");

  FileResult failed;
  failed.error = FileError{"-", {}, "cannot write: No space left on device"};
  failed.bytesWritten = 100;  // into a temporary file that is gone
  EXPECT_EQ(ReportLine({"-", "-"}, failed, 0, 7),
            "{\"input\":\"<stdin>\",\"outputs\":[],\"status\":\"failed\",\"counts\":{\"vertices\":0,\"normals\":0,"
            "\"texture_coordinates\":0,\"faces\":0,\"lines\":0,\"points\":0,\"materials\":0,\"textures\":0},\"messages\":["
            "{\"severity\":\"error\",\"file\":\"-\",\"line\":0,\"column\":0,\"message\":\"cannot write: No space "
            "left on device\",\"count\":1}],\"seconds\":0.000000,\"bytes_in\":7,\"bytes_out\":0}\n");

  FileResult skipped;
  skipped.skipped = true;
  const std::string line = ReportLine({"a.iv", "a.obj"}, skipped, 0, 0);
  // The job names a.obj, but "outputs" stays empty, because it lists only what this run wrote.
  EXPECT_NE(line.find("\"outputs\":[],\"status\":\"skipped\",\"reason\":\"the output is newer than the input\""),
            std::string::npos)
      << line;
}

}  // namespace
