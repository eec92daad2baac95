// Draggers, engines and class names with the So prefix: read as the
// reference library reads them, and left out where they are not part of
// the model. What they draw is compared with the reference in
// tests/coin/coin_scene_test.cpp; here are the messages and the errors.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/scene_read_result.h"

namespace {

// The leading space keeps the first name apart from whatever body is put in front of it.
constexpr std::string_view kTriangle =
    " Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2 ] }";

SceneReadResult ReadBody(std::string_view body) {
  return ReadFromMemory("#Inventor V2.1 ascii\n" + std::string(body), ReadOptions{});
}

// Each body is followed by one triangle, and exactly one shape must come out. This shows both that
// the reader found the right end of the node it left out and that nothing inside it was drawn,
// such as the Cube in a dragger's translator.
TEST(SceneInteractionTest, HandlesEnginesAndPrefixedNamesAreReadAndSaidOnce) {
  struct Case {
    const char* why;
    std::string body;  // a triangle follows it
    // One entry per kind and name, with a count, in order of first appearance: two
    // Translate1Draggers at different depths give a single "x2". Empty means that the node must be
    // read without a word.
    std::string_view warnings;
  } const kCases[] = {
      {"a dragger is left out, said once per kind with a count",
       "Translate1Dragger { } Separator { Translate1Dragger { translation 1 0 0 } } RotateDiscDragger { }",
       "dragger:Translate1Dragger x2, dragger:RotateDiscDragger x1"},
      {"a dragger's parts are read and dropped",
       "DEF D TabPlaneDragger { translator Separator { Cube { } } scaleFactor 2 2 2 }", "dragger:TabPlaneDragger x1"},
      {"a manip is its base node, without a word", "TrackballManip { translation 1 0 0 } SpotLightManip { }", ""},
      {"an engine driving a field the conversion uses is said once per kind",
       "Translation { translation 0 0 0 = ComposeVec3f { x 1 } . vector }"
       " Scale { scaleFactor 1 1 1 = ComposeVec3f { } . vector }",
       "engine:ComposeVec3f x2"},
      {"a USE of a DEF'd engine is the engine",
       "Info { string \"\" = DEF E ElapsedTime { } . timeOut } Translation { translation 0 0 0 = USE E.timeOut }",
       "engine:ElapsedTime x1"},
      {"an engine driving a field the conversion drops is quiet",
       "DrawStyle { lineWidth 1 = OneShot { duration 2 trigger flags (RETRIGGERABLE | HOLD_FINAL) } . ramp }", ""},
      {"an engine where a node belongs is read past quietly", "Separator { TimeCounter { max 3 } }", ""},
      {"the So prefix names the same node", "SoSeparator { SoDrawStyle { } SoTrackballManip { } }", ""},
      {"a name with a prefix nobody knows is unknown by its whole name", "SoGlow { } soCube { }",
       "unknown:SoGlow x1, unknown:soCube x1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    SceneReadResult result = ReadBody(c.body + std::string(kTriangle));
    EXPECT_EQ(result.Error(), "none");
    EXPECT_EQ(result.sink.shapes.size(), 1u);
    EXPECT_EQ(result.WarningKinds(), c.warnings);
  }
  SceneReadResult dragger = ReadBody("\n  Scale2Dragger { }");
  ASSERT_EQ(dragger.warnings.all().size(), 1u);
  EXPECT_EQ(dragger.warnings.all()[0].message,
            "Scale2Dragger left out: a dragger is an interaction handle, not part of the model");
  EXPECT_EQ(dragger.warnings.all()[0].first.line, 3u);
  // The source is written with the So prefix, while the message names the engine without it.
  SceneReadResult engine = ReadBody("Translation { translation 0 0 0 = SoComposeVec3f { } . vector }");
  ASSERT_EQ(engine.warnings.all().size(), 1u);
  EXPECT_EQ(engine.warnings.all()[0].message,
            "'translation' is connected to a ComposeVec3f engine, which is not run: the field keeps its written value");
}

// The type decides how the values of input are read, so it has to come first and has to name a
// list type. MFVec3f takes numbers in threes, which is why [ 1 2 ] fails at the bracket.
// Concatenate accepts input9 but not input10.
TEST(SceneInteractionTest, TypedEnginesNeedTheirTypeFirst) {
  struct Case {
    std::string_view connection;  // the source connected to a Coordinate3's point
    std::string_view error;
  } const kCases[] = {
      {"SelectOne { type \"MFVec3f\" input [ 1 2 3 ] index 0 } . output", "none"},
      {"Gate { type MFFloat input [ 1, 2 ] trigger enable TRUE } . output", "none"},
      {"Concatenate { type \"SoMFVec2f\" input9 [ 1 2 ] } . output", "none"},
      {"SelectOne { index 0 } . output", "2:41 expected 'type' first in SelectOne"},
      {"SelectOne { type \"SFVec3f\" } . output", "2:46 'SFVec3f' is not a list field type, in the 'type' of SelectOne"},
      {"Gate { type \"MFWidget\" } . output", "2:41 'MFWidget' is not a list field type, in the 'type' of Gate"},
      {"SelectOne { type \"MFVec3f\" input [ 1 2 ] } . output", "2:68 expected a number in 'input', found ']'"},
      {"Concatenate { type \"MFVec3f\" input10 [ ] } . output", "2:58 unknown field 'input10' in Concatenate"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.connection);
    // The text before the connection is 28 characters long, so the connection starts at column 29.
    // In "SelectOne { index 0 }" the field is 12 characters further on, which gives the 2:41 of
    // its error.
    EXPECT_EQ(ReadBody("Coordinate3 { point 0 0 0 = " + std::string(c.connection) + " }").Error(), c.error);
  }
}

}  // namespace
