#pragma once
// Copying and moving one entry (a file, a symbolic link or a directory
// tree) with the overwrite policy, its questions and the error questions.
// The panel commands call these once per tagged entry, with paths; a tree
// is walked relative to its open directories, so that its depth is bounded
// by nothing but the file system and the cost per entry does not grow with
// it.
//
// Results follow the per-entry convention: 0 done (or skipped by the
// user), -1 stop the whole command, anything positive: this entry failed.
//
// Nothing is lost on the way. A file that replaces an existing one is
// written under a temporary name (".vkl-" and six characters) in the
// destination's directory and renamed over the old file only after it was
// written and closed without error; a file written under a new name is
// deleted when its copy fails; a move deletes a source only after its copy
// was closed without error. A special destination (a device, a FIFO, a
// socket: /dev/null) is written in place and never replaced or deleted.

#include <functional>

#include "core/westring.h"

class CopyProgress;
class DescriptionContext;

enum OverwriteMode : int {
  kOverwriteAsk = 0,
  kOverwriteAlways = 1,
  kOverwriteNever = 2,
  kOverwriteIfOlder = 3,  // only a destination older than the source
};

// CopyFlags bits.
constexpr int kCopyEvenIfOpen = 1 << 0;   // copy a source that is open for writing without asking
constexpr int kCopyDereference = 1 << 2;  // copy what a symbolic link points to, not the link

// Results besides 0, -1 and errno values.
constexpr int kResultExists = 13;                 // destination exists, overwriting not approved
constexpr int kResultNotDirectory = 17;           // destination is a non-directory where a directory is needed
constexpr int kResultDirectorySkipped = 0x10000;  // the user skipped merging into an existing directory
constexpr int kResultOpenForWriting = 0x10001;    // the source is open for writing (and the flag was clear)
constexpr int kResultFailedReported = 0x10002;    // (part of) the entry failed and the user was already told

// The answers that hold for the rest of one copy or move command.
struct CopyCommandState {
  OverwriteMode overwriteMode = kOverwriteAsk;
  bool mergeAll = false;   // "All" to "Directory already exists, merge with source?"
  int openFilePolicy = 0;  // 0 ask, 1 copy files open for writing, -1 never copy them
  // Set by the command when the source's file system is in CaseFilter:
  // names of files (not directories) copied inside a tree then pass
  // through caseFilter.
  bool caseFilterActive = false;
  std::function<Westring(const Westring& name, bool isDirectory)> caseFilter;
};

extern CopyCommandState g_copyCommand;

// At the start of every copy or move command: Ask, no answers remembered,
// the case filter off and back to CaseFilterName.
void ResetCopyCommand();

// The case filter of case-insensitive file systems: directory names in
// upper case, file names in lower case.
Westring CaseFilterName(const Westring& name, bool isDirectory);

// Copies one entry with the overwrite policy, the questions and retries.
// number and count give "(number of count)" in the progress window, which
// progress (may be null) shows; descriptions holds the source directory's
// descript.ion (may be null); flags are CopyFlags.
int CopyOneFile(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
                DescriptionContext* descriptions, int flags);

// Moves one entry: a rename that never replaces, and a copy followed by
// deleting the source between file systems (or always with
// copyInsteadOfRename). An existing destination directory is merged with
// the source; an existing file gets the overwrite question.
int MoveEntry(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
              DescriptionContext* descriptions, int flags, bool copyInsteadOfRename = false);

// The rename of moves and case changes: it never replaces an existing
// entry (EEXIST), except the same entry under another case on a file system
// that ignores case. 0 or an errno value.
int RenameEntry(const Westring& from, const Westring& to);

// The copying core for one entry, without the overwrite questions: returns
// 0, -1, a kResult* code or an errno value. move deletes each source after
// its copy.
int CopyEntry(const Westring& source, const Westring& destination, bool overwriteApproved, bool move,
              CopyProgress* progress, DescriptionContext* descriptions, int flags);
