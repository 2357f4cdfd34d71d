/*
 * Writes a whole buffer to a descriptor, repeating partial writes and retrying writes that a
 * signal interrupted.
 */
#include "core/write_all.h"

#include <errno.h>
#include <unistd.h>

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= size_t(n);
  }
  return 0;
}
