#pragma once
// Copy and Move/Rename on a panel: the tagged entries (or the current one)
// go to a destination that the user gives in the destination dialog, or
// that the caller gives.

#include "core/westring.h"
#include "fileops/panel_command.h"

struct Panel;

// CopyMoveFiles flags.
constexpr int kCopyMoveMove = 1 << 0;
// The current entry even when entries are tagged, with the field holding
// its bare name (Shift+F5 copies beside itself, Shift+F6 renames in
// place).
constexpr int kCopyMoveCurrentInPlace = 1 << 1;

// givenDestination (may be null): no dialog, and symbolic links are copied
// as links. The panels are not re-read: the caller does that, and puts the
// cursor on the result's cursorPath (the new name of a single entry that
// stays in a directory a panel shows).
PanelCommandResult CopyMoveFiles(Panel& source, Panel& destination, int flags,
                                 const Westring* givenDestination = nullptr);
