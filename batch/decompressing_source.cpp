// batch/decompressing_source.cpp - gzip through zlib, bzip2 through libbz2.
#include "batch/decompressing_source.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kBlockBytes = 64 * 1024;
// The code Read returns for data that is corrupt or cut off; FailureText
// says which.
constexpr long kBadData = -EBADMSG;

bool IsGzip(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }
bool IsBzip2(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 3) == "BZh" && bytes[3] >= '1' && bytes[3] <= '9';
}

}  // namespace

// Decompresses one member (a gzip member, a bzip2 stream) at a time.
class DecompressingSource::Codec {
 public:
  enum class Step { kMore, kEnd, kCorrupt };
  virtual ~Codec() = default;
  // "gzip", "bzip2": for messages.
  virtual std::string_view Name() const = 0;
  // True when `bytes` (at least 4 of them, or all that are left) start another member.
  virtual bool StartsMember(std::string_view bytes) const = 0;
  // Turns compressed bytes from `in` into text in `out`, advancing both;
  // kEnd when the member ended, kCorrupt with `why` when the data is bad.
  virtual Step Run(std::string_view& in, char*& out, size_t& outLeft, std::string& why) = 0;
  // Ready for the next member.
  virtual bool Restart() = 0;
};

namespace {

class GzipCodec final : public DecompressingSource::Codec {
 public:
  GzipCodec() { started_ = inflateInit2(&stream_, 15 + 16) == Z_OK; }  // 16: a gzip header, not zlib's
  ~GzipCodec() override {
    if (started_) inflateEnd(&stream_);
  }
  std::string_view Name() const override { return "gzip"; }
  bool StartsMember(std::string_view bytes) const override { return IsGzip(bytes); }
  Step Run(std::string_view& in, char*& out, size_t& outLeft, std::string& why) override {
    if (!started_) {
      why = "out of memory";
      return Step::kCorrupt;
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream_.avail_in = uInt(std::min<size_t>(in.size(), UINT_MAX));
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = uInt(std::min<size_t>(outLeft, UINT_MAX));
    const uInt inBefore = stream_.avail_in, outBefore = stream_.avail_out;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    in.remove_prefix(inBefore - stream_.avail_in);
    out += outBefore - stream_.avail_out;
    outLeft -= outBefore - stream_.avail_out;
    if (result == Z_STREAM_END) return Step::kEnd;
    if (result == Z_OK || result == Z_BUF_ERROR) return Step::kMore;
    why = stream_.msg ? stream_.msg : "error " + std::to_string(result);
    return Step::kCorrupt;
  }
  bool Restart() override { return started_ && inflateReset(&stream_) == Z_OK; }

 private:
  z_stream stream_{};
  bool started_ = false;
};

class Bzip2Codec final : public DecompressingSource::Codec {
 public:
  Bzip2Codec() { started_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
  ~Bzip2Codec() override {
    if (started_) BZ2_bzDecompressEnd(&stream_);
  }
  std::string_view Name() const override { return "bzip2"; }
  bool StartsMember(std::string_view bytes) const override { return IsBzip2(bytes); }
  Step Run(std::string_view& in, char*& out, size_t& outLeft, std::string& why) override {
    if (!started_) {
      why = "out of memory";
      return Step::kCorrupt;
    }
    stream_.next_in = const_cast<char*>(in.data());
    stream_.avail_in = unsigned(std::min<size_t>(in.size(), UINT_MAX));
    stream_.next_out = out;
    stream_.avail_out = unsigned(std::min<size_t>(outLeft, UINT_MAX));
    const unsigned inBefore = stream_.avail_in, outBefore = stream_.avail_out;
    const int result = BZ2_bzDecompress(&stream_);
    in.remove_prefix(inBefore - stream_.avail_in);
    out += outBefore - stream_.avail_out;
    outLeft -= outBefore - stream_.avail_out;
    if (result == BZ_STREAM_END) return Step::kEnd;
    if (result == BZ_OK) return Step::kMore;
    why = result == BZ_MEM_ERROR ? "out of memory" : "data error " + std::to_string(result);
    return Step::kCorrupt;
  }
  bool Restart() override {
    if (started_) BZ2_bzDecompressEnd(&stream_);
    stream_ = bz_stream{};
    started_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
    return started_;
  }

 private:
  bz_stream stream_{};
  bool started_ = false;
};

}  // namespace

DecompressingSource::DecompressingSource(ByteSource& inner) : inner_(inner) {}

DecompressingSource::~DecompressingSource() = default;

long DecompressingSource::Fill(size_t wanted) {
  while (input_.size() - used_ < wanted && !innerEnded_) {
    if (used_ > 0) {
      input_.erase(input_.begin(), input_.begin() + long(used_));
      used_ = 0;
    }
    const size_t had = input_.size();
    input_.resize(had + kBlockBytes);
    long count = inner_.Read(input_.data() + had, kBlockBytes);
    input_.resize(had + size_t(std::max(count, 0L)));
    if (count == -EINTR) continue;
    if (count < 0) return count;
    if (count == 0) innerEnded_ = true;
  }
  return long(input_.size() - used_);
}

long DecompressingSource::Sniff() {
  long have = Fill(4);
  if (have < 0) return have;
  sniffed_ = true;
  std::string_view first(input_.data() + used_, size_t(have));
  if (IsGzip(first)) codec_ = std::make_unique<GzipCodec>();
  if (IsBzip2(first)) codec_ = std::make_unique<Bzip2Codec>();
  return 0;
}

long DecompressingSource::Corrupt(std::string_view what, std::string_view detail) {
  failure_ = "the " + std::string(codec_->Name()) + " data " + std::string(what) + " after " +
             std::to_string(produced_) + " bytes of text";
  if (!detail.empty()) failure_ += ": " + std::string(detail);
  return kBadData;
}

long DecompressingSource::Read(char* data, size_t size) {
  if (!sniffed_) {
    if (long failed = Sniff(); failed < 0) return failed;
  }
  if (!failure_.empty()) return kBadData;
  if (!codec_) {
    // Plain data: the bytes the sniff took first, then the source's own.
    if (used_ == input_.size()) return inner_.Read(data, size);
    size_t count = std::min(size, input_.size() - used_);
    std::memcpy(data, input_.data() + used_, count);
    used_ += count;
    return long(count);
  }
  char* out = data;
  size_t outLeft = size;
  while (out == data) {
    if (memberEnded_) {
      // Another member goes on with the text; anything else after the end is
      // not compressed data and is left, as gzip and the reference leave it.
      long have = Fill(4);
      if (have < 0) return have;
      if (!codec_->StartsMember(std::string_view(input_.data() + used_, size_t(have)))) return 0;
      if (!codec_->Restart()) return Corrupt("cannot be read", "out of memory");
      memberEnded_ = false;
    }
    long have = Fill(1);
    if (have < 0) return have;
    if (have == 0) return Corrupt("is cut off");
    std::string_view in(input_.data() + used_, size_t(have));
    std::string why;
    Codec::Step step = codec_->Run(in, out, outLeft, why);
    used_ = input_.size() - in.size();
    produced_ += uint64_t(out - data);
    if (step == Codec::Step::kCorrupt) return Corrupt("is corrupt", why);
    if (step == Codec::Step::kEnd) memberEnded_ = true;
  }
  return long(out - data);
}

long DecompressingSource::ReadAt(uint64_t offset, char* data, size_t size) {
  // The plain text of compressed data has no offsets to read at.
  if (!sniffed_ || codec_) return -ESPIPE;
  return inner_.ReadAt(offset, data, size);
}

std::string DecompressingSource::FailureText(long error) const {
  if (error == kBadData && !failure_.empty()) return failure_;
  return ByteSource::FailureText(error);
}
