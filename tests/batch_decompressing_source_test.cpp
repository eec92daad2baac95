// gzip and bzip2 input: found by its first bytes whatever the name, read
// through any read size, concatenated members as one text, and corrupt or
// cut-off data as a read failure that says after how much text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "batch/decompressing_source.h"
#include "scene/reading/memory_source.h"
#include "tests/support/compressed_text.h"

namespace {

const std::string kText = "#Inventor V2.1 ascii\nSeparator { Cube { } Sphere { radius 2 } }\n";

struct Drained {
  std::string text;
  std::string failure;  // FailureText of the failure that stopped it, or empty
};

// Everything the source gives, `readSize` bytes asked at a time.
Drained Drain(std::string_view bytes, size_t innerBlock, size_t readSize) {
  MemorySource inner(bytes, innerBlock);
  DecompressingSource source(inner);
  Drained drained;
  std::string block(readSize, '\0');
  for (;;) {
    long count = source.Read(block.data(), block.size());
    if (count < 0) {
      drained.failure = source.FailureText(count);
      break;
    }
    if (count == 0) break;
    drained.text.append(block.data(), size_t(count));
  }
  return drained;
}

TEST(DecompressingSourceTest, CompressedOrPlainInputGivesItsText) {
  const std::string gzip = Gzip(kText), bzip2 = Bzip2(kText);
  struct Case {
    const char* why;
    std::string bytes;
    std::string text;
  } const kCases[] = {
      {"plain", kText, kText},
      {"plain and short", "#", "#"},
      {"empty", "", ""},
      {"gzip", gzip, kText},
      {"bzip2", bzip2, kText},
      {"two gzip members", gzip + Gzip("Cone { }\n"), kText + "Cone { }\n"},
      {"two bzip2 streams", bzip2 + Bzip2("Cone { }\n"), kText + "Cone { }\n"},
      {"gzip and bytes after it that are no member", gzip + std::string(7, '\0'), kText},
      {"a gzip member of no text", Gzip(""), ""},
  };
  for (const Case& c : kCases) {
    for (size_t innerBlock : {size_t(1), size_t(3), size_t(4096)}) {
      for (size_t readSize : {size_t(1), size_t(5), size_t(65536)}) {
        SCOPED_TRACE(std::string(c.why) + ", inner " + std::to_string(innerBlock) + ", read " + std::to_string(readSize));
        Drained drained = Drain(c.bytes, innerBlock, readSize);
        EXPECT_EQ(drained.failure, "");
        EXPECT_EQ(drained.text, c.text);
      }
    }
  }
}

TEST(DecompressingSourceTest, CutOffOrCorruptDataFailsAfterTheTextItGave) {
  const std::string gzip = Gzip(kText), bzip2 = Bzip2(kText);
  // Every cut of the compressed bytes (past the sniffed magic) fails; none crashes or ends quietly.
  for (const std::string* whole : {&gzip, &bzip2}) {
    for (size_t size = 4; size < whole->size(); ++size) {
      SCOPED_TRACE(size);
      Drained drained = Drain(std::string_view(*whole).substr(0, size), 7, 64);
      EXPECT_NE(drained.failure, "");
      EXPECT_TRUE(kText.starts_with(drained.text));
    }
  }
  EXPECT_EQ(Drain(gzip.substr(0, gzip.size() - 8), 4096, 4096).failure,
            "the gzip data is cut off after " + std::to_string(kText.size()) + " bytes of text");
  std::string corrupt = gzip;
  corrupt[10] = '\xff';  // the first block's header: no such block type
  EXPECT_EQ(Drain(corrupt, 4096, 4096).failure, "the gzip data is corrupt after 0 bytes of text: invalid block type");
  std::string wrongCheck = gzip;
  wrongCheck[wrongCheck.size() - 8] ^= 1;  // the CRC of the text
  EXPECT_EQ(Drain(wrongCheck, 4096, 4096).failure,
            "the gzip data is corrupt after " + std::to_string(kText.size()) + " bytes of text: incorrect data check");
  std::string bzipCorrupt = bzip2;
  bzipCorrupt[20] ^= 0x55;
  EXPECT_TRUE(Drain(bzipCorrupt, 4096, 4096).failure.starts_with("the bzip2 data is corrupt after 0 bytes of text"));
}

TEST(DecompressingSourceTest, OnlyPlainInputIsReadAheadAtOffsets) {
  MemorySource plainBytes(kText);
  DecompressingSource plain(plainBytes);
  char byte = 0;
  ASSERT_EQ(plain.Read(&byte, 1), 1);
  ASSERT_EQ(plain.ReadAt(1, &byte, 1), 1);
  EXPECT_EQ(byte, 'I');
  const std::string gzip = Gzip(kText);
  MemorySource gzipBytes(gzip);
  DecompressingSource compressed(gzipBytes);
  ASSERT_EQ(compressed.Read(&byte, 1), 1);
  EXPECT_EQ(compressed.ReadAt(1, &byte, 1), -ESPIPE);
}

}  // namespace
