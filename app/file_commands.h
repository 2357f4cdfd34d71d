#pragma once
// The file commands of the main loop: copy, move, rename, delete, make
// directory, attributes, name case and dates, on the panels' entries.

#include "console/input.h"

class CPanelPair;

// Runs the command bound to key (a key code or a menu command code);
// false when key is not a file command. The panels are re-read and the
// screen redrawn by the caller afterwards.
bool HandleFileCommand(CPanelPair& panels, KeyCode key, const MouseEvent& mouse);
