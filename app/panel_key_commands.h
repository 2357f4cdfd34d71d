#pragma once
// The panel screen's keys that reach beyond the panels: the manual, the
// Options dialogs (Confirmations, Colours, Alt+Shift+F9), file information
// (Ctrl+I), desktop launchers (Alt+F6) and the desktop's file manager
// (Ctrl+W).

#include "console/input.h"
#include "core/estring.h"

class CPanelPair;

// Runs the command bound to key; false when key is none of them. The
// caller redraws the screen afterwards. programPath finds the manual of
// the program's own installation.
bool HandlePanelKeyCommand(CPanelPair& panels, KeyCode key, const Estring& programPath);
