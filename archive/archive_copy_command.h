#pragma once
// Copy and Move (F5, F6) when a panel shows an archive: the entries of a
// plain panel are compressed into the archive the other panel shows, and
// the members of an archive panel are extracted into a directory.
//
// Nothing is lost on the way. Sources moved into an archive are deleted
// only after the archiver ended with status 0 and a fresh listing of the
// archive holds each of them (a directory with everything below it);
// members moved out of an archive are deleted from it only after their
// extracted copies arrived at the destination.

#include "core/westring.h"
#include "fileops/panel_command.h"

struct Panel;

// "Compress" or "Extract", " and Move" for a move, then for one entry
// "\"name\" to" (the name cut to 50 columns), for several "3 files to".
Westring ArchiveCopyPrompt(bool extract, bool move, int count, const Westring& name);

// The destination question: the prompt over a field that starts with
// destination; F10-Tree fills the field from the directory tree chooser
// of the copy dialog. False when cancelled.
bool AskArchiveDestination(const Westring& prompt, Westring& destination);

// source shows an archive: extract. Otherwise destination shows one:
// compress into it. givenDestination (may be null) answers the question
// instead of the user. The caller re-reads both panels.
PanelCommandResult ArchiveCopy(Panel& source, Panel& destination, bool move,
                               const Westring* givenDestination = nullptr);
