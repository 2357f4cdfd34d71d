// The " Mount Points " dialog of Alt+F1 and Alt+F2: the mounted file
// systems with their devices, types, sizes and free space; Enter moves the
// panel to the chosen mount point, Alt+E ejects its medium, Ctrl+R reads
// the table again, and the list follows the table by itself while open.
#pragma once

#include <functional>

#include "core/westring.h"

struct Panel;
struct TMountPoint;

// Moves the panel to a directory and re-reads it; false when it cannot be
// entered.
using MountDirectoryChanger = std::function<bool(const Westring& path)>;

// The widths of the device, mount point and type columns: at least 10, 20
// and 11, each widened to its longest value.
struct TMountColumns {
  int device = 10;
  int mountPoint = 20;
  int type = 11;
};

// "Device", "Mount Point", "File System", "   Size" and "   Free" at their
// columns (the first at column 1 of the dialog's inside).
Westring MountHeadingText(const TMountColumns& columns);
// A list line: the three texts padded to their columns, each followed by a
// blank, then the total and free sizes right-aligned in 7 cells each,
// separated by a blank.
Westring MountLineText(const TMountPoint& mount, const TMountColumns& columns);

// The dialog for panel (Alt+F1: the left panel, Alt+F2: the right one).
// Returns true once the panel has moved to the chosen mount point, false
// when the user left the dialog or the mount table cannot be read (then
// the dialog is not shown).
bool RunMountPointDialog(Panel& panel, const MountDirectoryChanger& change);

// Alt+E on a mount: the panel first leaves the mount for the mount point's
// parent when its directory lies on it; then "Ejecting..." is shown while
// the eject runs, and a failure is reported ("eject failed" after the time
// limit, "Error ejecting" with the message otherwise). True on success.
bool EjectWithMessages(Panel& panel, const TMountPoint& mount, const MountDirectoryChanger& change);
