/*
 * Gives the file operations their byte-string path tools: conversion to and from display text,
 * joining and splitting, and lexical normalisation and resolution through realpath. It also covers
 * containment by whole components, temporary names with random suffixes, a rename that refuses to
 * replace, and a width-bound display built from a path's two ends.
 */
#include "fileops/path_util.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "ui/message_box.h"

namespace fileops {

std::string ToBytes(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  // Copied by length rather than up to a NUL.
  return std::string(bytes.c_str(), size_t(bytes.Length()));
}

Westring ToDisplay(const std::string& path) {
  // Byte-preserving, so that a name turned back into bytes finds its file.
  return PathFromBytes(path.data(), int(path.size()));
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + '/' + name;
}

std::string BaseName(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return path.substr(0, end);
  return path.substr(slash + 1, end - slash - 1);
}

std::string DirName(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  // "a" gives ".", "/a" gives "/", and "a/b/" gives "a".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDescriptionName(const std::string& name) { return strcasecmp(name.c_str(), "descript.ion") == 0; }

bool NormalisePath(const std::string& path, std::string& out) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    // A working directory that getcwd cannot report makes the path invalid.
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = JoinPath(cwd, full);
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    const std::string part = full.substr(i, j - i);
    if (part == "..") {
      // ".." on an empty list would climb above "/", so "/a/../.." fails.
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  out.clear();
  // For example, "/a/./b//../c" ends as the parts a and c and gives "/a/c"; no parts at all gives
  // "/".
  for (const std::string& part : parts) out += '/' + part;
  if (out.empty()) out = "/";
  return true;
}

std::string ResolvedPath(const std::string& path) {
  std::string normal;
  // A path that cannot be normalised comes back unchanged.
  if (!NormalisePath(path, normal)) return path;
  // Resolve the longest prefix that exists and keep the rest as it is.
  std::string head = normal, tail;
  while (true) {
    char resolved[PATH_MAX];
    if (realpath(head.c_str(), resolved)) {
      std::string result = resolved;
      if (!tail.empty()) result = JoinPath(result, tail);
      return result;
    }
    // If even "/" fails, the normalised path is returned.
    if (head == "/") return normal;
    const std::string base = BaseName(head);
    // Components move from head to tail until realpath succeeds: for "/home/u/new/x" with only
    // "/home/u" existing, tail becomes "new/x" and is joined to the resolved "/home/u".
    tail = tail.empty() ? base : JoinPath(base, tail);
    head = DirName(head);
  }
}

bool IsInsideOrAt(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  if (path.compare(0, directory.size(), directory) != 0) return false;
  // The character after the prefix must be "/" or the end: "/usr/bin" lies in "/usr", and "/usrx"
  // does not.
  return path.size() == directory.size() || path[directory.size()] == '/';
}

namespace {

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  // GRND_NONBLOCK makes getrandom fail rather than wait; a short or failed read falls back to
  // bytes from the process id and a call counter, so successive fallback calls still differ.
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    static unsigned counter = 0;
    const unsigned seed = unsigned(getpid()) * 2654435761u + ++counter * 40503u;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = (unsigned char)(seed >> (i * 5));
  }
  std::string suffix;
  // sizeof kLetters counts the terminating NUL, hence the - 1.
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

int CreateTemporaryFile(int dir, const std::string& directory, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = JoinPath(directory, ".vkl-" + RandomSuffix());
    // O_EXCL makes an existing name fail with EEXIST instead of being opened.
    const int fd = openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *name = std::move(candidate);
      return fd;
    }
    // Only a name collision tries again; any other error returns at once, negated, and 100
    // collisions give -EEXIST.
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

int WithTemporaryName(int dir, const std::string& directory, std::string* name,
                      int (*create)(int dir, const std::string& name, void* context), void* context) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = JoinPath(directory, ".vkl-" + RandomSuffix());
    const int error = create(dir, candidate, context);
    if (error == 0) {
      *name = std::move(candidate);
      return 0;
    }
    // Unlike CreateTemporaryFile, this returns a positive errno.
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int RenameNoReplace(int oldDir, const std::string& oldName, int newDir, const std::string& newName) {
  if (renameat2(oldDir, oldName.c_str(), newDir, newName.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) {
    // On a file system that ignores case, "a" exists as "A": a change of
    // case is no replacement. (Only case: two hard links of one file must
    // not count, since rename between them does nothing.)
    struct stat a, b;
    if (oldName != newName && strcasecmp(oldName.c_str(), newName.c_str()) == 0 &&
        fstatat(oldDir, oldName.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstatat(newDir, newName.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
      return renameat(oldDir, oldName.c_str(), newDir, newName.c_str()) == 0 ? 0 : errno;
    return EEXIST;
  }
  // Other errors are returned as they are; EINVAL or ENOSYS mean the flag itself was refused.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: test first (the race is theirs).
  struct stat st;
  if (fstatat(newDir, newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(oldDir, oldName.c_str(), newDir, newName.c_str()) == 0 ? 0 : errno;
}

namespace {

// Bytes [from, from + count) of the concatenation of parts.
std::string Slice(std::initializer_list<std::string_view> parts, size_t from, size_t count) {
  std::string out;
  for (std::string_view part : parts) {
    if (out.size() >= count) break;
    // Whole parts before from are skipped: parts "ab", "/" and "cd" with from 2 and count 2 give
    // "/c".
    if (from >= part.size()) {
      from -= part.size();
      continue;
    }
    const std::string_view piece = part.substr(from, count - out.size());
    out.append(piece.data(), piece.size());
    from = 0;
  }
  return out;
}

}  // namespace

Westring ShortenedDisplay(const std::string& directory, const std::string& name, int width) {
  // A slash goes only between a non-empty directory that lacks one and the name, as JoinPath does.
  const std::string_view slash = !directory.empty() && directory.back() != '/' ? "/" : "";
  const size_t total = directory.size() + slash.size() + name.size();
  // A character takes at most four bytes: a path of more than four bytes a
  // character is longer than width for sure, and only its ends are shown.
  if (width < 4) {
    // Below 4 there is no room for "...", and a negative width shows nothing.
    const int room = width > 0 ? width : 0;
    return ToDisplay(Slice({directory, slash, name}, 0, size_t(room) * 4 + 4)).Left(room);
  }
  // A path short enough in bytes is decoded whole and left to ShortenMiddle.
  if (total <= size_t(width) * 4 + 8) return ShortenMiddle(ToDisplay(Slice({directory, slash, name}, 0, total)), width);
  // For example, width 20 gives 8 characters on the left and 9 on the right of "...", taken from
  // 36 and 40 bytes.
  const int left = (width - 3) / 2, right = width - 3 - left;
  // A few bytes more at each end make up for a character cut in two there.
  const size_t leftBytes = size_t(left) * 4 + 4, rightBytes = size_t(right) * 4 + 4;
  return ToDisplay(Slice({directory, slash, name}, 0, leftBytes)).Left(left) + L"..." +
         ToDisplay(Slice({directory, slash, name}, total - rightBytes, rightBytes)).Right(right);
}

}  // namespace fileops
