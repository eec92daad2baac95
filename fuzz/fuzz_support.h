// fuzz/fuzz_support.h - what the fuzz targets share: stopping on a broken
// invariant with a readable account, and showing bytes and numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Prints what broke and aborts: libFuzzer then saves the input and reports a
// crash with the stack.
[[noreturn]] inline void InvariantBroken(const std::string& what) {
  std::fprintf(stderr, "\n== invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The bytes in C string notation, so that control bytes show.
inline std::string Escaped(std::string_view bytes) {
  std::string shown = "\"";
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte >= 32 && byte < 127) {
      shown += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
    }
  }
  return shown + "\"";
}

// The 10 bytes that hold an 80-bit extended value; the 6 bytes of padding
// behind them in a `long double` are not part of the value.
constexpr size_t kExtendedValueBytes = 10;

inline bool SameBits(long double a, long double b) {
  return std::memcmp(&a, &b, kExtendedValueBytes) == 0;
}

// "sign exponent significand" in hexadecimal, and the value.
inline std::string ExtendedBitsText(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof bytes);
  char text[96];
  unsigned long long significand = 0;
  std::memcpy(&significand, bytes, 8);
  const unsigned signAndExponent = static_cast<unsigned>(bytes[8] | bytes[9] << 8);
  std::snprintf(text, sizeof text, "%u %04x %016llx (%.21Lg)", signAndExponent >> 15,
                signAndExponent & 0x7fff, significand, value);
  return text;
}
