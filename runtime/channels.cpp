#include "runtime/channels.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>

#include "runtime/failures.h"

namespace {

constexpr int32_t kBadFileNameOrNumber = 52;
constexpr int32_t kFileNotFound = 53;
constexpr int32_t kBadFileMode = 54;
constexpr int32_t kFileAlreadyOpen = 55;
constexpr int32_t kInputPastEnd = 62;
constexpr int32_t kPermissionDenied = 70;
constexpr int32_t kPathFileAccessError = 75;
constexpr int32_t kPathNotFound = 76;

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEndOfText = 26;  // ends the input wherever it stands

// Input is read in blocks of this size. Only the first field-width bytes of
// a line are kept, so memory does not grow with the length of a line.
constexpr size_t kReadBufferBytes = 64 * 1024;

constexpr char kLineEnd[] = {'\r', '\n'};

enum class Got { kByte, kEnd, kFailed, kInterrupted };

bool HoldsZeroByte(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// True when the directory that would hold `path` does not exist, which
// turns an ENOENT into "path not found" rather than "file not found".
bool DirectoryPartMissing(FileSystem& fileSystem, const Text& path) {
  const size_t slash = path.find_last_of('/');
  const Text parent = slash == Text::npos ? Text(".") : slash == 0 ? Text("/") : path.substr(0, slash);
  struct stat status;
  if (fileSystem.Stat(parent.c_str(), &status) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

struct Channels::ChannelRecord {
  enum class Kind { kInput, kOutput };

  int fd = -1;                // the open file
  Kind kind = Kind::kInput;   // the operation that opened it
  bool canRead = false;       // input channels only
  bool canWrite = false;      // output channels only
  uint64_t filePosition = 0;  // byte offset of the next byte read or written
  bool endMark = false;       // a byte 26 or the end was met, no byte delivered since

  // Input channels only: the bytes at filePosition onwards are
  // buffer[next, filled). The byte before `next` was just delivered and is
  // still held, so stepping back by one never needs the file.
  std::unique_ptr<char[]> buffer;
  size_t next = 0;
  size_t filled = 0;
  Text line;  // the line being collected; kept so that a line costs no allocation
};

using ChannelRecord = Channels::ChannelRecord;

namespace {

// Makes sure the buffer holds the byte at filePosition: kByte when it does,
// kEnd when the file has no more bytes, kFailed with the reason in `error`.
// A failed or empty read leaves the position where it was, so the next call
// asks the file again. A wait interrupted by a signal is taken up again
// unless a stop was requested (kInterrupted).
Got Fill(FileSystem& fileSystem, ChannelRecord& record, int& error, const std::atomic<bool>* stop) {
  if (record.next < record.filled) return Got::kByte;
  ssize_t got;
  while ((got = fileSystem.Read(record.fd, record.buffer.get(), kReadBufferBytes)) < 0 && errno == EINTR) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return Got::kInterrupted;
  }
  if (got < 0) {
    error = errno;
    return Got::kFailed;
  }
  record.next = 0;
  record.filled = static_cast<size_t>(got);
  return got == 0 ? Got::kEnd : Got::kByte;
}

// Delivers the byte at filePosition and moves past it. A byte 26 is not
// delivered: the position stays on it, so every later read meets it again.
Got NextByte(FileSystem& fileSystem, ChannelRecord& record, unsigned char& byte, int& error,
             const std::atomic<bool>* stop) {
  const Got got = Fill(fileSystem, record, error, stop);
  if (got == Got::kFailed || got == Got::kInterrupted) return got;
  if (got == Got::kEnd || static_cast<unsigned char>(record.buffer[record.next]) == kEndOfText) {
    record.endMark = true;
    return Got::kEnd;
  }
  byte = static_cast<unsigned char>(record.buffer[record.next]);
  ++record.next;
  ++record.filePosition;
  record.endMark = false;
  return Got::kByte;
}

void StepBack(ChannelRecord& record) {
  assert(record.next > 0);
  --record.next;
  --record.filePosition;
}

bool StopsLine(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfText;
}

// Consumes the line end's partner: LF after CR or CR after LF makes one line
// end of the two. After a pair one more byte is looked at and given back,
// which is how a byte 26 or the end of the file right after a line end
// shows in endMark before the next ReadLine. Any other byte is given back to
// start the next line.
Got ConsumeLineEndPartner(FileSystem& fileSystem, ChannelRecord& record, unsigned char ending,
                          int& error, const std::atomic<bool>* stop) {
  const unsigned char partner = ending == kCarriageReturn ? kLineFeed : kCarriageReturn;
  unsigned char byte = 0;
  Got got = NextByte(fileSystem, record, byte, error, stop);
  if (got != Got::kByte) return got;
  if (byte == partner) {
    got = NextByte(fileSystem, record, byte, error, stop);
    if (got != Got::kByte) return got;
  }
  StepBack(record);
  return Got::kByte;
}

}  // namespace

int32_t OpenFailureCode(int error, bool directoryPartMissing) {
  switch (error) {
    case ENOENT:
      return directoryPartMissing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:  // a directory part of the name is a file
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:    // write-protected medium
    case ETXTBSY:  // a program being run: held by another process
    case EISDIR:   // a directory cannot be a channel's file
      return kPermissionDenied;
    default:
      return kFileNotFound;
  }
}

int32_t TransferFailureCode(int error) {
  return error == EACCES || error == EPERM ? kPermissionDenied : kPathFileAccessError;
}

Channels::Channels(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

Channels::~Channels() { CloseAllChannels(); }

ChannelRecord* Channels::Find(int32_t channel) {
  const auto found = records_.find(channel);
  return found == records_.end() ? nullptr : found->second.get();
}

int Channels::OpenFile(Failures& failures, int32_t channel, std::string_view name, int flags) {
  if (channel < 1) {
    failures.RaiseFailure(kBadFileNameOrNumber);
    return -1;
  }
  if (Find(channel) != nullptr) {
    failures.RaiseFailure(kFileAlreadyOpen);
    return -1;
  }
  // The OS takes the name up to its first byte 0; a name holding one would
  // open some other file.
  if (HoldsZeroByte(name)) {
    failures.RaiseFailure(kFileNotFound);
    return -1;
  }
  const Text path(name);
  int fd;
  while ((fd = fileSystem_.Open(path.c_str(), flags, 0666)) < 0 && errno == EINTR) {
    if (StopRequested()) return -1;  // opening a FIFO waits for a writer
  }
  if (fd < 0) {
    const int error = errno;
    failures.RaiseFailure(OpenFailureCode(error, error == ENOENT && DirectoryPartMissing(fileSystem_, path)));
    return -1;
  }
  // Opening a directory for reading succeeds on Linux; refuse it here as
  // opening it for writing is refused (EISDIR).
  struct stat status;
  const bool known = fileSystem_.Fstat(fd, &status) == 0;
  const int error = errno;
  if (!known || S_ISDIR(status.st_mode)) {
    fileSystem_.Close(fd);
    failures.RaiseFailure(known ? kPermissionDenied : OpenFailureCode(error, false));
    return -1;
  }
  return fd;
}

void Channels::OpenOutputChannel(Failures& failures, int32_t channel, std::string_view name) {
  if (failures.FailurePending()) return;
  // O_TRUNC empties an existing file and leaves an empty one as it is.
  const int fd = OpenFile(failures, channel, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return;
  auto record = std::make_unique<ChannelRecord>();
  record->fd = fd;
  record->kind = ChannelRecord::Kind::kOutput;
  record->canWrite = true;
  records_.emplace(channel, std::move(record));
}

void Channels::OpenInputChannel(Failures& failures, int32_t channel, std::string_view name) {
  if (failures.FailurePending()) return;
  const int fd = OpenFile(failures, channel, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  auto owned = std::make_unique<ChannelRecord>();
  ChannelRecord& record = *owned;
  record.fd = fd;
  record.kind = ChannelRecord::Kind::kInput;
  record.canRead = true;
  record.buffer = std::make_unique<char[]>(kReadBufferBytes);
  records_.emplace(channel, std::move(owned));

  // The first look fills the buffer; the first byte stays there for the
  // first ReadLine, so the position is still 0.
  int error = 0;
  const Got got = Fill(fileSystem_, record, error, stopRequested_);
  if (got == Got::kFailed) {
    failures.RaiseFailure(TransferFailureCode(error));
  } else if (got == Got::kByte && static_cast<unsigned char>(record.buffer[0]) == kEndOfText) {
    record.endMark = true;
  }
}

void Channels::WriteItem(Failures& failures, int32_t channel, std::string_view text, bool endLine) {
  if (failures.FailurePending()) return;
  ChannelRecord* record = Find(channel);
  if (record == nullptr) return failures.RaiseFailure(kBadFileNameOrNumber);
  if (record->kind != ChannelRecord::Kind::kOutput) return failures.RaiseFailure(kBadFileMode);
  if (!record->canWrite) return failures.RaiseFailure(kPathFileAccessError);

  // Each piece is one write, straight to the file. A short write is not
  // completed: the bytes it took stay, and the failure is reported.
  const auto put = [&](std::string_view bytes) {
    if (bytes.empty()) return true;  // a write of nothing changes nothing
    const ssize_t written = fileSystem_.Write(record->fd, bytes.data(), bytes.size());
    if (written < 0) {
      failures.RaiseFailure(TransferFailureCode(errno));
      return false;
    }
    record->filePosition += static_cast<uint64_t>(written);
    if (static_cast<size_t>(written) < bytes.size()) {
      failures.RaiseFailure(kPathFileAccessError);
      return false;
    }
    return true;
  };
  if (put(text) && endLine) put(std::string_view(kLineEnd, sizeof kLineEnd));
}

void Channels::ReadLine(Failures& failures, int32_t channel, FixedField& field) {
  if (failures.FailurePending()) return;
  ChannelRecord* found = Find(channel);
  if (found == nullptr) return failures.RaiseFailure(kBadFileNameOrNumber);
  if (!found->canRead) return failures.RaiseFailure(kPathFileAccessError);
  ChannelRecord& record = *found;

  int error = 0;
  Got got = Fill(fileSystem_, record, error, stopRequested_);
  if (got == Got::kInterrupted) return;
  if (got == Got::kFailed) return failures.RaiseFailure(TransferFailureCode(error));
  if (got == Got::kEnd || static_cast<unsigned char>(record.buffer[record.next]) == kEndOfText) {
    record.endMark = true;
    Assign(field, "");  // the empty text: all blanks
    return failures.RaiseFailure(kInputPastEnd);
  }

  // Collects the line a buffer at a time up to its end; only the first
  // width bytes are kept, the rest of a longer line is passed over.
  const size_t width = static_cast<size_t>(field.width());
  Text& line = record.line;
  line.clear();
  unsigned char ending = 0;  // the CR or LF that ended the line; 0 for the end of the input
  for (;;) {
    // An endless line never reaches a statement boundary: a stop request
    // ends the read here instead.
    if (StopRequested()) return;
    got = Fill(fileSystem_, record, error, stopRequested_);
    if (got == Got::kInterrupted) return;
    if (got == Got::kFailed) return failures.RaiseFailure(TransferFailureCode(error));
    if (got == Got::kEnd) {
      record.endMark = true;
      break;
    }
    const char* const start = record.buffer.get() + record.next;
    const size_t available = record.filled - record.next;
    const size_t length = static_cast<size_t>(std::find_if(start, start + available, StopsLine) - start);
    line.append(start, std::min(length, width - line.size()));
    record.next += length;
    record.filePosition += length;
    if (length > 0) record.endMark = false;
    if (length == available) continue;
    const unsigned char stop = static_cast<unsigned char>(start[length]);
    if (stop == kEndOfText) {
      record.endMark = true;  // stays on the byte 26
    } else {
      ending = stop;
      ++record.next;
      ++record.filePosition;
      record.endMark = false;
    }
    break;
  }
  // A failure while looking for the partner comes after the whole line was
  // read: the line is still delivered, and the failure is reported.
  if (ending != 0 && ConsumeLineEndPartner(fileSystem_, record, ending, error, stopRequested_) == Got::kFailed) {
    failures.RaiseFailure(TransferFailureCode(error));
  }
  Assign(field, line);
}

int32_t Channels::AtEndOfInput(Failures& failures, int32_t channel) {
  if (failures.FailurePending()) return 0;
  ChannelRecord* record = Find(channel);
  if (record == nullptr) {
    failures.RaiseFailure(kBadFileNameOrNumber);
    return 0;
  }
  if (!record->canRead) return -1;  // writing always happens at the end
  if (record->endMark) return -1;
  // No byte left to read is the end. Asking the file rather than its size
  // also serves pipes and FIFOs, which have none.
  int error = 0;
  return Fill(fileSystem_, *record, error, stopRequested_) == Got::kEnd ? -1 : 0;
}

void Channels::CloseChannel(int32_t channel) {
  const auto found = records_.find(channel);
  if (found == records_.end()) return;
  // A failed close is not reported: every byte written has already been
  // handed to the OS, and the number is freed either way.
  fileSystem_.Close(found->second->fd);
  records_.erase(found);
}

void Channels::CloseAllChannels() {
  for (const auto& [channel, record] : records_) fileSystem_.Close(record->fd);
  records_.clear();
}

bool Channels::NameSameExistingFile(std::string_view first, std::string_view second) {
  if (HoldsZeroByte(first) || HoldsZeroByte(second)) return false;
  struct stat firstStatus;
  struct stat secondStatus;
  if (fileSystem_.Stat(Text(first).c_str(), &firstStatus) != 0) return false;
  if (fileSystem_.Stat(Text(second).c_str(), &secondStatus) != 0) return false;
  return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}
