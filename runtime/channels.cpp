#include "runtime/channels.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>

#include "runtime/control_bytes.h"
#include "runtime/failures.h"

namespace {

// Input is read in blocks of this size. Only the first field-width bytes of
// a line are kept, so memory does not grow with the length of a line.
constexpr size_t kReadBufferBytes = 64 * 1024;

constexpr char kLineEnd[] = {'\r', '\n'};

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

  int fd = -1;               // the open file
  Kind kind = Kind::kInput;  // the operation that opened it
  bool endMark = false;      // input: a byte 26 or the end was met, no byte delivered since
  bool emptyBeforeWrite = false;  // output: an existing file not yet emptied

  // Input channels only: the bytes not yet delivered are buffer[next,
  // filled). The byte before `next` was just delivered and is still held,
  // so stepping back by one never needs the file.
  std::unique_ptr<char[]> buffer;
  size_t next = 0;
  size_t filled = 0;
  Text line;  // the line being collected; kept so that a line costs no allocation
};

using ChannelRecord = Channels::ChannelRecord;

namespace {

void StepBack(ChannelRecord& record) {
  assert(record.next > 0);
  --record.next;
}

bool StopsLine(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  // One comparison for the printable bytes that make up nearly every line.
  return byte <= kEndOfText && (byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfText);
}

}  // namespace

template <typename Call>
auto Channels::UntilNotInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR || StopRequested()) return result;
  }
}

// Makes sure the buffer holds the next byte: kByte when it does, kEnd when
// the file has no more bytes, kFailed with the reason in `error`,
// kInterrupted when a stop ended the wait. A failed or empty read leaves the
// channel where it was, so the next call asks the file again.
Channels::Got Channels::Fill(ChannelRecord& record, int& error) {
  if (record.next < record.filled) return Got::kByte;
  const ssize_t got =
      UntilNotInterrupted([&] { return fileSystem_.Read(record.fd, record.buffer.get(), kReadBufferBytes); });
  if (got < 0) {
    error = errno;
    return error == EINTR ? Got::kInterrupted : Got::kFailed;
  }
  record.next = 0;
  record.filled = static_cast<size_t>(got);
  return got == 0 ? Got::kEnd : Got::kByte;
}

// Delivers the next byte and moves past it. A byte 26 is not delivered: the
// channel stays on it, so every later read meets it again.
Channels::Got Channels::NextByte(ChannelRecord& record, unsigned char& byte, int& error) {
  const Got got = Fill(record, error);
  if (got == Got::kFailed || got == Got::kInterrupted) return got;
  if (got == Got::kEnd || static_cast<unsigned char>(record.buffer[record.next]) == kEndOfText) {
    record.endMark = true;
    return Got::kEnd;
  }
  byte = static_cast<unsigned char>(record.buffer[record.next]);
  ++record.next;
  record.endMark = false;
  return Got::kByte;
}

// Consumes the line end's partner: LF after CR or CR after LF makes one line
// end of the two. After a pair one more byte is looked at and given back,
// which is how a byte 26 or the end of the file right after a line end
// shows in endMark before the next ReadLine. Any other byte is given back to
// start the next line.
Channels::Got Channels::ConsumeLineEndPartner(ChannelRecord& record, unsigned char ending, int& error) {
  const unsigned char partner = ending == kCarriageReturn ? kLineFeed : kCarriageReturn;
  unsigned char byte = 0;
  Got got = NextByte(record, byte, error);
  if (got != Got::kByte) return got;
  if (byte == partner) {
    got = NextByte(record, byte, error);
    if (got != Got::kByte) return got;
  }
  StepBack(record);
  return Got::kByte;
}

