#pragma once
// The directories from the top of a tree walk down to the one being worked
// in (internal to fileops/). Every call names its entry relative to the
// deepest one, so an entry deep in a tree costs what one at the top costs:
// nothing is looked up from "/" again, and no path passes PATH_MAX, so the
// depth of a tree is bounded by nothing but its file system.
//
// Depth 0 is the caller's level: entries there are named by the paths the
// caller gave (relative to the working directory, AT_FDCWD).
//
// Only the deepest few descriptors stay open, since a tree may be deeper
// than a process may hold descriptors. One closed on the way down is opened
// again through ".." on the way up and must be the same directory (device
// and inode); where it is not (a link led down there), it is found again by
// name from the nearest directory still open.
//
// The path shown to the user is a string that grows and shrinks with the
// walk; nothing is asked of the kernel to build it.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/westring.h"
#include "fileops/path_util.h"

namespace fileops {

class DirectoryStack {
 public:
  DirectoryStack() = default;
  ~DirectoryStack();
  DirectoryStack(const DirectoryStack&) = delete;
  DirectoryStack& operator=(const DirectoryStack&) = delete;

  // Enters the directory name of the deepest level (at depth 0: a path),
  // opened with flags: O_RDONLY to read it, O_PATH to make entries in it,
  // with O_NOFOLLOW where a link must not lead there. 0 or an errno value.
  int Push(const std::string& name, int flags);
  void Pop();

  size_t Depth() const noexcept { return levels_.size(); }
  // The deepest directory: AT_FDCWD at depth 0; -1 when it could not be
  // found again on the way up (it was moved away meanwhile).
  int Fd() const noexcept { return levels_.empty() ? AT_FDCWD : levels_.back().fd; }
  // The deepest directory's status when it was entered (depth 1 and more).
  const struct stat& Stat() const noexcept { return levels_.back().st; }

  // The path of an entry of the deepest directory as the user sees it.
  std::string PathOf(const std::string& name) const;
  // The same shortened to width characters, built from the ends only.
  Westring ShownPathOf(const std::string& name, int width) const;
  // Where the deepest directory's own files are named relative to Fd():
  // "" in a walk, the directory part of name at depth 0.
  std::string DirectoryOf(const std::string& name) const;
  // Another entry of the directory that holds name, relative to Fd().
  std::string SiblingOf(const std::string& name, const std::string& other) const;

 private:
  struct Level {
    int fd;     // -1 while closed
    int flags;  // as opened, to open it again
    struct stat st;
    std::string name;   // in the level above
    size_t pathLength;  // of path_ before this level was entered
  };
  void Reopen(size_t index, int childFd);

  std::vector<Level> levels_;
  std::string path_;  // of the deepest directory, as shown
};

// An entry of the deepest directory of a stack (at depth 0: a path the
// caller gave). Cheap to make: the directory is found when it is used.
struct Place {
  DirectoryStack* stack;
  std::string name;

  int Dir() const noexcept { return stack->Fd(); }
  const char* Name() const noexcept { return name.c_str(); }
  // The name its directory's descript.ion knows it by.
  std::string Base() const { return stack->Depth() == 0 ? BaseName(name) : name; }
  // Where the directory that holds it keeps its own files, relative to Dir().
  std::string Directory() const { return stack->DirectoryOf(name); }
  std::string Path() const { return stack->PathOf(name); }
  Westring Shown() const { return ToDisplay(Path()); }
  Westring Shown(int width) const { return stack->ShownPathOf(name, width); }
};

// An entry of a directory as its listing tells (not "." or "..").
struct DirectoryEntry {
  std::string name;
  unsigned char type;  // DT_DIR, DT_REG, DT_LNK...; DT_UNKNOWN resolved with fstatat
};
// Lists the directory open as fd (its read position must be at the start).
// 0 or an errno value.
int ReadDirectory(int fd, std::vector<DirectoryEntry>& entries);

}  // namespace fileops
