/*
 * Builds a shell script that changes to a directory and writes it to a file. ChangeDirectoryScript
 * wraps the UTF-8 path in single quotes. WriteChangeDirectoryScript writes the whole script and
 * reports the first errno it meets.
 */
#include "app/cd_script.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/utf8.h"

Estring ChangeDirectoryScript(const Westring& directory) {
  // Single quotes take everything literally; a quote itself is closed,
  // escaped and reopened.
  Estring script("cd -- '");
  const Estring bytes = ToUtf8(directory);
  for (int i = 0; i < bytes.Length(); ++i) {
    // For example, a'b becomes 'a'\''b'.
    if (bytes.c_str()[i] == '\'')
      script.Append("'\\''");
    else
      script.Append(bytes.c_str()[i]);
  }
  script.Append("'\n");
  return script;
}

int WriteChangeDirectoryScript(const Westring& file, const Westring& directory) {
  const Estring script = ChangeDirectoryScript(directory);
  const int fd = open(ToUtf8(file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  const char* data = script.c_str();
  int left = script.Length();
  // A short write moves on past the bytes written, and EINTR retries.
  while (left > 0) {
    ssize_t n = write(fd, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    data += n;
    left -= int(n);
  }
  // A failed close is reported only when every write succeeded.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}
