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

#include "core/westring.h"
#include "shell/temporaries.h"

struct Panel;
struct entry;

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
