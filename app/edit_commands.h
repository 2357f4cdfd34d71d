#pragma once
// The editing commands of the main loop: F4 (the entry under the cursor,
// through an editor association, the Editor setting or the internal
// editor; in the Info view the described directory's "dirinfo"), Alt+F4
// (the Alternate Editor, or the internal editor when none is set),
// Shift+F4 (a file named in a dialog); and the editor's other ways in: the
// -e start option, "$edit file" on a command line, Alt+F4 in the viewer and
// the Commands menu's editing of the menu and settings files.

#include "console/input.h"
#include "core/westring.h"

class CPanelPair;

// Runs the editing command bound to key; false when key is none of them.
bool HandleEditCommand(CPanelPair& panels, KeyCode key);

// Edits the file named with -e (relative to the working directory).
void EditStartupFile(const Westring& fileName);

// Sets the hooks through which the viewer, command lines and the user menu
// reach the internal editor.
void InstallEditCommands();