int32_t OpenFailureCode(int error, bool directoryPartMissing) {
  switch (error) {
    case ENOENT:
      return CodeNumber(directoryPartMissing ? FailureCode::kPathNotFound : FailureCode::kFileNotFound);
    case ENOTDIR:  // a directory part of the name is a file
      return CodeNumber(FailureCode::kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:    // write-protected medium
    case ETXTBSY:  // a program being run: held by another process
    case EISDIR:   // a directory cannot be a channel's file
      return CodeNumber(FailureCode::kPermissionDenied);
    default:
      return CodeNumber(FailureCode::kFileNotFound);
  }
}

int32_t TransferFailureCode(int error) {
  return CodeNumber(error == EACCES || error == EPERM ? FailureCode::kPermissionDenied
                                                       : FailureCode::kPathFileAccessError);
}

Channels::Channels(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

Channels::~Channels() { CloseAllChannels(); }

ChannelRecord* Channels::Find(int32_t channel) {
  // The converter writes every piece of its output to one channel: the
  // last channel found is kept at hand.
  if (channel == lastChannel_ && lastRecord_ != nullptr) return lastRecord_;
  const auto found = records_.find(channel);
  if (found == records_.end()) return nullptr;
  lastChannel_ = channel;
  lastRecord_ = found->second.get();
  return lastRecord_;
}

int Channels::OpenFile(Failures& failures, int32_t channel, std::string_view name, int flags,
                       struct stat& status) {
  if (channel < 1) {
    failures.RaiseFailure(FailureCode::kBadFileNameOrNumber);
    return -1;
  }
  if (Find(channel) != nullptr) {
    failures.RaiseFailure(FailureCode::kFileAlreadyOpen);
    return -1;
  }
  // The OS takes the name up to its first byte 0; a name holding one would
  // open some other file.
  if (HoldsZeroByte(name)) {
    failures.RaiseFailure(FailureCode::kFileNotFound);
    return -1;
  }
  const Text path(name);
  // Opening a FIFO waits for its other side.
  const int fd = UntilNotInterrupted([&] { return fileSystem_.Open(path.c_str(), flags, 0666); });
  if (fd < 0) {
    const int error = errno;
    if (error == EINTR) return -1;  // a stop ended the wait
    failures.RaiseFailure(OpenFailureCode(error, error == ENOENT && DirectoryPartMissing(fileSystem_, path)));
    return -1;
  }
  // Opening a directory for reading succeeds on Linux; refuse it here as
  // opening it for writing is refused (EISDIR).
  const bool known = fileSystem_.Fstat(fd, &status) == 0;
  const int error = errno;
  if (!known || S_ISDIR(status.st_mode)) {
    fileSystem_.Close(fd);
    failures.RaiseFailure(known ? CodeNumber(FailureCode::kPermissionDenied) : OpenFailureCode(error, false));
    return -1;
  }
  return fd;
}

void Channels::OpenOutputChannel(Failures& failures, int32_t channel, std::string_view name) {
  if (failures.FailurePending()) return;
  // Not O_TRUNC: see emptyBeforeWrite.
  struct stat status;
  const int fd = OpenFile(failures, channel, name, O_WRONLY | O_CREAT | O_CLOEXEC, status);
  if (fd < 0) return;
  auto record = std::make_unique<ChannelRecord>();
  record->fd = fd;
  record->kind = ChannelRecord::Kind::kOutput;
  // Only a regular file holds bytes that writing from its start would not
  // replace; a FIFO or a device has nothing to empty.
  record->emptyBeforeWrite = S_ISREG(status.st_mode) && status.st_size > 0;
  records_.emplace(channel, std::move(record));
}

void Channels::OpenInputChannel(Failures& failures, int32_t channel, std::string_view name) {
  if (failures.FailurePending()) return;
  struct stat status;
  const int fd = OpenFile(failures, channel, name, O_RDONLY | O_CLOEXEC, status);
  if (fd < 0) return;
  auto owned = std::make_unique<ChannelRecord>();
  ChannelRecord& record = *owned;
  record.fd = fd;
  record.kind = ChannelRecord::Kind::kInput;
  record.buffer = std::make_unique<char[]>(kReadBufferBytes);
  records_.emplace(channel, std::move(owned));

  // The first look fills the buffer; the first byte stays there for the
  // first ReadLine.
  int error = 0;
  const Got got = Fill(record, error);
  if (got == Got::kFailed) {
    failures.RaiseFailure(TransferFailureCode(error));
  } else if (got == Got::kByte && static_cast<unsigned char>(record.buffer[0]) == kEndOfText) {
    record.endMark = true;
  }
}

inline bool Channels::WriteBytes(Failures& failures, ChannelRecord& record, std::string_view bytes) {
  if (bytes.empty()) return true;  // a write of nothing changes nothing
  // After a stop request no signal may come to end a wait: a write that
  // would wait (a FIFO nobody reads) is not begun.
  if (StopRequested() && !fileSystem_.ReadyForWrite(record.fd)) return false;
  if (record.emptyBeforeWrite) {
    if (fileSystem_.Truncate(record.fd) != 0) {
      failures.RaiseFailure(TransferFailureCode(errno));
      return false;
    }
    record.emptyBeforeWrite = false;
  }
  const ssize_t written = UntilNotInterrupted([&] { return fileSystem_.Write(record.fd, bytes.data(), bytes.size()); });
  if (written < 0) {
    if (errno != EINTR) failures.RaiseFailure(TransferFailureCode(errno));
    return false;  // EINTR: a stop ended the wait
  }
  // A short write is not completed: the bytes it took stay, and the failure
  // is reported.
  if (static_cast<size_t>(written) < bytes.size()) {
    failures.RaiseFailure(FailureCode::kPathFileAccessError);
    return false;
  }
  return true;
}

void Channels::WriteItem(Failures& failures, int32_t channel, std::string_view text, bool endLine) {
  if (failures.FailurePending()) return;
  ChannelRecord* record = Find(channel);
  if (record == nullptr) return failures.RaiseFailure(FailureCode::kBadFileNameOrNumber);
  if (record->kind != ChannelRecord::Kind::kOutput) return failures.RaiseFailure(FailureCode::kBadFileMode);
  // Each piece is one write, straight to the file.
  if (WriteBytes(failures, *record, text) && endLine) {
    WriteBytes(failures, *record, std::string_view(kLineEnd, sizeof kLineEnd));
  }
}

void Channels::ReadLine(Failures& failures, int32_t channel, FixedField& field) {
  if (failures.FailurePending()) return;
  ChannelRecord* found = Find(channel);
  if (found == nullptr) return failures.RaiseFailure(FailureCode::kBadFileNameOrNumber);
  if (found->kind != ChannelRecord::Kind::kInput) return failures.RaiseFailure(FailureCode::kPathFileAccessError);
  ChannelRecord& record = *found;

  int error = 0;
  Got got = Fill(record, error);
  if (got == Got::kInterrupted) return;
  if (got == Got::kFailed) return failures.RaiseFailure(TransferFailureCode(error));
  if (got == Got::kEnd || static_cast<unsigned char>(record.buffer[record.next]) == kEndOfText) {
    record.endMark = true;
    Assign(field, "");  // the empty text: all blanks
    return failures.RaiseFailure(FailureCode::kInputPastEnd);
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
    got = Fill(record, error);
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
    if (length > 0) record.endMark = false;
    if (length == available) continue;
    const unsigned char stop = static_cast<unsigned char>(start[length]);
    if (stop == kEndOfText) {
      record.endMark = true;  // stays on the byte 26
    } else {
      ending = stop;
      ++record.next;
      record.endMark = false;
    }
    break;
  }
  // A failure while looking for the partner comes after the whole line was
  // read: the line is still delivered, and the failure is reported.
  if (ending != 0 && ConsumeLineEndPartner(record, ending, error) == Got::kFailed) {
    failures.RaiseFailure(TransferFailureCode(error));
  }
  Assign(field, line);
}

int32_t Channels::AtEndOfInput(Failures& failures, int32_t channel) {
  if (failures.FailurePending()) return 0;
  ChannelRecord* record = Find(channel);
  if (record == nullptr) {
    failures.RaiseFailure(FailureCode::kBadFileNameOrNumber);
    return 0;
  }
  if (record->kind != ChannelRecord::Kind::kInput) return -1;  // writing always happens at the end
  if (record->endMark) return -1;
  // No byte left to read is the end. A look that fails is raised here: left
  // to the next ReadLine, a read that always fails would repeat its report
  // for ever, each cycle ending "not at the end".
  int error = 0;
  const Got got = Fill(*record, error);
  if (got == Got::kFailed) failures.RaiseFailure(TransferFailureCode(error));
  return got == Got::kEnd ? -1 : 0;
}

void Channels::CloseChannel(int32_t channel) {
  const auto found = records_.find(channel);
  if (found == records_.end()) return;
  // A failed close is not reported: every byte written has already been
  // handed to the OS, and the number is freed either way.
  fileSystem_.Close(found->second->fd);
  if (lastRecord_ == found->second.get()) lastRecord_ = nullptr;
  records_.erase(found);
}

void Channels::CloseAllChannels() {
  for (const auto& [channel, record] : records_) fileSystem_.Close(record->fd);
  records_.clear();
  lastRecord_ = nullptr;
}

bool Channels::NameSameExistingFile(std::string_view first, std::string_view second) {
  if (HoldsZeroByte(first) || HoldsZeroByte(second)) return false;
  struct stat firstStatus;
  struct stat secondStatus;
  if (fileSystem_.Stat(Text(first).c_str(), &firstStatus) != 0) return false;
  if (fileSystem_.Stat(Text(second).c_str(), &secondStatus) != 0) return false;
  return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}
