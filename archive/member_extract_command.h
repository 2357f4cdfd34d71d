#pragma once
// One member of the archive a panel shows, extracted into a temporary
// directory of its own so that a program (the viewer, the editor, a
// command of the user menu or an association) can open it, and written
// back into the archive when it was changed there.
//
// For the viewer and editor (F3/F4 inside an archive):
//   TExtractedMember member;
//   if (ExtractArchiveMember(panel, *panel.Current(), member)) {
//     ...view or edit member.file...
//     UpdateArchiveMember(member);   // only after editing
//     RemoveExtractedMember(member);
//   }

#include "core/time.h"
#include "core/westring.h"

struct Panel;
struct entry;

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

// Extracts member (an entry of panel, which shows an archive) with the
// format's Extract template. False, after a message, when the format
// cannot extract, the name could lead out of the temporary directory,
// no temporary directory can be made, or the archiver fails ("An error
// occurred extracting from" and the archive's name).
bool ExtractArchiveMember(const Panel& panel, const entry& member, TExtractedMember& out);

// Writes the copy back when its modification time changed since it was
// extracted: CompressUpdate (or Compress) of the format for that one file.
// 0 when unchanged or written back; otherwise the problem was shown
// ("Error reading file time stamp", "An error occurred updating to" and
// the archive's name) and the result is nonzero.
int UpdateArchiveMember(TExtractedMember& member);

// Removes the temporary directory with the copy.
void RemoveExtractedMember(const TExtractedMember& member);

// Temporary files and directories that a command started in the
// background may still be using: kept until the program ends.
void KeepUntilExit(const Westring& path);
// At exit: removes everything kept.
void RemoveKeptTemporaries();
