/*
 * Finds the program's absolute path, the user's data directory under the home directory, and the
 * shared data files, from the file system and the environment. The stat helpers test each
 * candidate, and RealPath resolves the one that is kept.
 */
#include "settings/app_paths.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/utf8.h"

namespace {

bool IsFile(const Estring& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const Estring& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Estring RealPath(const Estring& path) {
  char resolved[PATH_MAX];
  // When realpath fails, for example because the path does not exist, the path comes back as it
  // was given.
  if (realpath(path.c_str(), resolved)) return Estring(resolved);
  return path;
}

Estring HomeDirectory() {
  const char* home = getenv("HOME");
  // HOME wins when it is set and not empty; otherwise the password entry's directory is used, and
  // "/" when there is neither.
  if (home && *home) return Estring(home);
  const passwd* pw = getpwuid(getuid());
  return Estring(pw && pw->pw_dir ? pw->pw_dir : "/");
}

}  // namespace

Estring AbsoluteProgramPath(const char* argv0) {
  // A name that contains a slash is resolved by realpath from the current directory, not searched
  // for in PATH.
  if (argv0 && strchr(argv0, '/')) return RealPath(Estring(argv0));
  const char* path = getenv("PATH");
  if (argv0 && *argv0 && path) {
    Estring list(path);
    int start = 0;
    // The <= lets a trailing ':' make a last empty entry, and each empty entry means ".": PATH
    // "/bin::/usr/bin" with argv0 "prog" tests /bin/prog, ./prog and /usr/bin/prog.
    while (start <= list.Length()) {
      int end = start;
      while (end < list.Length() && list.c_str()[end] != ':') ++end;
      Estring candidate = list.Mid(start, end - start);
      if (candidate.Length() == 0 || end == start) candidate = ".";
      candidate.AddTrailingSlash();
      candidate.Append(argv0);
      if (access(candidate.c_str(), X_OK) == 0) return RealPath(candidate);
      start = end + 1;
    }
  }
  char self[PATH_MAX];
  // readlink does not terminate the text, so one byte is kept free for the terminator.
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n > 0) {
    self[n] = 0;
    return Estring(self);
  }
  return Estring(argv0 ? argv0 : "vk");
}

Westring UserDataDirectory() {
  Estring dir = HomeDirectory();
  dir.AddTrailingSlash();
  dir.Append(".vkl");
  // The directory is created only when no directory is already there.
  if (!IsDirectory(dir)) mkdir(dir.c_str(), 0700);
  return FromUtf8(dir);
}

Westring UserDataFile(const char* extension) {
  Westring path = UserDataDirectory();
  path.Append(L"/vk.");
  path.Append(FromUtf8(Estring(extension)));
  return path;
}

Westring SharedDataDirectory(const Estring& programPath) {
  Estring dir = programPath.DirectoryPart();
  // The install prefix's share/vk is tried before the build tree's ../share/vk.
  const Estring candidates[] = {dir + "/share/vk", dir + "/../share/vk"};
  for (const Estring& candidate : candidates)
    if (IsDirectory(candidate)) return FromUtf8(RealPath(candidate));
  return Westring();
}

Estring InstalledShareFile(const Estring& programPath, const char* relative) {
  const Estring dir = programPath.DirectoryPart();
  const Estring candidates[] = {dir + "/share/" + relative, dir + "/../share/" + relative};
  for (const Estring& candidate : candidates)
    if (IsFile(candidate)) return RealPath(candidate);
  // The /usr/share path is returned without checking that it exists.
  return Estring("/usr/share/") + relative;
}

Estring ManualAddress(const Estring& programPath) {
  return "file://" + InstalledShareFile(programPath, "doc/varkel/manual/index.html");
}
