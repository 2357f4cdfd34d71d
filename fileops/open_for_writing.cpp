#include "fileops/open_for_writing.h"

#include <fcntl.h>

#include <cerrno>

// Linux has no call that lists a file's writers, but it refuses a read
// lease with EAGAIN while any descriptor (of any process) has the file open
// for writing, and that is exactly the question. The lease is released at
// once, so no other process ever sees it. Taking a lease needs the file's
// ownership or CAP_LEASE: EACCES and EPERM, like EINVAL from a file system
// without leases, mean "cannot tell", and the file then counts as not open
// for writing, so that nothing is refused on a guess.
bool IsOpenForWriting(int fd) noexcept {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}
