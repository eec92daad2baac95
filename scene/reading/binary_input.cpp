// scene/reading/binary_input.cpp - blocks in, words out.
#include "scene/reading/binary_input.h"

#include <algorithm>
#include <cerrno>

// Serves words, strings and skips from one buffer, in which pos_ to end_ is unread and base_ is
// the input offset of the buffer's first byte. The methods that take bytes call Fill when too few
// are buffered, then advance pos_. After end of input or a read error, atEnd_ stops further reads.
BinaryInput::BinaryInput(ByteSource& source, std::string_view buffered, uint64_t offset, size_t blockBytes)
    : source_(source), base_(offset) {
  // Room for a block after the few bytes a word or string still needs.
  buffer_.resize(std::max(std::max<size_t>(blockBytes, 1) + kMaxStringBytes + 4, buffered.size()));
  if (!buffered.empty()) std::memcpy(buffer_.data(), buffered.data(), buffered.size());
  end_ = buffered.size();
}

bool BinaryInput::Fill(size_t wanted) {
  if (end_ - pos_ >= wanted) return true;
  if (atEnd_) return false;
  // This move overwrites bytes that a span from TakeWords may still view, so use the span before
  // the next refill.
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  while (end_ < wanted) {
    long count = source_.Read(reinterpret_cast<char*>(buffer_.data() + end_), buffer_.size() - end_);
    if (count > 0) {
      end_ += size_t(count);
      continue;
    }
    if (count == -EINTR) continue;
    atEnd_ = true;
    if (count < 0) {
      failure_ = ReadError{Place{}, "cannot read the input: " + source_.FailureText(count)};
    }
    return false;
  }
  return true;
}

bool BinaryInput::ReadWordSlowly(uint32_t& word) {
  if (!Fill(4)) return false;
  return ReadWord(word);
}

std::span<const unsigned char> BinaryInput::TakeWords(size_t maxWords) {
  if (end_ - pos_ < 4 && !Fill(4)) return {};
  // With 11 bytes unread this takes at most 2 words; the other 3 bytes wait for the next Fill.
  size_t words = std::min(maxWords, (end_ - pos_) / 4);
  std::span<const unsigned char> taken(buffer_.data() + pos_, words * 4);
  pos_ += words * 4;
  return taken;
}

bool BinaryInput::ReadBytes(size_t count, std::string& text) {
  if (!Fill(count)) return false;
  text.append(reinterpret_cast<const char*>(buffer_.data() + pos_), count);
  pos_ += count;
  return true;
}

// Works a bufferful at a time, so `count` may exceed the buffer; on false, the bytes before the
// end are already consumed.
bool BinaryInput::Skip(uint64_t count) {
  while (count > 0) {
    if (pos_ == end_ && !Fill(1)) return false;
    size_t step = size_t(std::min<uint64_t>(count, end_ - pos_));
    pos_ += step;
    count -= step;
  }
  return true;
}
