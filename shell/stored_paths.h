// The ten stored directories: the Stored Paths dialog (Alt+F5) and the
// keys that go to a stored path (Ctrl + keypad digit) or store one (Ctrl +
// Shift + keypad digit). The slots are the settings' d0..d9, so they are
// kept in the settings file between runs.
#pragma once

#include <functional>

#include "core/westring.h"

constexpr int kStoredPathCount = 10;

// The path of slot 0..9; empty for an empty slot (and out of range).
const Westring& StoredPath(int slot);
// Ignored out of range; an empty path empties the slot.
void SetStoredPath(int slot, const Westring& path);

// A stored path as it is entered: "~/" and environment variables expanded.
Westring ExpandStoredPath(const Westring& path);

// One line of the dialog: "3 - " and the path shortened to pathWidth, or
// "3 - Empty".
Westring StoredPathLine(int slot, int pathWidth);

// Moves the panel to path (and re-reads it); false when it cannot be
// entered.
using DirectoryChanger = std::function<bool(const Westring& path)>;

// The " Stored Paths " dialog: the ten slots, the digits choosing theirs,
// Delete emptying the selected slot, Insert storing current in it, Enter
// on a stored path changing to it ("Invalid directory" when that fails),
// Enter on an empty slot doing nothing. False after Esc; true after Enter
// on a stored path, also when the change failed.
bool RunStoredPathsDialog(const Westring& current, const DirectoryChanger& change);

// Ctrl + keypad digit: false when the slot is empty. A change that fails
// shows "Invalid Directory" (and still returns true: the key was taken).
bool GoToStoredPath(int slot, const DirectoryChanger& change);
