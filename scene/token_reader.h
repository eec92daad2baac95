// scene/token_reader.h - the bytes of an Inventor file as tokens, with places.
//
// The reader pulls fixed-size blocks from a ByteSource into one buffer and
// hands out tokens in place: names are views into the buffer, numbers are
// scanned straight from it. A token cut by a block end is carried into the
// next block, so no line or list length is too long; only a single token
// longer than kMaxTokenBytes is refused. Every token's place (line, column)
// is known before it is taken.
//
// Use: PeekToken() skips blanks and comments and shows the next byte; then
// one of the Read/Take calls takes the token that starts there. Views stay
// valid until the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/number_scan.h"
#include "scene/read_scene.h"

class TokenReader {
 public:
  static constexpr size_t kDefaultBlockBytes = 256 * 1024;
  static constexpr size_t kMaxTokenBytes = 64 * 1024 * 1024;
  static constexpr int kEnd = -1;  // PeekToken at the end of the input

  explicit TokenReader(ByteSource& source, size_t blockBytes = kDefaultBlockBytes);

  // The first line, without its line end, into `line`. False when the input
  // ends (or fails) before a line end.
  bool ReadHeaderLine(std::string& line);

  // Skips blanks and # comments; the next byte (0-255) or kEnd.
  int PeekToken();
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
  ScannedFloat ReadFloat();
  ScannedInteger ReadInteger();
  // A quoted string ("..." with \" as the one escape, may span lines) or an
  // unquoted run of non-blank bytes. Appends to `text` unless it is null.
  // False when the closing quote never comes.
  bool ReadString(std::string* text);
  // Up to 24 bytes of the token at this point, for messages: "}", "1.f".
  std::string DescribeNext();

  // Set when the source reported an error; the input then looks ended.
  const std::optional<ReadError>& failure() const { return failure_; }

 private:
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
  uint64_t lastCr_ = UINT64_MAX;  // offset of the latest \r, so \r\n ends one line
  std::optional<ReadError> failure_;
};
