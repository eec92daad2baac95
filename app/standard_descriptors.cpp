#include "app/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::optional<ClosedDescriptors> OpenClosedStandardDescriptors() {
  ClosedDescriptors closed;
  bool* const flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken: this one, the lower ones being open.
    if (open("/dev/null", O_RDWR) != fd) return std::nullopt;
    *flags[fd] = true;
  }
  return closed;
}
