// scene/reading/token_reader.h - the bytes of an Inventor file as tokens, with places.
//
// The reader pulls fixed-size blocks from a ByteSource into one buffer and
// hands out tokens in place: names are views into the buffer, numbers are
// scanned straight from it. A token cut by a block end is carried into the
// next block, so no line or list length is too long; only a single token
// or quoted string longer than kMaxTokenBytes is refused, where it starts,
// before it takes more memory: no field value needs a megabyte in one word. Every token's place (line, column)
// is known before it is taken.
//
// Use: PeekToken() skips blanks and comments and shows the next byte; then
// one of the Read/Take calls takes the token that starts there. Views stay
// valid until the next call.
#pragma once

#include "scene/reading/number_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/reading/look_ahead.h"
#include "scene/reading/number_scan.h"
#include "scene/byte_source.h"

// What may follow a number: anything but a letter, digit, '_', '.', '+' or
// '-', which would make it run on into something else ("1.f", "0X1F").
inline bool EndsNumber(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
  return !(letter || (b >= '0' && b <= '9') || b == '_' || b == '.' || b == '+' || b == '-');
}

inline bool AreEightSpaces(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word == 0x2020202020202020;
}

class TokenReader {
 public:
  static constexpr size_t kDefaultBlockBytes = 256 * 1024;
  static constexpr size_t kMaxTokenBytes = 1024 * 1024;
  static constexpr int kEnd = -1;  // PeekToken at the end of the input

  explicit TokenReader(ByteSource& source, size_t blockBytes = kDefaultBlockBytes);

  // The first line, without its line end, into `line` (at most its first
  // 256 bytes). False when the input ends (or fails) before a line end.
  bool ReadHeaderLine(std::string& line);

  // Skips blanks and # comments; the next byte (0-255) or kEnd.
  int PeekToken() {
    // Inline for the common case: spaces and line feeds, then the token.
    // The position is kept in a local and stored once, not at every blank
    // of an indentation.
    size_t pos = pos_;
    while (pos < end_) {
      unsigned char c = static_cast<unsigned char>(buffer_[pos]);
      if (c == ' ') {
        ++pos;
        continue;
      }
      if (c == '\n') {
        uint64_t offset = base_ + pos;
        if (lastCr_ + 1 != offset) ++line_;  // the \n of \r\n ends no second line
        lineStart_ = offset + 1;
        ++pos;
        // An indentation follows most line ends: its spaces eight at a time.
        while (end_ - pos >= 8 && AreEightSpaces(buffer_.data() + pos)) pos += 8;
        continue;
      }
      pos_ = pos;
      if (c > ' ' && c != '#') return c;
      return PeekTokenSlowly();
    }
    pos_ = pos;
    return PeekTokenSlowly();
  }
  // The place of the next byte.
  Place Here() const;
  // Takes the one byte PeekToken showed.
  void Take() { ++pos_; }

  // [A-Za-z_][A-Za-z0-9_]*, or empty when none starts here.
  std::string_view ReadIdentifier();
  // Gives back the identifier just read, so it is read again.
  void Unread(size_t bytes) { pos_ -= bytes; }
  // Bytes above 0x20 up to a blank (or a '.' when `stopAtDot`), or empty.
  std::string_view ReadName(bool stopAtDot);
  // A number that must end at a blank or at punctuation; a number that runs
  // into a letter, digit, '.', '+' or '-' ("1.f", "0X1F") is kNotANumber.
  ScannedFloat ReadFloat() {
    numberStart_ = base_ + pos_;
    if (end_ - pos_ >= kFastWindow) {
      if (std::optional<float> value = ReadShortDecimal()) return {buffer_.data() + pos_, *value, NumberStatus::kOk};
    }
    return ReadFloatSlowly();
  }
  ScannedInteger ReadInteger() {
    numberStart_ = base_ + pos_;
    if (end_ - pos_ >= kFastWindow) {
      if (std::optional<int32_t> value = ReadShortInteger()) return {buffer_.data() + pos_, *value, NumberStatus::kOk};
    }
    return ReadIntegerSlowly();
  }
  // The next token when it is a number of the common forms: a decimal
  // integer of up to 9 digits (so it fits in 32 bits), or a short decimal
  // that one operation rounds correctly. Otherwise nothing, with nothing
  // taken but blanks, and the caller reads the number the general way.
  // Every coordinate and index of a large file comes through here.
  std::optional<int32_t> ReadCommonInteger() {
    if (PeekToken() == kEnd || end_ - pos_ < kFastWindow) return std::nullopt;
    numberStart_ = base_ + pos_;
    return ReadShortInteger();
  }
  std::optional<float> ReadCommonFloat() {
    if (PeekToken() == kEnd || end_ - pos_ < kFastWindow) return std::nullopt;
    numberStart_ = base_ + pos_;
    return ReadShortDecimal();
  }
  // The place of the number read last; numbers never span lines.
  Place NumberPlace() const { return Place{line_, numberStart_ - lineStart_ + 1}; }
  // A quoted string ("..." with \" as the one escape, may span lines) or an
  // unquoted run of non-blank bytes. Appends to `text` unless it is null.
  // False when the closing quote never comes, or (with failure() set) when
  // the string runs past kMaxTokenBytes.
  bool ReadString(std::string* text);
  // Up to 24 bytes of the token at this point, for messages: "}", "1.f".
  std::string DescribeNext();

