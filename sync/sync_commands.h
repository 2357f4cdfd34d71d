#pragma once
// The panel commands of directory compare and synchronize, for the main
// loop: Ctrl+K (Compare Directories) and Ctrl+Shift+F9 (Synchronize), also
// as the codes of their menu entries.

#include "console/input.h"

class IPanelPair;
struct Panel;

constexpr KeyCode kCompareDirectoriesKey = 0x0B;     // Ctrl+K
constexpr KeyCode kSynchronizeKey = 0x30066;         // Ctrl+Shift+F9

// Runs the command bound to key; false when key is neither. After a
// synchronize that did anything both panels are re-read; the caller
// redraws the screen.
bool HandleSyncCommand(IPanelPair& panels, KeyCode key, const MouseEvent& mouse);

// Makes destination's tree follow source's: the dialog, the scans, the
// list for confirmation, then the operations. Does nothing when the
// destination panel is hidden or either panel lists an archive, and only
// shows "Directory cannot be synchronized into itself" when one directory
// is the other or lies inside it. Returns whether operations were carried
// out (the panels need a re-read).
bool Synchronize(Panel& source, Panel& destination);
