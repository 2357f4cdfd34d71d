// Moving a panel's cursor and the page under it.
//
// The page moves only when the cursor would leave it, and then by just the
// amount needed. (A setting that keeps the cursor in the middle of the page
// would change that rule; the settings have no such option, so the page
// never moves otherwise.) A move of the page by one line in a one-column
// style shifts the entry rows with the console's scroll and draws only the
// line that came in, the old and new cursor lines and the status line;
// other page moves redraw the panel.
#pragma once

#include "console/key_codes.h"

struct Panel;

struct TCursorPlace {
  int top;  // the first shown index
  int row;  // the cursor is on entry top + row
};

// Where the page and the cursor go when the cursor is put on index (clamped
// to the list) of a list of count entries, the page starting at top and
// holding pageSize entries.
TCursorPlace PlaceCursor(int top, int index, int count, int pageSize) noexcept;

// Puts the cursor on index and draws the change, with the cursor bar (only
// the active panel moves its cursor). The quick-search text stays, so that
// the quick search itself can use it.
void SetPanelCursor(Panel& panel, int index);
// Moves the cursor by delta entries, clamped to the first and last entry,
// and clears the quick-search text.
void MovePanelCursor(Panel& panel, int delta);

// The delta of Up, Down, PgUp, PgDn (a page less one entry, so that the
// first press goes to the edge of the page and the line under the cursor
// stays in view), Home and End; of Left and Right (one column of entries)
// in the multi-column styles. False for any other key, and for Left and
// Right in the one-column styles, where they edit the command line.
bool CursorKeyDelta(const Panel& panel, KeyCode key, int& delta);
// CursorKeyDelta and MovePanelCursor together; false when key is not one.
bool HandleCursorKey(Panel& panel, KeyCode key);
