#pragma once
// Replacing a file without ever losing what it held: the new contents go to
// a temporary file beside it, and only a temporary file that was written,
// synced and closed without error takes the file's place.
//
// - A symbolic link stays a link: the file it leads to is replaced.
// - The new file gets the old one's mode and, where the system allows, its
//   owner and group; a new file gets 0666 less the umask.
// - A file with more than one hard link keeps its links: the finished
//   temporary file is copied over it in place. Should that copy fail, the
//   temporary file stays with the whole text and its name is reported.

#include <cstdint>
#include <functional>

#include "core/westring.h"

namespace VKEditor {

// Faults that tests switch on to reach the failure paths on a healthy
// machine. Every field is inert by default and nothing in the program sets
// them.
struct TSaveFaults {
  // The writer's lines fail with writeError after this many lines; -1:
  // never.
  int failWriteAfterLines = -1;
  int writeError = 28;  // ENOSPC
  // The final rename fails with this errno; 0: never.
  int renameError = 0;
};
extern TSaveFaults g_saveFaults;

struct TSaveOutcome {
  int error = 0;              // 0, or the errno of the failed step
  Westring failedPath;        // the file the failed step worked on
  bool declined = false;      // the check before the replacement said no
  Westring keptTemporary;     // non-empty: the whole text is in this file
  int64_t modificationTime = 0;  // of the file written, in nanoseconds
};

// The file a name stands for: a symbolic link (or a chain of them) leads to
// its final target, also when that target does not exist yet; a name that
// is no link is itself. Relative link targets are taken from the link's
// directory.
Westring ResolveSaveTarget(const Westring& path);

// write(temporaryPath) fills the temporary file and returns 0 or an errno.
// beforeReplace, when set, is asked once the temporary file is complete;
// false leaves the original untouched (declined).
TSaveOutcome ReplaceFileSafely(const Westring& path, const std::function<int(const Westring&)>& write,
                               const std::function<bool()>& beforeReplace = nullptr);

// The modification time of a file in nanoseconds (following links); 0 when
// it cannot be read.
int64_t FileModificationTime(const Westring& path);

}  // namespace VKEditor
