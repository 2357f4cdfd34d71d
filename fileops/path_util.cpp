#include "fileops/path_util.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/utf8.h"

namespace fileops {

std::string ToBytes(const Westring& path) {
  const Estring bytes = ToUtf8(path);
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
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDescriptionName(const std::string& name) { return strcasecmp(name.c_str(), "descript.ion") == 0; }

bool NormalisePath(const std::string& path, std::string& out) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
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
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  out.clear();
  for (const std::string& part : parts) out += '/' + part;
  if (out.empty()) out = "/";
  return true;
}

std::string ResolvedPath(const std::string& path) {
  std::string normal;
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
    if (head == "/") return normal;
    const std::string base = BaseName(head);
    tail = tail.empty() ? base : JoinPath(base, tail);
    head = DirName(head);
  }
}

bool IsInsideOrAt(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  if (path.compare(0, directory.size(), directory) != 0) return false;
  return path.size() == directory.size() || path[directory.size()] == '/';
}

namespace {

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    static unsigned counter = 0;
    const unsigned seed = unsigned(getpid()) * 2654435761u + ++counter * 40503u;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = (unsigned char)(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

int CreateTemporaryFile(const std::string& directory, std::string* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = JoinPath(directory, ".vkl-" + RandomSuffix());
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *path = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

int WithTemporaryName(const std::string& directory, std::string* path, int (*create)(const std::string&, void*),
                      void* context) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = JoinPath(directory, ".vkl-" + RandomSuffix());
    const int error = create(name, context);
    if (error == 0) {
      *path = std::move(name);
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int RenameNoReplace(const std::string& oldPath, const std::string& newPath) {
  if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) {
    // On a file system that ignores case, "a" exists as "A": a change of
    // case is no replacement. (Only case: two hard links of one file must
    // not count, since rename between them does nothing.)
    struct stat a, b;
    if (oldPath != newPath && strcasecmp(oldPath.c_str(), newPath.c_str()) == 0 && lstat(oldPath.c_str(), &a) == 0 &&
        lstat(newPath.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
      return rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : errno;
    return EEXIST;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: test first (the race is theirs).
  struct stat st;
  if (lstat(newPath.c_str(), &st) == 0) return EEXIST;
  return rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : errno;
}

}  // namespace fileops
