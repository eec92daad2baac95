// scene/byte_source.h - where the reader's bytes come from.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Where the reader's bytes come from: a file, standard input, memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `data`. Returns the count read, 0 at the
  // end of the input, or -errno when the read failed (-ECANCELED when the
  // caller asked the work to stop); the reader then stops with an error.
  virtual long Read(char* data, size_t size) = 0;
  // Reads up to `size` bytes at input offset `offset` without moving the
  // read position: how the reader looks ahead to the end of a node before
  // drawing it. -ESPIPE (the default) for a source that cannot, such as a
  // pipe; the reader then holds in memory what it would have drawn while
  // reading.
  virtual long ReadAt(uint64_t /*offset*/, char* /*data*/, size_t /*size*/) { return -ESPIPE; }
  // Words for a failure that Read returned; the reader puts them after
  // "cannot read the input: ". A source whose data itself can be bad (a
  // compressed stream) says what is wrong with it.
  virtual std::string FailureText(long error) const {
    return error == -ECANCELED ? "the read was cancelled" : std::strerror(int(-error));
  }
  // What tells this file from every other whatever the path that reached it
  // ("loop/loop/a.iv" and "a.iv" are one file): device and inode for a file,
  // empty when there is none; File nodes then compare names.
  virtual std::string Identity() const { return {}; }
};
