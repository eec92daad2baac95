// batch/included_files.cpp - regular files only, and under the restriction
// only inside the including file's folder.
#include "batch/included_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "batch/decompressing_source.h"
#include "batch/input_file.h"

namespace {

// An included file's bytes, decompressed as the main input's may be; its
// identity is its device and inode, so that two spellings of one path are
// one file.
class IncludedSource final : public ByteSource {
 public:
  IncludedSource(int fd, const struct stat& status, const IncludeRules& rules)
      : fd_(fd), status_(status), source_(fd, *rules.stop, *rules.outputError, bytesRead_), text_(source_) {}
  IncludedSource(const IncludedSource&) = delete;
  IncludedSource& operator=(const IncludedSource&) = delete;
  ~IncludedSource() override { close(fd_); }

  long Read(char* data, size_t size) override { return text_.Read(data, size); }
  long ReadAt(uint64_t offset, char* data, size_t size) override { return text_.ReadAt(offset, data, size); }
  std::string FailureText(long error) const override { return text_.FailureText(error); }
  std::string Identity() const override {
    return std::to_string(status_.st_dev) + ":" + std::to_string(status_.st_ino);
  }

 private:
  int fd_;
  struct stat status_;
  std::atomic<uint64_t> bytesRead_{0};  // not shown: the progress line follows the main input
  FdSource source_;
  DecompressingSource text_;
};

// Appended, not "'" + ...: see Quoted in texture_files.cpp (GCC 12, -Wrestrict).
std::string Quote(const std::filesystem::path& path) {
  return std::string("'").append(path.string()).append("'");
}

// Empty when `path`, its links resolved, lies inside `folder`; else why not.
std::string OutsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::canonical(folder.empty() ? "." : folder, error);
  if (error) return "its folder " + Quote(folder) + " cannot be resolved: " + error.message();
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  if (error) return "it cannot be resolved: " + error.message();
  const std::filesystem::path inside = target.lexically_relative(base);
  if (!inside.empty() && *inside.begin() != "..") return {};
  return "it leads to " + Quote(target) + ", outside the folder " + Quote(base) +
         " of the file that names it, and --restrict-includes allows only files inside";
}

const char* WhatItIs(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

IncludedFile OpenIncludedFile(const std::filesystem::path& path, const std::filesystem::path& includingFolder,
                              const IncludeRules& rules) {
  IncludedFile result;
  if (rules.restricted) {
    if (std::string why = OutsideFolder(path, includingFolder); !why.empty()) {
      result.why = "refused: " + why;
      result.refused = true;
      return result;
    }
  }
  // Not blocking: a FIFO without a writer would hold the open for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.why = std::string("cannot open: ") + std::strerror(errno);
    return result;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result.why = std::string("cannot read: ") + std::strerror(errno);
    close(fd);
    return result;
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    result.why = "is a folder";
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    result.why = std::string("refused: it is ") + WhatItIs(status.st_mode) + ", and File nodes may name files only";
    result.refused = true;
    return result;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result.source = std::make_unique<IncludedSource>(fd, status, rules);
  return result;
}
