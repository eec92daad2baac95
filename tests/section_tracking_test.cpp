// Section headers, list openers and the brace that ends a section.
#include <gtest/gtest.h>

#include "tests/support/conversion_fixture.h"

namespace {

// Runs TrackSection on one line at a time and checks what it leaves in the shared conversion
// state: the two section flags, the current line and the element count. A test sets the current
// line and, where a header must pull in its opener, first supplies the input that follows. The
// call's effects are then read back from the state, console row, OBJ file or reports.
struct Section {
  float point, index;
};

// Both flags are compared, so opening one section while wrongly leaving the other set also fails.
void ExpectSection(const ConversionFixture& f, Section expected) {
  EXPECT_EQ(f.s.inPointSection, expected.point);
  EXPECT_EQ(f.s.inIndexSection, expected.index);
}

TEST(TrackSectionTest, HeadersCutTheirOpenerLines) {
  struct Case {
    const char* name;
    std::string header;
    std::string opener;
    Section section;
    std::string line;  // currentLine after tracking
  };
  // The expected lines show what the cuts remove: "point [ 1 2 3," loses its first seven
  // characters, but with a tab in front only "\tpoint" goes and the bracket stays.
  const Case cases[] = {
      {"coordinate header", "  Coordinate3 {", "    point [ 0 0 0,", {1, 0}, " 0 0 0,"},
      {"tabs before the header", "\t Coordinate3 {", "point [ 1 2 3,", {1, 0}, " 1 2 3,"},
      {"anything after Coord", "Coordinate4", "point [ 1 2 3,", {1, 0}, " 1 2 3,"},
      {"index header", "IndexedFaceSet {", "  coordIndex [ 0, 1, 2, -1,", {0, 1}, " 0, 1, 2, -1,"},
      {"anything after Index", "IndexedLineSet {", "coordIndex [ 0, 1,", {0, 1}, " 0, 1,"},
      {"opener of word and bracket only", "Coordinate3 {", "point [", {1, 0}, ""},
      {"the cut drops whatever stands there", "Coordinate3 { point [", "0 0 0,", {1, 0}, ""},
      {"closing on the opener line stays open", "Coordinate3 {", "point [ ] }", {1, 0}, " ] }"},
      // Only blanks are trimmed from the opener: a tab in front counts in the cuts.
      {"tab before the opener", "Coordinate3 {", "\tpoint [ 1 2 3,", {1, 0}, " [ 1 2 3,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionFixture f;
    f.FollowingInput(c.opener + "\r\nnext\r\n");
    f.SetLine(c.header);
    TrackSection(f.c);
    ExpectSection(f, c.section);
    EXPECT_EQ(f.s.currentLine.text(), Field80(c.line));
    EXPECT_EQ(f.Reports(), "");
  }
}

TEST(TrackSectionTest, LinesThatStartNothing) {
  // The match is case-sensitive and needs an unbroken word; only the spelling up to "Coord" or
  // "Index" counts, as the accepted "Coordinate4" shows above.
  for (const std::string line : {"coordinate3 {", "Separator {", "#Inventor V2.0 ascii", " Coor dinate3"}) {
    SCOPED_TRACE(line);
    ConversionFixture f;
    f.SetLine(line);
    TrackSection(f.c);
    ExpectSection(f, {0, 0});
  }
}

TEST(TrackSectionTest, BraceEndsTheOpenSection) {
  struct Case {
    std::string line;
    Section before, after;
    std::string message;
  };
  // The brace must come first after blanks or tabs, so "]}" leaves the section open, and a brace
  // with no open section prints nothing.
  const Case cases[] = {
      {"}", {1, 0}, {0, 0}, " END POINT "},
      {"  }  ", {0, 1}, {0, 0}, " END FACE "},
      {"} # end of the list", {1, 0}, {0, 0}, " END POINT "},
      {"\t}", {0, 1}, {0, 0}, " END FACE "},
      {"]}", {1, 0}, {1, 0}, ""},
      {"}", {0, 0}, {0, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionFixture f;
    f.s.inPointSection = c.before.point;
    f.s.inIndexSection = c.before.index;
    f.SetLine(c.line);
    TrackSection(f.c);
    ExpectSection(f, c.after);
    EXPECT_EQ(f.ConsoleRow(1), Field80(c.message));
  }
}

TEST(TrackSectionTest, IndexHeaderWritesTheCountsAndResets) {
  ConversionFixture f;
  f.FollowingInput("coordIndex [ 0, 1, 2, -1,\r\n");
  f.s.elementCount = 4;
  // Starting inside a point section shows that the index header also clears that flag.
  f.s.inPointSection = 1;
  f.SetLine("IndexedFaceSet {");
  TrackSection(f.c);
  EXPECT_EQ(f.Obj(), CrLfLines({"# 4 vertices", "# 0 normals "}));
  EXPECT_EQ(f.s.elementCount, 0);
  ExpectSection(f, {0, 1});
}

TEST(TrackSectionTest, HeaderOnTheLastLineReadsPastTheEnd) {
  ConversionFixture f;
  f.FollowingInput("");
  f.SetLine("Coordinate3 {");
  TrackSection(f.c);
  // The failed read is reported, yet tracking carries on: the section opens with a blank current
  // line.
  EXPECT_EQ(f.Reports(), "62@78");
  ExpectSection(f, {1, 0});
  EXPECT_EQ(f.s.currentLine.text(), Field80(""));
}

TEST(TrackSectionTest, TabsBecomeBlanksAndTheLineIsLeftAligned) {
  ConversionFixture f;
  f.SetLine("\t\t1\t2 \t");
  TrackSection(f.c);
  EXPECT_EQ(f.s.currentLine.text(), Field80("1 2"));
  f.SetLine("\t\t\t");
  TrackSection(f.c);
  EXPECT_EQ(f.s.currentLine.text(), Field80(""));
}

}  // namespace
