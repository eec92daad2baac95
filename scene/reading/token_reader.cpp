// scene/reading/token_reader.cpp - blocks in, tokens out.
#include "scene/reading/token_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsIdentifierStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(unsigned char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Longer than any number the scanners accept without seeing its end: a
// failed scan this close to the buffer's end may only lack bytes.
constexpr size_t kNumberLookahead = 64;

}  // namespace

TokenReader::TokenReader(ByteSource& source, size_t blockBytes)
    : source_(source), blockBytes_(std::max<size_t>(blockBytes, 1)) {
  buffer_.resize(std::min<size_t>(2 * blockBytes_, 4096));
}

bool TokenReader::Fill() {
  if (atEnd_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  // The buffer starts small, so a small file or a source of short reads
  // costs little, and grows to two blocks while the source fills it; past
  // that only a token longer than the buffer makes it grow.
  if (end_ == buffer_.size() || (buffer_.size() - end_ < blockBytes_ && lastReadFull_)) {
    size_t wanted = std::max(std::min(buffer_.size() * 2, 2 * blockBytes_), buffer_.size());
    if (wanted - end_ == 0) {
      if (end_ >= kMaxTokenBytes) {
        failure_ = ReadError{Here(), "a token longer than 1 MiB"};
        atEnd_ = true;
        return false;
      }
      wanted = buffer_.size() * 2;
    }
    buffer_.resize(wanted);
  }
  for (;;) {
    size_t asked = std::min(blockBytes_, buffer_.size() - end_);
    long count = source_.Read(buffer_.data() + end_, asked);
    if (count > 0) {
      lastReadFull_ = size_t(count) == asked;
      end_ += size_t(count);
      return true;
    }
    if (count == -EINTR) continue;
    atEnd_ = true;
    if (count < 0) {
      failure_ = ReadError{Place{}, "cannot read the input: " + source_.FailureText(count)};
    }
    return false;
  }
}

void TokenReader::NoteLineEnd(size_t at) {
  uint64_t offset = base_ + at;
  if (buffer_[at] == '\n' && lastCr_ + 1 == offset) {
    lineStart_ = offset + 1;  // the \n of \r\n: the line already ended
    return;
  }
  if (buffer_[at] == '\r') lastCr_ = offset;
  ++line_;
  lineStart_ = offset + 1;
}

Place TokenReader::Here() const { return Place{line_, base_ + pos_ - lineStart_ + 1}; }

bool TokenReader::ReadHeaderLine(std::string& line) {
  for (;;) {
    while (pos_ < end_) {
      char c = buffer_[pos_];
      if (c == '\n' || c == '\r') {
        NoteLineEnd(pos_);
        ++pos_;
        return true;
      }
      // The header is matched by its start: the rest of a long line is not kept.
      if (line.size() < 256) line.push_back(c);
      ++pos_;
    }
    if (!Fill()) return false;
  }
}

int TokenReader::PeekTokenSlowly() {
  bool inComment = false;  // a comment may run on past the block end
  for (;;) {
    while (pos_ < end_) {
      unsigned char c = static_cast<unsigned char>(buffer_[pos_]);
      if (inComment || c == '#') {
        // A comment runs to the line end, which the blank loop then counts.
        inComment = true;
        while (pos_ < end_ && buffer_[pos_] != '\n' && buffer_[pos_] != '\r') ++pos_;
        if (pos_ == end_) break;
        inComment = false;
        continue;
      }
      if (!IsBlank(c)) return c;
      if (c == '\n' || c == '\r') NoteLineEnd(pos_);
      ++pos_;
    }
    if (!Fill()) return kEnd;
  }
}

std::string_view TokenReader::ReadIdentifier() {
  for (;;) {
    size_t at = pos_;
    if (at < end_ && IsIdentifierStart(static_cast<unsigned char>(buffer_[at]))) {
      ++at;
      while (at < end_ && IsIdentifierPart(static_cast<unsigned char>(buffer_[at]))) ++at;
    }
    if (at < end_ || atEnd_) {
      std::string_view text(buffer_.data() + pos_, at - pos_);
      pos_ = at;
      return text;
    }
    if (!Fill()) {
      std::string_view text(buffer_.data() + pos_, end_ - pos_);
      pos_ = end_;
      return text;
    }
  }
}

std::string_view TokenReader::ReadName(bool stopAtDot) {
  for (;;) {
    size_t at = pos_;
    while (at < end_) {
      unsigned char c = static_cast<unsigned char>(buffer_[at]);
      if (c <= 0x20 || (stopAtDot && c == '.')) break;
      ++at;
    }
    if (at < end_ || atEnd_ || !Fill()) {
      at = std::min(at, end_);
      std::string_view text(buffer_.data() + pos_, at - pos_);
      pos_ = at;
      return text;
    }
  }
}

template <class Scan>
auto TokenReader::ReadNumber(Scan scan) {
  for (;;) {
    const char* start = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    auto result = scan(start, end);
    bool mayBeCut = result.end == end || (result.status == NumberStatus::kNotANumber &&
                                          size_t(end - start) < kNumberLookahead);
    if (mayBeCut && !atEnd_ && Fill()) continue;
    if (result.status != NumberStatus::kNotANumber && result.end < end &&
        !EndsNumber(*result.end)) {
      result.status = NumberStatus::kNotANumber;
      result.end = start;
    }
    pos_ += size_t(result.end - start);
    return result;
  }
}


ScannedFloat TokenReader::ReadFloatSlowly() { return ReadNumber(ScanFloat); }
ScannedInteger TokenReader::ReadIntegerSlowly() { return ReadNumber(ScanInteger); }

bool TokenReader::ReadString(std::string* text) {
  if (pos_ == end_ && !Fill()) return true;
  if (buffer_[pos_] != '"') {
    std::string_view word = ReadName(false);
    if (text) text->append(word);
    return true;
  }
  const Place start = Here();
  const uint64_t startOffset = base_ + pos_;
  ++pos_;
  for (;;) {
    if (pos_ == end_ && !Fill()) return false;
    if (base_ + pos_ - startOffset > kMaxTokenBytes) {
      failure_ = ReadError{start, "a string longer than 1 MiB"};
      atEnd_ = true;
      return false;
    }
    char c = buffer_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c == '\\') {
      if (pos_ + 2 >= end_) Fill();  // the escape may hang on what follows the quote
      if (pos_ + 1 < end_ && buffer_[pos_ + 1] == '"') {
        bool lineEndFollows = pos_ + 2 < end_ && (buffer_[pos_ + 2] == '\n' || buffer_[pos_ + 2] == '\r');
        if (!lineEndFollows) {
          if (text) text->push_back('"');
          pos_ += 2;
          continue;
        }
      }
    }
    if (c == '\n' || c == '\r') NoteLineEnd(pos_);
    if (text) text->push_back(c);
    ++pos_;
  }
}

std::string TokenReader::DescribeNext() {
  if (PeekToken() == kEnd) return "the end of the file";
  if (end_ - pos_ < 24) Fill();
  size_t at = pos_;
  size_t limit = std::min(end_, pos_ + 24);
  // Punctuation is one token of its own; anything else runs to a blank.
  unsigned char first = static_cast<unsigned char>(buffer_[at]);
  if (std::strchr("{}[](),|~=", first)) {
    ++at;
  } else {
    while (at < limit && !IsBlank(static_cast<unsigned char>(buffer_[at])) &&
           !std::strchr("{}[](),|~=", buffer_[at])) {
      ++at;
    }
  }
  std::string text = "'";
  text.append(buffer_.data() + pos_, at - pos_);
  text += '\'';
  return text;
}
