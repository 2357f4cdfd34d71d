/*
 * Answers which mounted file system holds a path by scanning a mount table in the
 * /proc/self/mounts format line by line. FindMount resolves the path, decodes each line's mount
 * point and keeps the longest one that covers the path, returning it with its type. The table's
 * path lives in one function-local static, so SetMountTablePath changes what every later FindMount
 * reads. IsCaseFilteredFileSystem stands apart: a word-list test on a type name.
 */
#include "panels/mount_info.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utf8.h"

namespace {

Estring& MountTablePath() {
  static Estring path("/proc/self/mounts");
  return path;
}

// The table escapes blanks, tabs, newlines and backslashes as three octal
// digits ("\040"); undone in place.
void Unescape(char* field) {
  char* out = field;
  for (const char* in = field; *in;) {
    // Only a backslash followed by three octal digits, the first 0-3 so the value fits a byte, is
    // decoded; e.g. "a\040b" becomes "a b". Anything else, a lone backslash included, is copied
    // unchanged.
    if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0' &&
        in[3] <= '7') {
      *out++ = char((in[1] - '0') << 6 | (in[2] - '0') << 3 | (in[3] - '0'));
      in += 4;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

// Whether mountPoint covers path: equal, the root, or a leading run of
// whole components.
bool Covers(const char* mountPoint, const Estring& path) {
  const size_t n = std::strlen(mountPoint);
  // The root covers every absolute path.
  if (n == 1 && mountPoint[0] == '/') return path.Length() > 0 && path[0] == '/';
  if (std::strncmp(mountPoint, path.c_str(), n) != 0) return false;
  // The prefix must end at a component boundary: "/mnt" covers "/mnt" and "/mnt/a" but not
  // "/mntx".
  return size_t(path.Length()) == n || path.c_str()[n] == '/';
}

}  // namespace

void SetMountTablePath(const Estring& path) {
  MountTablePath() = path.IsEmpty() ? Estring("/proc/self/mounts") : path;
}

bool FindMount(const Westring& path, TMountInfo& info) {
  info.mountPoint.Clear();
  info.fileSystemType.Clear();
  Estring target = ToUtf8(path);
  // A directory reached through a symbolic link lives where the link points.
  if (char* resolved = realpath(target.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  FILE* table = std::fopen(MountTablePath().c_str(), "re");
  if (!table) return false;
  Estring bestPoint, bestType;
  int bestLength = -1;
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, table) > 0) {
    // device mount-point type options dump pass
    char* save = nullptr;
    char* device = strtok_r(line, " \t\n", &save);
    char* point = device ? strtok_r(nullptr, " \t\n", &save) : nullptr;
    char* type = point ? strtok_r(nullptr, " \t\n", &save) : nullptr;
    // Lines with fewer than three fields are skipped.
    if (!type) continue;
    Unescape(point);
    if (!Covers(point, target)) continue;
    const int length = int(std::strlen(point));
    // The >= lets a later line with the same mount point replace the earlier one.
    if (length >= bestLength) {
      bestLength = length;
      bestPoint = point;
      bestType = type;
    }
  }
  std::free(line);
  std::fclose(table);
  if (bestLength < 0) return false;
  info.mountPoint = FromUtf8(bestPoint);
  info.fileSystemType = FromUtf8(bestType);
  return true;
}

bool IsCaseFilteredFileSystem(const Westring& fileSystemType, const Westring& caseFilter) {
  const wchar_t* text = caseFilter.c_str();
  const int length = caseFilter.Length();
  for (int i = 0; i < length;) {
    while (i < length && (text[i] == L' ' || text[i] == L'\t' || text[i] == L',' || text[i] == L';')) ++i;
    int end = i;
    while (end < length && !(text[end] == L' ' || text[end] == L'\t' || text[end] == L',' || text[end] == L';'))
      ++end;
    // Each word is searched for inside the type without case, e.g. the setting "fat, ntfs" filters
    // "vfat" and "ntfs3".
    if (end > i && fileSystemType.FindNoCase(Westring(text + i, end - i)) >= 0) return true;
    i = end;
  }
  return false;
}