  // The bytes read from the source and not yet taken, and the input offset
  // of the first: what another reader carries on from after the header.
  std::string_view Buffered() const { return std::string_view(buffer_.data() + pos_, end_ - pos_); }
  uint64_t Offset() const { return base_ + pos_; }
  // The bytes from the next one on, to look at without taking them.
  LookAhead Ahead() { return LookAhead(source_, Buffered(), base_ + end_); }

  // Set when the source reported an error; the input then looks ended.
  const std::optional<ReadError>& failure() const { return failure_; }

 private:
  // Bytes enough for any number the fast paths take and the byte after it,
  // so they need not watch the buffer's end.
  static constexpr size_t kFastWindow = 32;

  // Most numbers in big files are short: "-12.5", "123". These read them
  // without the general scanners, or give nothing and take nothing.
  std::optional<int32_t> ReadShortInteger();
  std::optional<float> ReadShortDecimal();

  int PeekTokenSlowly();
  ScannedFloat ReadFloatSlowly();
  ScannedInteger ReadIntegerSlowly();
  // Reads another block, keeping bytes from pos_ on; false at the end.
  bool Fill();
  void NoteLineEnd(size_t at);
  template <class Scan>
  auto ReadNumber(Scan scan);

  ByteSource& source_;
  size_t blockBytes_;
  std::vector<char> buffer_;  // bytes [0, end_) of the input from base_ on
  size_t pos_ = 0;            // next byte
  size_t end_ = 0;
  bool atEnd_ = false;        // the source has nothing more
  bool lastReadFull_ = true;  // the source gave all that was asked: a larger buffer would fill
  uint64_t base_ = 0;         // input offset of buffer_[0]
  uint64_t line_ = 1;         // line of the next byte, 1-based
  uint64_t lineStart_ = 0;    // input offset where that line starts
  uint64_t numberStart_ = 0;  // input offset of the number read last
  uint64_t lastCr_ = UINT64_MAX;  // offset of the latest \r, so \r\n ends one line
  std::optional<ReadError> failure_;
};

// Inline, as every coordinate and index of a large file comes through here.

inline std::optional<int32_t> TokenReader::ReadShortInteger() {
  const char* start = buffer_.data() + pos_;
  const char* p = start;
  bool negative = *p == '-';
  p += negative;
  unsigned digit = unsigned(*p - '0');
  if (digit > 9) return std::nullopt;
  // A leading 0 before more digits or an x is octal or hex: the general scanner's.
  if (digit == 0 && (unsigned(p[1] - '0') <= 9 || p[1] == 'x')) return std::nullopt;
  // Nine digits stay below 2^31; a longer number is the general scanner's.
  const char* last = p + 9;
  int32_t value = 0;
  for (; (digit = unsigned(*p - '0')) <= 9 && p < last; ++p) value = value * 10 + int32_t(digit);
  if (!EndsNumber(*p)) return std::nullopt;
  pos_ = size_t(p - buffer_.data());
  return negative ? -value : value;
}

inline std::optional<float> TokenReader::ReadShortDecimal() {
  const char* p = buffer_.data() + pos_;
  bool negative = *p == '-';
  p += negative;
  uint64_t mantissa = 0;
  int digits = 0, fractionDigits = 0;
  unsigned digit;
  // At most 16 digits are looked at, so the window holds every byte read.
  for (; (digit = unsigned(*p - '0')) <= 9 && digits < 16; ++p, ++digits) mantissa = mantissa * 10 + digit;
  if (*p == '.') {
    for (++p; (digit = unsigned(*p - '0')) <= 9 && digits < 16; ++p, ++digits, ++fractionDigits) {
      mantissa = mantissa * 10 + digit;
    }
  }
  // Up to 15 digits stay below 2^53; FloatFromShortDecimal says when one
  // operation rounds correctly.
  if (digits == 0 || digits > 15 || !EndsNumber(*p)) return std::nullopt;
  std::optional<float> value = FloatFromShortDecimal(mantissa, -fractionDigits);
  if (!value) return std::nullopt;
  pos_ = size_t(p - buffer_.data());
  return negative ? -*value : *value;
}
