// fuzz/float_text_fuzz.cpp - the number text forms against snprintf.
//
// The first 4 bytes of the input are a binary32 bit pattern (little endian):
// FloatText of it equals the two-pass snprintf reference byte for byte, NaN
// and infinity patterns included. The same 4 bytes as a 32-bit integer give
// Int32Text, and their first 2 bytes Int16Text, each equal to "% i".
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "runtime/number_text.h"
#include "tests/support/float_text_reference.h"

namespace {

std::string PrintfInteger(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "% i", value);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(uint32_t)) return -1;
  uint32_t pattern = 0;
  std::memcpy(&pattern, data, sizeof pattern);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", pattern);

  const float value = std::bit_cast<float>(pattern);
  const Text text = FloatText(value);
  const Text reference = FloatTextReference(value);
  if (text != reference) {
    InvariantBroken(std::string("FloatText of ") + hex + " is " + Escaped(text) + ", snprintf gives " +
                    Escaped(reference));
  }

  const int32_t whole = std::bit_cast<int32_t>(pattern);
  if (Int32Text(whole) != PrintfInteger(whole)) {
    InvariantBroken(std::string("Int32Text of ") + hex + " is " + Escaped(Int32Text(whole)));
  }
  const auto half = static_cast<int16_t>(static_cast<uint16_t>(pattern & 0xffffu));
  if (Int16Text(half) != PrintfInteger(half)) {
    InvariantBroken("Int16Text of " + std::to_string(half) + " is " + Escaped(Int16Text(half)));
  }
  return 0;
}
