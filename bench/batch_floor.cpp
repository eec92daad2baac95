// The batch converter's floor: what converting a model costs at the least,
// with no parsing and no number formatting.
//
//   batch_floor MODEL.iv REFERENCE.obj OUT.obj
//
// Reads REFERENCE.obj whole, then reads MODEL.iv in 64 KiB blocks with
// read(2) and writes the reference bytes to OUT.obj in 1 MiB writes, spread
// over the reads in proportion, as the converter interleaves them. (Reading
// the reference is extra work the converter does not do, so the floor is, if
// anything, too high.)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kWriteBlock = 1024 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

std::string ReadWhole(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) Fail(path);
  struct stat status;
  fstat(fd, &status);
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t count = read(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail(path);
    done += static_cast<size_t>(count);
  }
  close(fd);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: batch_floor MODEL.iv REFERENCE.obj OUT.obj\n");
    return 2;
  }
  const std::string reference = ReadWhole(argv[2]);
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) Fail("open");
  struct stat status;
  fstat(in, &status);
  const double ratio = static_cast<double>(reference.size()) / static_cast<double>(std::max<off_t>(status.st_size, 1));
  std::vector<char> block(kReadBlock);
  size_t readBytes = 0;
  size_t written = 0;
  for (;;) {
    const ssize_t count = read(in, block.data(), block.size());
    if (count < 0) Fail("read");
    readBytes += static_cast<size_t>(count);
    const size_t due = count == 0 ? reference.size() : std::min(reference.size(), static_cast<size_t>(readBytes * ratio));
    while (written + kWriteBlock <= due || (count == 0 && written < reference.size())) {
      const size_t size = std::min(kWriteBlock, reference.size() - written);
      if (write(out, reference.data() + written, size) != static_cast<ssize_t>(size)) Fail("write");
      written += size;
    }
    if (count == 0) break;
  }
  if (fsync(out) != 0) Fail("fsync");
  close(out);
  close(in);
  return 0;
}
