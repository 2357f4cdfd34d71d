/*
 * Creates private temporary directories, removes whole trees, and keeps a list of paths to remove
 * at exit. MakeTemporaryDirectory draws names from TemporaryName. KeepUntilExit records paths in a
 * function-local static list, and RemoveKeptTemporaries deletes each of them with RemoveTree and
 * then empties the list. g_extractMemberHook is a callback that callers can set.
 */
#include "shell/temporaries.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "shell/program_lookup.h"

std::function<bool(const Panel& panel, const entry& member, TExtractedMember& out)> g_extractMemberHook;

namespace {

std::vector<Westring>& Kept() {
  static std::vector<Westring> kept;
  return kept;
}

}  // namespace

Westring MakeTemporaryDirectory() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Westring name = TemporaryName();
    // Mode 0700 limits access to the owner; a name taken since TemporaryName checked it fails with
    // EEXIST, and another name is tried, up to 100 times.
    if (mkdir(ToUtf8(name).c_str(), 0700) == 0) return name;
    if (errno != EEXIST) return Westring();
  }
  return Westring();
}

namespace {

void RemoveAt(int parent, const char* name) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW makes a link itself the thing removed, never what it points to.
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // Archives may hold read-only directories.
    fchmodat(parent, name, 0700, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      if (DIR* dir = fdopendir(fd)) {
        // Names are collected first, so deleting does not disturb the readdir pass.
        std::vector<std::string> names;
        while (const dirent* d = readdir(dir)) {
          const std::string child = d->d_name;
          if (child != "." && child != "..") names.push_back(child);
        }
        for (const std::string& child : names) RemoveAt(dirfd(dir), child.c_str());
        closedir(dir);
      } else {
        close(fd);
      }
    }
    unlinkat(parent, name, AT_REMOVEDIR);
    return;
  }
  unlinkat(parent, name, 0);
}

}  // namespace

void RemoveTree(const Westring& path) {
  if (path.IsEmpty()) return;
  RemoveAt(AT_FDCWD, ToUtf8(path).c_str());
}

void KeepUntilExit(const Westring& path) {
  if (!path.IsEmpty()) Kept().push_back(path);
}

void RemoveKeptTemporaries() {
  for (const Westring& path : Kept()) RemoveTree(path);
  Kept().clear();
}
