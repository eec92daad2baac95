// The Inventor reader on any bytes: it must never crash, and what it hands
// the sink must keep the sink's contract. The first byte picks the block
// size (1-64 bytes per read, so tokens are cut everywhere), whether
// polygons are triangulated and whether the source can be read ahead (a
// file) or not (a pipe); the rest is the file, read as the batch converter
// reads it: through the gzip and bzip2 layer, so compressed input is
// fuzzed too (seeds square-gzip, square-bzip2).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "batch/decompressing_source.h"
#include "fuzz/checking_sink.h"
#include "fuzz/fake_font.h"
#include "fuzz/fuzz_support.h"
#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t blockBytes = size_t(data[0] & 63) + 1;
  ReadOptions options;
  options.triangulate = (data[0] & 64) != 0;
  // Low limits, quick to reach: a file that multiplies work stops at them at
  // once, so a slow input the fuzzer finds is work the limits do not count.
  options.limits = WorkLimits{100000, 10000};
  options.fonts = std::make_shared<FakeFonts>();
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  MemorySource bytes(file, blockBytes);
  struct Pipe : ByteSource {
    explicit Pipe(ByteSource& inner) : inner(inner) {}
    long Read(char* data, size_t size) override { return inner.Read(data, size); }
    ByteSource& inner;
  } pipe(bytes);
  DecompressingSource source((data[0] & 128) != 0 ? static_cast<ByteSource&>(pipe) : bytes);
  CheckingSink sink;
  Warnings warnings;
  std::optional<ReadError> error = ReadScene(source, options, sink, warnings);
  if (sink.open()) InvariantBroken("a shape begun and never ended");
  if (error && error->message.empty()) InvariantBroken("an error without a message");
  return 0;
}
