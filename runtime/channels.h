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
//
// A system call interrupted by a signal (EINTR: nothing moved) is made again,
// unless a stop was requested (InterruptWaitsWhen): the operation then gives
// up its wait without a failure, and the program stops at its next statement
// boundary. That is how a stop ends an open of a FIFO without a writer, a
// read from a silent pipe and a write to a FIFO nobody reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "runtime/file_system.h"
#include "runtime/text.h"

class Failures;

class Channels {
 public:
  explicit Channels(FileSystem& fileSystem = SystemFileSystem());
  ~Channels();  // closes every channel still open
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Opens `name` for writing on `channel`, creating it when missing. An
  // existing file is emptied only just before the first write to it, so a
  // run that stops before writing (a No at the report of a missing input)
  // leaves it as it was. Raises 52 (channel below 1), 55 (already open), 76 (a directory part of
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
  // (any other failure, a short write, EPIPE and EFBIG among them); the line
  // end is not written when the text fails. Once a stop is requested, a
  // write that would wait is not made.
  void WriteItem(Failures& failures, int32_t channel, std::string_view text, bool endLine);

  // Reads the next line into `field`: its first width bytes, blanks behind.
  // The rest of a longer line is consumed. Raises 52 (not open), 75 (not an
  // input channel), 62 after setting the field to blanks when the input was
  // exhausted before the line's first byte, 70 or 75 when a read fails (the
  // field then keeps its contents, unless the failure came after the line
  // end).
  void ReadLine(Failures& failures, int32_t channel, FixedField& field);

  // -1 once the input is exhausted or a byte 26 was met, else 0. The end is
  // "no byte remains", asked of the file rather than of its size, so pipes,
  // FIFOs and files whose size reads 0 (those under /proc) are read whole. A
  // read that this look needs and that fails raises 70 or 75 and yields 0.
  // An output channel is always at its end (every write extends the file).
  // Raises 52 and yields 0 when the channel is not open; yields 0 while a
  // failure is pending.
  int32_t AtEndOfInput(Failures& failures, int32_t channel);

  // Closes the channel's file and frees the number; nothing when not open.
  void CloseChannel(int32_t channel);
  void CloseAllChannels();

  // Opening, reading and writing give up a wait (a FIFO, a pipe, an endless
  // line) once `*stopRequested` is set, without a failure and with the field
  // left as it was, so that the program stops at its next statement boundary.
  // nullptr: never.
  void InterruptWaitsWhen(const std::atomic<bool>* stopRequested) { stopRequested_ = stopRequested; }

  // True when both names name one existing file (same device and inode),
  // whatever their spelling.
  bool NameSameExistingFile(std::string_view first, std::string_view second);

  struct ChannelRecord;

 private:
  ChannelRecord* Find(int32_t channel);
  bool StopRequested() const {
    return stopRequested_ != nullptr && stopRequested_->load(std::memory_order_acquire);
  }
  // Makes `call` again while it fails with EINTR and no stop is requested.
  template <typename Call>
  auto UntilNotInterrupted(Call call) -> decltype(call());
  // Writes `bytes` to the record's file; false after raising a failure or
  // giving up for a stop.
  // Inlined into WriteItem: a line of the OBJ file is ten or so writes.
  [[gnu::always_inline]] inline bool WriteBytes(Failures& failures, ChannelRecord& record, std::string_view bytes);
  // The steps both opens share: checks the number, opens the file, refuses
  // a directory. The open descriptor with its status, or -1 after raising
  // the failure (or giving up for a stop).
  int OpenFile(Failures& failures, int32_t channel, std::string_view name, int flags, struct stat& status);
  // Fills the record's buffer when it is used up (see channels.cpp).
  enum class Got { kByte, kEnd, kFailed, kInterrupted };
  Got Fill(ChannelRecord& record, int& error);
  Got NextByte(ChannelRecord& record, unsigned char& byte, int& error);
  Got ConsumeLineEndPartner(ChannelRecord& record, unsigned char ending, int& error);

  FileSystem& fileSystem_;
  std::map<int32_t, std::unique_ptr<ChannelRecord>> records_;
  int32_t lastChannel_ = 0;               // the channel Find found last,
  ChannelRecord* lastRecord_ = nullptr;   // its record; nullptr: none kept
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
