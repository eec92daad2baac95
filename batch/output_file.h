// batch/output_file.h - an output that appears whole or not at all.
//
// Where the bytes go depends on the target:
//   standard output         (StandardOutput) streamed as written
//   a device, FIFO, socket  opened and written directly; never replaced
//   a regular file, or none a temporary file in the target's folder, renamed
//                           over the target by Commit only
// A symbolic link is followed to the file it names (also when that file does
// not exist yet); that file is replaced and the link stays. A new file gets
// 0666 less the umask, as any new file would; a replaced one keeps its mode
// and, where allowed, its owner; one that may not be written is refused. A target that is the input itself (the same
// device and inode, through any links) and a folder are refused.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "batch/file_calls.h"

// Why an output could not be made; the message names the cause and, where it
// helps, what to do ("is the input itself; name another output with -o").
struct OutputFailure {
  std::string message;
};

class OutputFile {
 public:
  // Opens `target` for writing. `input` is the input's status, to refuse
  // writing over it (null for none). `stop` interrupts the wait for a
  // FIFO's reader.
  // Every call on the output goes through `calls`, which must outlive it.
  static std::variant<OutputFile, OutputFailure> Open(const std::string& target, const struct stat* input,
                                                      const std::atomic<int>& stop,
                                                      FileCalls& calls = SystemFileCalls());
  // Standard output, written as the bytes come: nothing to commit.
  static OutputFile StandardOutput(FileCalls& calls = SystemFileCalls());

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed

  int fd() const { return fd_; }
  // True when the bytes go straight to the target (standard output, a
  // device, a FIFO): there is nothing to commit, and no file next to it.
  bool direct() const { return temporary_.empty(); }
  // Syncs a temporary file to disk and closes it (fd() is then -1), so
  // that a later Commit fails only if the rename does: two outputs that
  // must appear together are both synced before either is renamed. Nothing
  // for a direct output.
  std::optional<OutputFailure> Sync();
  // Makes the output final once every byte has been written to fd(): the
  // temporary file is synced to disk unless Sync did it, and renamed over
  // the target (its folder synced too). On failure the temporary file is
  // removed.
  std::optional<OutputFailure> Commit();
  // Removes the temporary file; a direct output is only closed.
  void Abandon();

 private:
  OutputFile(FileCalls& calls, int fd, std::string temporary, std::string target, std::string shown, bool ownsFd)
      : calls_(&calls),
        fd_(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        shown_(std::move(shown)),
        ownsFd_(ownsFd) {}

  FileCalls* calls_;
  int fd_ = -1;
  std::string temporary_;  // empty when written directly
  std::string target_;     // the file the links lead to
  std::string shown_;      // the target as named, for messages
  bool ownsFd_ = true;     // false for standard output
};
