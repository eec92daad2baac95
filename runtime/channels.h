// runtime/channels.h - numbered file channels.
//
// Channel numbers of 1 and above map to one open file each. An output
// channel writes every item straight to the file: when WriteItem returns, its
// bytes have reached the file, so a stop or a crash loses nothing written.
// An input channel reads lines ended by CR, LF, CR LF or LF CR; a byte 26
// ends the input. Input is read ahead in blocks of 64 KiB, so a file that
// changes while it is read may be seen as it was; memory does not grow with
// the length of a line. Every operation except CloseChannel does nothing
// while a failure is pending, and on failure raises its code and returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "runtime/file_system.h"
#include "runtime/text.h"

class Failures;

constexpr int32_t OUTPUT_CHANNEL = 12;  // the OBJ file
constexpr int32_t INPUT_CHANNEL = 13;   // the Inventor file

class Channels {
 public:
  explicit Channels(FileSystem& fileSystem = SystemFileSystem());
  ~Channels();  // closes every channel still open
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Opens `name` for writing on `channel`, creating it or emptying it.
  // Raises 52 (channel below 1), 55 (already open), 76 (a directory part of
  // the name missing), 70 (access refused, or the name is a directory), 53
  // (any other reason, a name holding a byte 0 among them); the channel then
  // stays free. The name is used as given: '/' is the separator, a backslash
  // is an ordinary byte of a file name.
  void OpenOutputChannel(Failures& failures, int32_t channel, std::string_view name);

  // Opens the existing file `name` for reading on `channel`; never creates
  // one. Raises the codes of OpenOutputChannel (53 for a missing file). Then
  // looks at the first byte: a byte 26 puts the channel at its end; a failed
  // read raises 70 or 75 and leaves the channel open (the next ReadLine
  // tries again).
  void OpenInputChannel(Failures& failures, int32_t channel, std::string_view name);

  // Writes `text` in one write, then CR LF in a second one when `endLine`.
  // Raises 52 (not open), 54 (not an output channel), 70 (access refused), 75
  // (any other failure, a short write among them); the line end is not
  // written when the text fails.
  void WriteItem(Failures& failures, int32_t channel, std::string_view text, bool endLine);

  // Reads the next line into `field`: its first width bytes, blanks behind.
  // The rest of a longer line is consumed. Raises 52 (not open), 75 (not an
  // input channel), 62 after setting the field to blanks when the input was
  // exhausted before the line's first byte, 70 or 75 when a read fails (the
  // field then keeps its contents, unless the failure came after the line
  // end).
  void ReadLine(Failures& failures, int32_t channel, FixedField& field);

  // -1 once the input is exhausted or a byte 26 was met, else 0. A read
  // that this test needs and that fails counts as "not at the end" and raises
  // nothing: the ReadLine that follows meets the failure and reports it. An
  // output channel is always at its end (every write extends the file).
  // Raises 52 and yields 0 when the channel is not open; yields 0 while a
  // failure is pending.
  int32_t AtEndOfInput(Failures& failures, int32_t channel);

  // Closes the channel's file and frees the number; nothing when not open.
  void CloseChannel(int32_t channel);
  void CloseAllChannels();

  // Opening and reading give up a wait for input (a FIFO, a pipe, an endless
  // line) once `*stopRequested` is set, without a failure and with the field
  // left as it was, so that the program stops at its next statement boundary.
  void InterruptReadsWhen(const std::atomic<bool>* stopRequested) { stopRequested_ = stopRequested; }

  // True when both names name one existing file (same device and inode),
  // whatever their spelling.
  bool NameSameExistingFile(std::string_view first, std::string_view second);

  struct ChannelRecord;

 private:
  ChannelRecord* Find(int32_t channel);
  bool StopRequested() const {
    return stopRequested_ != nullptr && stopRequested_->load(std::memory_order_relaxed);
  }
  // The steps both opens share: checks the number, opens the file, refuses
  // a directory. The open descriptor, or -1 after raising the failure.
  int OpenFile(Failures& failures, int32_t channel, std::string_view name, int flags);

  FileSystem& fileSystem_;
  std::map<int32_t, std::unique_ptr<ChannelRecord>> records_;
  const std::atomic<bool>* stopRequested_ = nullptr;
};

// How the reason (errno) of a failed system call becomes a failure code.
// Opening: ENOENT with a directory part of the name missing, and ENOTDIR,
// give 76; EACCES, EPERM, EROFS, ETXTBSY and EISDIR give 70; everything else
// (ENOENT for the file itself, EMFILE, ENAMETOOLONG, ELOOP, ...) gives 53.
// 68 ("device unavailable": a drive letter that does not exist or a drive
// without its medium) has no cause here, because a POSIX path has no drive.
int32_t OpenFailureCode(int error, bool directoryPartMissing);
// Reading and writing: EACCES and EPERM give 70, everything else 75.
int32_t TransferFailureCode(int error);
