#pragma once
// The Delete command on a panel: the tagged entries, or the one under the
// cursor, after the confirmations that the Confirmations setting leaves on;
// and Shift+F8, which deletes the entry named in the "Delete the file:"
// prompt.

#include "fileops/panel_command.h"

struct Panel;

// The "No _Undelete" choice of the last delete command. Kept for a trash
// directory (DELDIR) that this system does not have; nothing reads it.
extern bool g_noUndelete;

// Entries that were deleted are untagged; those that failed or were skipped
// stay tagged. The caller re-reads the panels.
PanelCommandResult DeleteFiles(Panel& panel);

// Shift+F8: the prompt starts with the current entry's name; the answer is
// taken relative to the panel's directory. The prompt is the confirmation:
// no CDeleteDlg follows (the tree question for a non-empty directory does).
PanelCommandResult DeleteNamedEntry(Panel& panel);
