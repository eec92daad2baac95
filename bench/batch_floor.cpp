// batch_floor MODEL.iv EXPECTED.obj OUT.obj
//
// The floor a batch conversion is measured against: the reads and writes
// that converting MODEL.iv into EXPECTED.obj cannot avoid, and nothing else.
// It reads MODEL.iv in 1 MiB blocks with read(2) and writes the bytes of
// EXPECTED.obj (korvel's own output, checked against the reference before
// any timing) into OUT.obj in 1 MiB writes, as a buffered writer does. The
// writes are spread over the reads in proportion, so reading and writing
// take turns as they do in a streaming converter.
//
// EXPECTED.obj is read whole and its pages touched before the clock starts:
// the floor's figure is the CPU time (user + system, from getrusage) of the
// read/write loop alone, so no parsing, no number formatting and no start-up
// of its own is counted. Prints "cpu SECONDS wall SECONDS".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 1 << 20;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "batch_floor: %s\n", why.c_str());
  std::exit(1);
}

std::vector<char> ReadWhole(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) Fail(std::string("cannot read ") + path);
  std::vector<char> bytes(static_cast<size_t>(status.st_size));
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) Fail(std::string("cannot read ") + path);
    done += static_cast<size_t>(got);
  }
  close(fd);
  return bytes;
}

double CpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void WriteAll(int fd, const char* bytes, size_t size) {
  if (write(fd, bytes, size) != static_cast<ssize_t>(size)) Fail("write failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: batch_floor MODEL.iv EXPECTED.obj OUT.obj\n");
    return 2;
  }
  const std::vector<char> expected = ReadWhole(argv[2]);
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (in < 0 || fstat(in, &status) != 0 || status.st_size <= 0) Fail(std::string("cannot read ") + argv[1]);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) Fail(std::string("cannot create ") + argv[3]);
  std::vector<char> block(kBlock);
  const double modelBytes = static_cast<double>(status.st_size);

  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  size_t readSoFar = 0;
  size_t written = 0;
  for (;;) {
    const ssize_t got = read(in, block.data(), kBlock);
    if (got < 0) Fail("read failed");
    readSoFar += static_cast<size_t>(got);
    // Whole blocks of output as they fall due; the rest at the end.
    const size_t due = got == 0 ? expected.size()
                                : static_cast<size_t>(static_cast<double>(expected.size()) *
                                                      (static_cast<double>(readSoFar) / modelBytes));
    while (written + kBlock <= due) {
      WriteAll(out, expected.data() + written, kBlock);
      written += kBlock;
    }
    if (got == 0) break;
  }
  if (written < expected.size()) WriteAll(out, expected.data() + written, expected.size() - written);
  const double cpu = CpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  close(in);
  if (close(out) != 0) Fail("close failed");
  std::printf("cpu %.6f wall %.6f\n", cpu, wall);
  return 0;
}
