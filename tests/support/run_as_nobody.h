#pragma once
// Tests of what a user without rights meets (a directory that takes no new
// file, a file that cannot be read) run as root too: the body runs in a
// child process that dropped to uid and gid 65534.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The body's exit status (0..255), or -1 when the child did not exit
// normally; 255 when it could not drop its rights.
inline int RunAsNobody(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(body() & 0xFF);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
