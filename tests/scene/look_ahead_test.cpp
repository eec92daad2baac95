// The look ahead that decides whether a coordIndex may stream: the scan of
// the rest of an ASCII node for the fields that would redraw it, through
// every block size, and what it does where the bytes cannot be read ahead.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "scene/reading/look_ahead.h"
#include "scene/reading/memory_source.h"

namespace {

// Scans `rest` as if the reader's buffer held its first `buffered` bytes
// and the source the others, handed out `block` bytes at a time.
bool LacksRedrawingFields(std::string_view rest, size_t buffered, size_t block) {
  buffered = std::min(buffered, rest.size());
  MemorySource source(rest, block);
  LookAhead ahead(source, rest.substr(0, buffered), buffered);
  return AsciiBodyLacksFields(ahead, kRedrawingFields);
}

TEST(LookAheadTest, FindsTheFieldsThatWouldRedrawAStreamedCoordIndex) {
  struct Case {
    std::string_view rest;  // after "coordIndex"
    bool lacks;
  } const kCases[] = {
      {" [ 0, 1, 2, -1 ] }", true},
      {" [ 0 1 2 ] normalIndex [ 0 0 0 ] materialIndex 1 textureCoordIndex [ 3 ] } Cube { }", true},
      {" [ 0 1 2 ] vertexProperty VertexProperty { vertex [ 0 0 0 ] } }", false},
      {" [ 0 1 2 ] vertexProperty USE VP }", false},
      {" [ 0 1 2 ] coordIndex [ 2 1 0 ] }", false},
      // Words that are not fields of this node: in comments, strings, numbers and nested nodes.
      {" [ 0 1 # vertexProperty }\n 2 ] }", true},
      {" [ 0 1 2 ] } Info { string \"vertexProperty\" }", true},
      {" [ 0 1 2 ] } Separator { IndexedFaceSet { vertexProperty NULL } }", true},
      {" [ 1e5 0x1F ] }", true},
      // Punctuation within a list's run of bytes, a quote or '#' among them.
      {" [ 0:1;2(3)4*5=6/7<8>9? ] vertexProperty NULL }", false},
      {" [ 0, 1, 2, 3 # 4, 5, 6, 7 ] coordIndex\n ] }", true},
      {" [ 0, 1, 2, 3 \" 4, 5, 6, 7 ] coordIndex\" ] }", true},
      {" = Engine { text \"}\\\" vertexProperty\" } .output }", true},
      // A USE of a node DEF'd with a field's name is taken for the field: only memory is lost.
      {" [ 0 ] materialIndex USE coordIndex }", false},
      // The body does not end: nothing is proved.
      {" [ 0 1 2 ]", false},
      {" [ 0 1 # }", false},
      {" [ 0 ] Info { string \"} }", false},
  };
  for (const Case& c : kCases) {
    for (size_t buffered : {size_t(0), size_t(3), c.rest.size()}) {
      for (size_t block : {size_t(1), size_t(7), size_t(4096)}) {
        SCOPED_TRACE(std::string(c.rest) + " buffered " + std::to_string(buffered) + " block " + std::to_string(block));
        EXPECT_EQ(LacksRedrawingFields(c.rest, buffered, block), c.lacks);
      }
    }
  }
}

TEST(LookAheadTest, ASourceThatCannotReadAheadProvesNothingPastTheBuffer) {
  struct Pipe : ByteSource {
    long Read(char*, size_t) override { return 0; }
  } pipe;
  std::string_view rest = " [ 0 1 2 ] }";
  LookAhead whole(pipe, rest, rest.size());
  EXPECT_TRUE(AsciiBodyLacksFields(whole, kRedrawingFields));
  LookAhead part(pipe, rest.substr(0, 5), 5);
  EXPECT_FALSE(AsciiBodyLacksFields(part, kRedrawingFields));
}

TEST(LookAheadTest, WordsAndSkipsReachPastTheBuffer) {
  std::string_view bytes("\x00\x00\x00\x05" "abcdefgh" "\x12\x34\x56\x78", 16);
  MemorySource source(bytes, 3);
  LookAhead ahead(source, bytes.substr(0, 2), 2);
  uint32_t word = 0;
  ASSERT_TRUE(ahead.ReadWord(word));
  EXPECT_EQ(word, 5u);
  ahead.Skip(8);
  ASSERT_TRUE(ahead.ReadWord(word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_FALSE(ahead.ReadWord(word));
}

}  // namespace
