/*
 * Finds programs, tells terminal programs from windowed ones, and makes new temporary names.
 * FindProgram checks a name that holds a slash as a path. Any other name is searched in PATH and
 * then in the PathAppend setting through SearchList, and a candidate is accepted when stat
 * succeeds on it. IsGuiProgram runs the first dynamic loader it finds with --list on the program
 * in a forked child, and reads the listing back through a pipe. TemporaryName shares one
 * process-wide atomic counter, so successive calls try different candidates.
 */
#include "shell/program_lookup.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "console/pty_child.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"

namespace {

bool Exists(const Estring& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Tries each ":"-separated directory of list; empty entries are skipped.
Estring SearchList(const Estring& list, const Estring& name) {
  int start = 0;
  // Using <= lets a trailing ':' make a final empty entry, which the end > start test skips, as it
  // skips the middle entry of "a::b".
  while (start <= list.Length()) {
    int end = start;
    while (end < list.Length() && list.c_str()[end] != ':') ++end;
    if (end > start) {
      Estring candidate = list.Mid(start, end - start);
      candidate.AddTrailingSlash();
      candidate.Append(name);
      if (Exists(candidate)) return candidate;
    }
    // Steps past the ':'; after the last entry start exceeds Length and the loop ends.
    start = end + 1;
  }
  return Estring();
}

// The dynamic loader of this system. The 32-bit loader's path alone would
// find nothing on a 64-bit system, where every program would then count as
// a terminal program.
const char* DynamicLoader() {
  static const char* const kLoaders[] = {
      "/lib64/ld-linux-x86-64.so.2", "/lib/ld-linux-aarch64.so.1", "/lib/ld-linux-armhf.so.3",
      "/lib/ld-linux.so.2",
  };
  // The order of kLoaders decides which loader is used on a system that has several.
  for (const char* loader : kLoaders)
    if (access(loader, X_OK) == 0) return loader;
  return nullptr;
}

std::atomic<unsigned> g_temporaryCounter{0};

}  // namespace

Westring FindProgram(const Westring& name) {
  const Estring bytes = ToUtf8(name);
  if (bytes.IsEmpty()) return Westring();
  // A name holding '/' is not searched: it comes back unchanged only when it exists, and a
  // relative one is judged from the current directory.
  if (bytes.FindFirst('/') >= 0) return Exists(bytes) ? name : Westring();
  const Estring* path = ProcessEnvironment().Get(Estring("PATH"));
  // An unset or empty PATH searches only the current directory.
  Estring list = path && !path->IsEmpty() ? *path : Estring(".");
  Estring found = SearchList(list, bytes);
  if (found.IsEmpty() && !g_settings.pathAppend.IsEmpty()) found = SearchList(ToUtf8(g_settings.pathAppend), bytes);
  return PathFromBytes(found);
}

bool IsGuiProgram(const Westring& fullName) {
  const char* loader = DynamicLoader();
  if (!loader) return false;
  const Estring program = ToUtf8(fullName);
  int out[2];
  // O_CLOEXEC keeps the pipe out of other children; the dup2 below still gives this child a
  // standard output that survives exec, since dup2 does not copy the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (child == 0) {
    ResetSignalsForExec();
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execl(loader, loader, "--list", program.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the atexit handlers and the stdio buffers copied
    // by fork.
    _exit(127);
  }
  // The parent's write end must be closed, or fgets would never see end of file after the child
  // exits.
  close(out[1]);
  FILE* listing = fdopen(out[0], "r");
  bool linksX = false;
  char line[1024];
  while (listing && fgets(line, sizeof line, listing))
    if (strstr(line, "libX11")) linksX = true;
  if (listing)
    fclose(listing);
  else
    close(out[0]);
  // Reaps the child, retrying when a signal interrupts the wait.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return linksX;
}

Westring TemporaryName(const Westring& directory) {
  Estring dir = ToUtf8(directory);
  if (dir.IsEmpty()) {
    const char* tmp = getenv("TMP");
    if (!tmp || !*tmp) tmp = getenv("TEMP");
    dir = Estring(tmp && *tmp ? tmp : "/tmp");
  }
  dir.RemoveTrailingSlash();
  for (;;) {
    // The pid part is taken modulo 65536 and the counter grows with each try: pid 70000 with
    // counter 3 gives dir/VK#4464.3.
    const Estring candidate =
        Estring::Printf("%s/VK#%u.%u", dir.c_str(), unsigned(getpid()) % 65536u, ++g_temporaryCounter);
    struct stat st;
    // lstat rather than stat, so a dangling symbolic link also counts as a taken name.
    if (lstat(candidate.c_str(), &st) != 0) return PathFromBytes(candidate);
  }
}
