// batch/output_file.cpp - temporary files next to their target, renamed over
// it only when complete.
#include "batch/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path lookup
constexpr int kMaxNameTries = 100;

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

std::string Why(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Follows symbolic links from `path` to the name that is not one (which may
// not exist yet). Empty with `error` set on a loop or an unreadable link.
std::string FollowLinks(std::string path, int& error) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string link(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
      error = errno;
      return {};
    }
    link.resize(static_cast<size_t>(length));
    path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
  }
  error = ELOOP;
  return {};
}

// A name no other run is likely to pick: process, thread counter and clock.
// ".NAME.korvel-XXXXXXXX.tmp": hidden, and recognisable as ours, since a
// SIGKILL leaves it behind with no chance to remove it.
std::string TemporaryName(const std::string& target, int attempt) {
  static std::atomic<uint64_t> counter{0};
  uint64_t mix = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^ counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 static_cast<uint64_t>(attempt);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i, mix /= 36) suffix += kLetters[mix % 36];
  const std::filesystem::path path(target);
  std::string name = ".";
  name += path.filename().string();
  name += ".korvel-";
  name += suffix;
  name += ".tmp";
  return (path.parent_path() / name).string();
}

// Opens a FIFO or device for writing; a stop interrupts the wait for a
// FIFO's reader.
int OpenDirect(FileCalls& calls, const std::string& target, const std::atomic<int>& stop) {
  for (;;) {
    const int fd = calls.Open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd >= 0 || errno != EINTR || stop.load() != 0) return fd;
  }
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // the rename is durable with it; a failure changes nothing already done
  close(fd);
}

}  // namespace

OutputFile OutputFile::StandardOutput(FileCalls& calls) {
  return OutputFile(calls, STDOUT_FILENO, {}, "-", "-", false);
}

std::variant<OutputFile, OutputFailure> OutputFile::Open(const std::string& target, const struct stat* input,
                                                         const std::atomic<int>& stop, FileCalls& calls) {
  int error = 0;
  const std::string resolved = FollowLinks(target, error);
  if (resolved.empty()) return OutputFailure{"cannot follow the link " + Quoted(target) + ": " + Why(error)};

  struct stat existing;
  const bool exists = stat(resolved.c_str(), &existing) == 0;
  if (exists && input != nullptr && existing.st_dev == input->st_dev && existing.st_ino == input->st_ino) {
    return OutputFailure{"output " + Quoted(target) + " is the input itself; name another output with -o"};
  }
  if (exists && S_ISDIR(existing.st_mode)) {
    return OutputFailure{"output " + Quoted(target) + " is a folder; name a file, or end it with '/'"};
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = OpenDirect(calls, resolved, stop);
    if (fd < 0) return OutputFailure{"cannot open " + Quoted(target) + ": " + Why(errno)};
    return OutputFile(calls, fd, {}, resolved, target, true);
  }

  // The rename needs only the folder's permission, but a file its owner
  // made read-only is refused, as writing it in place would be.
  if (exists && faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
    return OutputFailure{"cannot replace " + Quoted(target) + ": " + Why(errno)};
  }
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    std::string temporary = TemporaryName(resolved, attempt);
    const int fd = calls.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 && resolved != target) {
      // A link that leads nowhere: the link is the point, not the folder.
      return OutputFailure{"cannot create " + Quoted(resolved) + ", where the link " + Quoted(target) +
                           " leads: " + Why(errno) + "; repair the link or remove it"};
    }
    if (fd < 0) {
      return OutputFailure{"cannot create a file in " + Quoted(FolderOf(target)) + ": " + Why(errno)};
    }
    if (exists) {
      // The owner first: changing it may clear set-user-ID bits the mode restores.
      if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
        [[maybe_unused]] const int ignored = fchown(fd, existing.st_uid, existing.st_gid);
      }
      fchmod(fd, existing.st_mode & 07777);
    }
    return OutputFile(calls, fd, std::move(temporary), resolved, target, true);
  }
  return OutputFailure{"cannot create a file in " + Quoted(FolderOf(target)) + ": " + Why(EEXIST)};
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : calls_(other.calls_),
      fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      shown_(std::move(other.shown_)),
      ownsFd_(other.ownsFd_) {
  other.temporary_.clear();
}

OutputFile::~OutputFile() { Abandon(); }

std::optional<OutputFailure> OutputFile::Sync() {
  if (temporary_.empty() || fd_ < 0) return std::nullopt;
  // A full disk or a failing device may only show itself here.
  std::optional<OutputFailure> failure;
  if (calls_->Fsync(fd_) != 0) failure = OutputFailure{"cannot write " + Quoted(shown_) + ": " + Why(errno)};
  const int fd = std::exchange(fd_, -1);
  if (calls_->Close(fd) != 0 && !failure && errno != EINTR) {
    failure = OutputFailure{"cannot write " + Quoted(shown_) + ": " + Why(errno)};
  }
  return failure;
}

std::optional<OutputFailure> OutputFile::Commit() {
  if (temporary_.empty()) {
    const int fd = std::exchange(fd_, -1);
    if (ownsFd_ && fd >= 0 && calls_->Close(fd) != 0 && errno != EINTR) {
      return OutputFailure{"cannot write " + Quoted(shown_) + ": " + Why(errno)};
    }
    return std::nullopt;
  }
  std::optional<OutputFailure> failure = Sync();
  if (!failure && calls_->Rename(temporary_.c_str(), target_.c_str()) != 0) {
    failure = OutputFailure{"cannot replace " + Quoted(shown_) + ": " + Why(errno)};
  }
  if (failure) {
    calls_->Unlink(temporary_.c_str());
  } else {
    SyncFolder(FolderOf(target_));
  }
  temporary_.clear();
  return failure;
}

void OutputFile::Abandon() {
  if (fd_ >= 0 && ownsFd_) calls_->Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) calls_->Unlink(temporary_.c_str());
  temporary_.clear();
}
