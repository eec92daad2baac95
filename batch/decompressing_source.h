// batch/decompressing_source.h - gzip and bzip2 input, found by its first bytes.
//
// Model archives often hold scenes compressed (`robot.iv.gz`), and the
// reference library reads them whatever their name. DecompressingSource
// wraps the source of an input and looks at its first bytes: 1f 8b starts
// gzip data, "BZh" bzip2 data; the scene reader is then handed the text
// they hold. Anything else passes through unchanged, its first bytes
// included, so the name never decides and the reader knows nothing of
// compression. Concatenated gzip members, or bzip2 streams, are one text.
//
// Compressed data that is corrupt, or cut off before its end, is a read
// failure like a failed read: the reader stops, nothing is written, and
// the message says after how many bytes of the text it went wrong (the
// reader's own errors name lines and columns of the text as usual).
//
// Compressed data cannot be read ahead at offsets (ReadAt), so shapes in
// it are held to their end as from a pipe; plain data reads ahead as its
// source does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/byte_source.h"

class DecompressingSource final : public ByteSource {
 public:
  explicit DecompressingSource(ByteSource& inner);
  ~DecompressingSource() override;
  DecompressingSource(const DecompressingSource&) = delete;
  DecompressingSource& operator=(const DecompressingSource&) = delete;

  long Read(char* data, size_t size) override;
  long ReadAt(uint64_t offset, char* data, size_t size) override;
  std::string FailureText(long error) const override;

  // One way of undoing a compression (decompressing_source.cpp).
  class Codec;

 private:
  // Reads until the first bytes say what the input is: 0, or -errno.
  long Sniff();
  // Makes `wanted` bytes of input_ ready unless the inner source ends
  // first; the count ready, or -errno.
  long Fill(size_t wanted);
  // Stops the input with a failure of the data itself ("is cut off",
  // "is corrupt" and the library's words); returns its code.
  long Corrupt(std::string_view what, std::string_view detail = {});

  ByteSource& inner_;
  bool sniffed_ = false;
  std::unique_ptr<Codec> codec_;  // null for plain data
  std::vector<char> input_;       // compressed bytes taken and not yet used
  size_t used_ = 0;               // of input_
  bool innerEnded_ = false;
  bool memberEnded_ = false;  // the codec finished a member; another may follow
  uint64_t produced_ = 0;  // bytes of text handed out
  std::string failure_;    // what went wrong with the data, once it did
};
