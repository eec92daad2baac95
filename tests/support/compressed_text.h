// tests/support/compressed_text.h - text compressed as gzip and bzip2 files hold it.
#pragma once

#include <bzlib.h>
#include <zlib.h>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

// One gzip member holding `text`.
inline std::string Gzip(std::string_view text) {
  z_stream stream{};
  // Adding 16 to the 15 window bits selects a gzip header and trailer instead of zlib's own.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = uInt(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  // One Z_FINISH call ends the stream only if the output fits, hence the buffer sized by
  // deflateBound.
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One bzip2 stream holding `text`.
inline std::string Bzip2(std::string_view text) {
  // Room for bzip2's worst case, 1% growth plus 600 bytes: 1000 bytes get 1610.
  std::string out(text.size() + text.size() / 100 + 600, '\0');
  // Passes the capacity in and receives the compressed length.
  unsigned size = unsigned(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()), unsigned(text.size()), 9, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}
