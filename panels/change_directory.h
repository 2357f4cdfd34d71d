// Moving a panel to another directory: change directory with its path
// checks, and going to the parent with the cursor put back on the
// directory just left.
#pragma once

#include "core/westring.h"

struct Panel;

// The longest directory path a panel takes, in characters.
constexpr int kMaxPanelPath = 1024;

// Makes path (relative to the panel's directory, or absolute) the panel's
// directory after normalising it (panels/path_parts.h). The components
// beyond those the new path shares with the present one are checked one
// by one with the scanner; false, with the panel unchanged, when one is
// not an enterable directory or the path is longer than kMaxPanelPath.
// On a change the directory left goes to the directory history and its
// position to the panel's CPosStack, and the cursor starts at the top.
// The caller re-reads the panel.
bool ChangeDirectory(Panel& panel, const Westring& path);

// ".." entered or Ctrl+PgUp: nothing in the root (false). Otherwise the
// last component is removed, the panel re-read, the position remembered
// for the parent restored, and the cursor put on the directory just left
// (see PutCursorOnLeftDirectory). rows is the number of entries a page
// shows. Records the directory left like ChangeDirectory.
bool GoToParent(Panel& panel, int rows);
// The same without recording anything: the move away from a directory
// that cannot be read.
bool GoToParentAfterError(Panel& panel, int rows);

// The cursor rule of going to the parent, on a freshly read list: a cursor
// beyond the list goes to the top; unless it is on leftName (compared with
// case) already, leftName is looked up: not found puts the cursor on the
// first entry, found at index k puts it on row k of the first page when k
// is below rows, otherwise on the last row with the first shown entry
// k - rows + 1. rows below 1 count as 1.
void PutCursorOnLeftDirectory(Panel& panel, const wchar_t* leftName, int rows);

// Index of the entry named exactly name, or -1.
int FindEntryExact(const Panel& panel, const wchar_t* name);
