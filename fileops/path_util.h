#pragma once
// Byte-string path helpers of the file operations (internal to fileops/).
// The engine works on the bytes of names as the file system holds them, so
// that names which are not valid UTF-8 survive a copy unchanged; Westring
// is used only at the public interface and for display.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "core/westring.h"

namespace fileops {

std::string ToBytes(const Westring& path);
Westring ToDisplay(const std::string& path);

// "/" + name gives "/name"; an empty directory gives the name.
std::string JoinPath(const std::string& directory, const std::string& name);
// The part after the last '/' (a trailing '/' is ignored).
std::string BaseName(const std::string& path);
// The part before the last '/': "/" for "/a", "." for a bare name.
std::string DirName(const std::string& path);

// Blocks, characters, FIFOs and sockets: written in place, never replaced.
inline bool IsSpecialMode(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }
// descript.ion in any case.
bool IsDescriptionName(const std::string& name);

// Absolute (relative paths are taken from the working directory), with
// empty and "." components removed and ".." going up one level. False when
// it would go above "/".
bool NormalisePath(const std::string& path, std::string& out);
// The same with every symbolic link of the part that exists resolved.
std::string ResolvedPath(const std::string& path);
// Whether path lies inside or at directory (both normalised, by whole
// components).
bool IsInsideOrAt(const std::string& path, const std::string& directory);

// The displayed form of JoinPath(directory, name) shortened to width
// characters as ShortenMiddle does, made from the two ends of the path
// only, so that showing an entry deep in a tree costs the same as showing
// one near its top.
Westring ShortenedDisplay(const std::string& directory, const std::string& name, int width);

// Temporary entries are named ".vkl-" and six random characters, in
// directory (a path relative to dir; empty: dir itself); *name receives the
// new entry's name relative to dir.

// Makes a file that did not exist, opened for writing with O_EXCL and mode
// 0600. Returns the descriptor or -errno.
int CreateTemporaryFile(int dir, const std::string& directory, std::string* name);
// A fresh temporary name, for a link or an entry moved aside: create(dir,
// name, context) returns 0 or an errno, and EEXIST makes it try another.
int WithTemporaryName(int dir, const std::string& directory, std::string* name,
                      int (*create)(int dir, const std::string& name, void* context), void* context);

// rename that never replaces: EEXIST when the new name exists.
int RenameNoReplace(int oldDir, const std::string& oldName, int newDir, const std::string& newName);
inline int RenameNoReplace(const std::string& oldPath, const std::string& newPath) {
  return RenameNoReplace(AT_FDCWD, oldPath, AT_FDCWD, newPath);
}

}  // namespace fileops
