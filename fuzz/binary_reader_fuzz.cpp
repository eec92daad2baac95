// The binary Inventor reader on any words: it must never crash or read
// past the data, and what it hands the sink must keep the sink's contract.
// The first byte picks the header (bits 6-7: V2.1, V2.0, V1.0, V2.1), the
// block size (bits 0-4: 1-32 bytes per read, so words and strings are cut
// everywhere) and whether polygons are triangulated (bit 5); the rest is
// the data after the header, so no run is spent on finding one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/checking_sink.h"
#include "fuzz/fake_font.h"
#include "fuzz/fuzz_support.h"
#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string_view kHeaders[] = {"#Inventor V2.1 binary  \n", "#Inventor V2.0 binary  \n",
                                              "#Inventor V1.0 binary  \n", "#Inventor V2.1 binary  \n"};
  std::string file(kHeaders[data[0] >> 6]);
  file.append(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadOptions options;
  options.triangulate = (data[0] & 32) != 0;
  // Low limits, quick to reach: a file that multiplies work stops at them at
  // once, so a slow input the fuzzer finds is work the limits do not count.
  options.limits = WorkLimits{100000, 10000};
  options.fonts = std::make_shared<FakeFonts>();
  MemorySource source(file, size_t(data[0] & 31) + 1);
  CheckingSink sink;
  Warnings warnings;
  std::optional<ReadError> error = ReadScene(source, options, sink, warnings);
  if (sink.open()) InvariantBroken("a shape begun and never ended");
  if (error && error->message.empty()) InvariantBroken("an error without a message");
  if (error && error->message.starts_with("at byte ")) {
    // The place of an error is a byte the reader was given.
    if (std::stoull(error->message.substr(8)) > file.size()) {
      InvariantBroken("an error placed past the end of the data: " + error->message);
    }
  }
  return 0;
}
