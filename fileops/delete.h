#pragma once
// Deleting files and directory trees, with the read-only policy, the tree
// question and the "Deleting the file" window. The panel's Delete command
// and the move (which deletes its sources) call these with paths; a tree
// is walked relative to its open directories, so that any depth goes.
//
// A deleted entry's line leaves its directory's descript.ion. Inside a
// tree each description file is written once, when the walk leaves its
// directory (or is stopped there); files deleted one of many are written
// off at the finish call.
//
// Results: 1 deleted, 0 skipped (or left because something inside was
// skipped), -1 stop the whole command.

#include <dirent.h>

#include <functional>
#include <string>

#include "core/westring.h"

class CopyProgress;

enum DeleteFileMode : int {
  kDeleteSingle = 0,       // one file on its own: the window closes afterwards
  kDeleteOneOfMany = 1,    // the window stays for the next file; descriptions are written at the finish
  kDeleteFinish = 2,       // closes the window and writes the descriptions; no path
  kDeleteQuiet = 3,        // no window is made
  kDeletePartialCopy = 4,  // quiet, and read-only files go without asking
};

enum ReadOnlyPolicy : int {
  kReadOnlyAsk = 0,
  kReadOnlyAll = 1,   // delete read-only entries without asking
  kReadOnlyNone = 2,  // never delete them
};

// The answers that hold for the rest of one delete command.
struct DeleteCommandState {
  int readOnlyPolicy = kReadOnlyAsk;
  bool deleteAllTrees = false;  // "All" to the tree question
  int treeDepth = 0;            // nested tree deletions; only depth 0 asks
};

extern DeleteCommandState g_deleteCommand;

// At the start of every delete command.
void ResetDeleteCommand();

// Which files (by name) a tree deletion deletes; empty: all.
using EntryFilter = std::function<bool(const Westring& name)>;

// A file, link or special file. Read-only means not writable by the user
// while its directory is: unlinking would succeed anyway on Linux, so the
// Delete command asks about such files before it unlinks them (modes 0 and
// 1), as rm does; quiet modes ask only when unlinking fails.
int DeleteFile(const Westring& path, int mode, CopyProgress* progress = nullptr);

// A directory; a non-empty one is deleted as a tree after the tree question
// (Confirmations bit 2 off, depth 0, DeleteAllTrees clear): the typed "YES"
// while bit 4 is clear, the OK, Cancel and All buttons when it is set. A
// directory holding only an empty descript.ion counts as empty.
int DeleteDirectory(const Westring& path, const EntryFilter& filter = EntryFilter(), CopyProgress* progress = nullptr);

namespace fileops {

class DescriptionFile;
struct Place;

int DeleteFile(const std::string& path, int mode, CopyProgress* progress);
// The same for an entry of a walk. Its description line goes from
// descriptions (its directory's file, written when the caller flushes it).
// type: what the directory listing said it is (DT_UNKNOWN: not known).
int DeleteFileAt(const Place& place, int mode, CopyProgress* progress, DescriptionFile* descriptions,
                 unsigned char type = DT_UNKNOWN);
// Removes a source directory that a move has emptied (a leftover
// descript.ion goes with it): 0 when it went. A directory that still holds
// something (an entry the user skipped) stays without a question:
// kResultFailedReported. Other failures get ReportFileError with Retry.
int RemoveMovedDirectory(const Place& place, CopyProgress* progress, DescriptionFile* descriptions);
// Best effort, no questions: for the engine's own partial copies.
void RemoveTreeSilently(const Place& place);
// Tells the tree cache that the directory at path is gone.
void TellTreeCacheRemoved(const std::string& path);

}  // namespace fileops
