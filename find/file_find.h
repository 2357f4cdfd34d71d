#pragma once
// File find (Alt+F7, and Alt+Shift+F7 to come back to the list): the
// dialog and its commands over the found-file list, which outlives the
// dialog: GoTo, view and edit at the match with the searched text carried
// over, copy, move and delete of the found files, sorting, the path
// clipboard and the multi-file replace.

#include <functional>

#include "console/input.h"
#include "core/westring.h"

class IPanelPair;
struct Panel;
struct entry;

constexpr KeyCode kFileFindKey = 0x1006E;        // Alt+F7
constexpr KeyCode kFileFindResumeKey = 0x3006E;  // Alt+Shift+F7

struct TFindHooks {
  // Runs the viewer (edit false) or editor association for a found file
  // (record describes it, path is its full path); false when no pattern
  // matched. The application sets it; unset, F3 and F4 go to the internal
  // viewer and editor.
  std::function<bool(bool edit, const entry& record, const Westring& path)> runAssociation;
};
extern TFindHooks g_findHooks;

// Runs the dialog. start is the directory a search begins in unless Start
// at Root is on; copies and moves go to destination. resume puts the focus
// on the list. Returns the full path GoTo chose, or an empty text.
Westring FileFind(const Westring& start, Panel& destination, bool resume);

// Alt+F7 and Alt+Shift+F7 of the main loop; false for other keys. GoTo
// takes the active panel to the chosen file; otherwise both panels are
// re-read, since files may have been copied, moved, deleted or rewritten.
bool HandleFindCommand(IPanelPair& panels, KeyCode key, const MouseEvent& mouse);
