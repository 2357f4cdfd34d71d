#pragma once
// The temporary files and directories of commands: made, kept until the
// program ends, removed; and the members of an archive that a command's
// placeholders name, extracted into a temporary directory of their own.

#include <functional>

#include "core/time.h"
#include "core/westring.h"

struct Panel;
struct entry;

// A new directory under the temporary directory (mode 0700); empty when
// it could not be made.
Westring MakeTemporaryDirectory();
// Removes path and everything below it without asking; symbolic links are
// removed, never followed.
void RemoveTree(const Westring& path);

// Temporary files and directories that a command started in the
// background may still be using: kept until the program ends.
void KeepUntilExit(const Westring& path);
// At exit: removes everything kept.
void RemoveKeptTemporaries();

// One member of the archive a panel shows, extracted so that a program can
// open it (archive/member_extract_command.h extracts it and writes a
// changed copy back).
struct TExtractedMember {
  Westring archive;    // the archive file
  int format = -1;     // its ArchiveFormat
  Westring inner;      // the member's directory inside the archive; "" at the top
  Westring name;       // the member's name there
  bool dotSlash = false;
  Westring directory;  // the temporary directory extracted into
  Westring file;       // the extracted copy: directory/inner/name
  Timestamp mtime{0, 0};  // of the copy, when extracted (or last written back)
};

// Extracts member (an entry of panel, which shows an archive) for a
// placeholder that names it; false after a message. The archive layer runs
// the archivers and installs it; unset, such a placeholder cancels the
// command.
extern std::function<bool(const Panel& panel, const entry& member, TExtractedMember& out)> g_extractMemberHook;
