#pragma once
// Replacing a file without ever losing what it held: the new contents go to
// a temporary file beside it, and only a temporary file that was written,
// synced and closed without error takes the file's place, in one rename.
// On any failure the temporary file is removed and the file stays as it was.
//
// - A symbolic link stays a link: the file it leads to is replaced.
// - The new file gets the old one's mode and, where the system allows, its
//   owner and group; a new file gets the given mode less the umask.
// - With keepHardLinks, a file with more than one hard link keeps its
//   links: the finished temporary file is copied over it in place. Should
//   that copy fail, the temporary file stays with the whole text and its
//   name is reported.

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "core/westring.h"

class StdFile;

struct ReplaceFileOptions {
  // The temporary file's path for the file a name leads to (in the same
  // directory, so that the rename stays on one file system). Unset: a new
  // unique name. A fixed name that exists already is removed first.
  std::function<Westring(const Westring& target)> temporaryFor;
  // The mode of a file that did not exist before, less the umask.
  mode_t newFileMode = 0666;
  bool keepHardLinks = false;
  // false: the file need only appear whole to its readers, not survive a
  // crash of the system, so the syncs are left out (a file rewritten many
  // times a second).
  bool durable = true;
  // Asked once the temporary file is complete; false leaves the original
  // untouched (declined).
  std::function<bool()> beforeReplace;
};

struct ReplaceFileOutcome {
  int error = 0;                 // 0, or the errno of the failed step
  Westring failedPath;           // the file the failed step worked on
  bool declined = false;         // beforeReplace said no
  Westring keptTemporary;        // non-empty: the whole text is in this file
  int64_t modificationTime = 0;  // of the file written, in nanoseconds
};

// write(temporaryPath) fills the temporary file and returns 0 or an errno.
ReplaceFileOutcome ReplaceFileWith(const Westring& path, const std::function<int(const Westring&)>& write,
                                   const ReplaceFileOptions& options = ReplaceFileOptions());

// The usual writer: write puts the contents into an open StdFile; any
// failure of that file (a write, the flush, the sync, the close) keeps the
// old file. Returns 0 or the errno.
int ReplaceFile(const Westring& path, const std::function<void(StdFile&)>& write,
                const ReplaceFileOptions& options = ReplaceFileOptions());

// The file a name stands for: a symbolic link (or a chain of them) leads to
// its final target, also when that target does not exist yet; a name that
// is no link is itself. Relative link targets are taken from the link's
// directory.
Westring ResolveLinkTarget(const Westring& path);

// The modification time of a file in nanoseconds (following links); 0 when
// it cannot be read.
int64_t FileModificationTime(const Westring& path);

// Test seam: the next replacement fails at its rename with error, once, as
// a file system would that refuses it. 0 disarms. Nothing in the program
// calls it.
void FailNextReplaceRename(int error);
