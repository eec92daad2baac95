// batch/report.h - the report a program reads: JSON Lines, one object per
// input, written as each input is done (a run cut short leaves the lines of
// the inputs it finished).
//
//   {"input":"models/a.iv","outputs":["out/a.obj","out/a.mtl"],"status":"converted",
//    "counts":{"vertices":8,"normals":0,"texture_coordinates":0,"faces":6,"lines":0,
//              "points":0,"materials":1},
//    "messages":[{"severity":"warning","file":"models/a.iv","line":4,"column":3,
//                 "message":"Text3 node not converted","count":1}],
//    "seconds":0.0012,"bytes_in":431,"bytes_out":512}
//
// (on one line). "status" is "converted", "failed" or "skipped"; a skipped
// input has a "reason": its output is newer (--skip-existing), or -r passed
// it over (not an Inventor file, not a regular file, a link to nothing). "outputs" names the files written, none when the
// input failed. The counts are the lines of each kind in the OBJ (v, vn,
// vt, f, l, p) and the materials of the .mtl, as far as the conversion got.
// "line" and "column" are 0 where a message has no place in the file;
// "bytes_out" counts the files in "outputs".
// Strings are UTF-8: a byte of a file name that is not is written as U+FFFD.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "batch/convert_file.h"
#include "batch/endpoint.h"
#include "batch/output_names.h"
#include "batch/tree_walk.h"

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// The report line of one input, ending in LF.
std::string ReportLine(const Job& job, const FileResult& result, double seconds, uint64_t bytesIn);

// The report line of a file -r passed over: skipped, nothing read, nothing written.
std::string NotInventorLine(const NotInventor& file);

// Where the lines go: a file (created or emptied) or standard output. Lines
// from several jobs never mix: each is one write under a lock.
class ReportFile {
 public:
  // A file, or standard output. A failure is the reason, for a message.
  static std::variant<std::unique_ptr<ReportFile>, std::string> Open(const Endpoint& name);
  explicit ReportFile(int fd) : fd_(fd) {}
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  void Write(std::string_view line);
  // The first write that failed, as errno; 0 when all went through.
  int error() const { return error_; }

 private:
  int fd_;
  std::mutex mutex_;
  int error_ = 0;
};
