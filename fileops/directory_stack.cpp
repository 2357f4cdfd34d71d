/*
 * Keeps the open directories of a tree walk as a stack of levels, each named relative to the one
 * above, along with the displayed path of the deepest. Push opens a level, records its status and
 * path length, and closes the descriptor kKeptOpen levels higher. Pop cuts the path back and
 * reopens a closed parent through Reopen before closing the deepest descriptor. The path helpers
 * answer differently at depth 0, where names are the caller's own paths, and ReadDirectory lists
 * any open directory on its own.
 */
#include "fileops/directory_stack.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include "fileops/path_util.h"

namespace fileops {

namespace {

// Descriptors held open per stack; the rest are opened again on the way up.
constexpr size_t kKeptOpen = 32;

// Device and inode numbers together identify a directory, whatever path reached it.
bool SameDirectory(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// O_DIRECTORY makes a non-directory fail with ENOTDIR instead of opening it; O_CLOEXEC keeps the
// descriptor out of executed programs.
int OpenDirectory(int at, const char* name, int flags) { return openat(at, name, flags | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

DirectoryStack::~DirectoryStack() {
  // Levels closed by Push hold -1 and are skipped.
  for (const Level& level : levels_)
    if (level.fd >= 0) close(level.fd);
}

int DirectoryStack::Push(const std::string& name, int flags) {
  const int parent = Fd();
  // A level that could not be found again has fd -1, so nothing can be entered below it.
  if (parent == -1) return EBADF;
  const int fd = OpenDirectory(parent, name.c_str(), flags);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  // pathLength is the path before this name is added, so Pop can cut it back exactly.
  levels_.push_back(Level{fd, flags, st, name, path_.size()});
  if (levels_.size() == 1) {
    path_ = name;
  } else {
    // At depth 0 the first name is the path as given; later names get a '/' unless the path
    // already ends with one.
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += name;
  }
  // With 33 levels, index 0 is closed, so only the 32 deepest descriptors stay open.
  if (levels_.size() > kKeptOpen) {
    Level& far = levels_[levels_.size() - 1 - kKeptOpen];
    if (far.fd >= 0) {
      close(far.fd);
      far.fd = -1;
    }
  }
  return 0;
}

void DirectoryStack::Pop() {
  if (levels_.empty()) return;
  Level& deepest = levels_.back();
  path_.resize(deepest.pathLength);
  // The parent is reopened while the child is still open, since Reopen goes through the child's
  // ".."; a child fd of -1 sends Reopen straight to the walk by name.
  if (levels_.size() >= 2 && levels_[levels_.size() - 2].fd < 0) Reopen(levels_.size() - 2, deepest.fd);
  if (deepest.fd >= 0) close(deepest.fd);
  levels_.pop_back();
}

void DirectoryStack::Reopen(size_t index, int childFd) {
  Level& level = levels_[index];
  struct stat st;
  if (childFd >= 0) {
    // The status saved by Push decides whether ".." is the directory that was left.
    const int fd = OpenDirectory(childFd, "..", level.flags & ~O_NOFOLLOW);
    if (fd >= 0 && fstat(fd, &st) == 0 && SameDirectory(st, level.st)) {
      level.fd = fd;
      return;
    }
    if (fd >= 0) close(fd);
  }
  // A link led down here: go down again by name from the nearest
  // directory still open.
  size_t first = index;
  while (first > 0 && levels_[first - 1].fd < 0) --first;
  // Level 0's name is relative to the working directory.
  const int base = first == 0 ? AT_FDCWD : levels_[first - 1].fd;
  int at = base;
  for (size_t i = first; i <= index; ++i) {
    const int fd = OpenDirectory(at, levels_[i].name.c_str(), levels_[i].flags);
    // Each intermediate descriptor is closed once the next is open; only the one at index is kept,
    // and the levels between stay closed.
    if (at != base) close(at);
    if (fd < 0) return;
    // A missing or different directory at any step leaves level.fd at -1, which Fd() then reports.
    if (fstat(fd, &st) != 0 || !SameDirectory(st, levels_[i].st)) {
      close(fd);
      return;
    }
    at = fd;
  }
  level.fd = at;
}

std::string DirectoryStack::PathOf(const std::string& name) const {
  return levels_.empty() ? name : JoinPath(path_, name);
}

Westring DirectoryStack::ShownPathOf(const std::string& name, int width) const {
  return ShortenedDisplay(levels_.empty() ? std::string() : path_, name, width);
}

std::string DirectoryStack::DirectoryOf(const std::string& name) const {
  // For example, "src/a.txt" at depth 0 gives "src"; in a walk, names are already relative to
  // Fd().
  return levels_.empty() ? DirName(name) : std::string();
}

std::string DirectoryStack::SiblingOf(const std::string& name, const std::string& other) const {
  // At depth 0, "src/a" and "b" give "src/b", while a bare "a" gives "./b".
  return levels_.empty() ? JoinPath(DirName(name), other) : other;
}

int ReadDirectory(int fd, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  // Aligned for the dirent64 records laid out in it.
  alignas(8) char buffer[32768];
  while (true) {
    const ssize_t n = getdents64(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // On an error, entries keeps what earlier batches read.
      return errno;
    }
    if (n == 0) return 0;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      // The record length is taken before any skip, so the continue still moves on.
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        // With AT_SYMLINK_NOFOLLOW a link reports as a link, not as its target; if fstatat fails,
        // the type stays DT_UNKNOWN.
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = IFTODT(st.st_mode);
      }
      entries.push_back({name, type});
    }
  }
}

}  // namespace fileops
