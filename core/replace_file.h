#pragma once
// Replacing a file without ever losing what it held: the new contents go to
// a temporary file beside it, and only a temporary file that was written,
// synced and closed without error takes the file's place, in one rename.
// On any failure the temporary file is removed and the file stays as it was.
//
// - A symbolic link stays a link: the file it leads to is replaced.
// - The new file gets the old one's mode and, where the system allows, its
//   owner and group; a new file gets the given mode less the umask.
// - New contents complete in memory (ReplaceFileWithBytes) are written in
//   place where a temporary file would do harm or cannot be made: see
//   there.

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
  bool inPlace = false;          // the file was (to be) rewritten in place
  bool damaged = false;          // in place, the failure came after writing began
  int64_t modificationTime = 0;  // of the file written, in nanoseconds
};

// write(temporaryPath) fills the temporary file and returns 0 or an errno.
ReplaceFileOutcome ReplaceFileWith(const Westring& path, const std::function<int(const Westring&)>& write,
                                   const ReplaceFileOptions& options = ReplaceFileOptions());

// The new contents complete in memory. They go through a temporary file
// as above, except where that would do harm or cannot be done; there the
// file is rewritten in place (outcome.inPlace):
// - the file has other hard links, which a rename would part from it;
// - its directory takes no new file from this user.
// In place, the room the contents need is reserved first, so that a full
// disk fails before the first byte is overwritten (beforeReplace is asked
// before that too); a failure after writing began leaves the file part
// new, part old (outcome.damaged).
ReplaceFileOutcome ReplaceFileWithBytes(const Westring& path, const char* data, size_t size,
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
