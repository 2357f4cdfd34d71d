#pragma once
// The viewing commands of the main loop: F3 (the entry under the cursor,
// through an association, the Viewer setting or the internal viewer),
// Alt+F3 (the Alternate Viewer), Shift+F3 (a file named in a dialog); and
// the viewer's other ways in: the -v start option and "$view file" on a
// command line.

#include <functional>

#include "console/input.h"
#include "core/westring.h"

class CPanelPair;

// Runs the viewing command bound to key; false when key is none of them
// (or F3 is on a directory, whose size another command counts).
bool HandleViewCommand(CPanelPair& panels, KeyCode key, const MouseEvent& mouse);

// Views the file named with -v (relative to the working directory).
void ViewStartupFile(const Westring& fileName);

// Sets the "$view file" hook of command lines.
void InstallViewCommands();

// Lets File find run the viewer and editor associations of found files
// with the command line of panels.
void InstallFoundFileAssociations(CPanelPair& panels);

// The shell's quoting taken off text: quotes removed, a backslash outside
// single quotes makes the next character literal; blanks are kept, so a
// name with blanks typed without quotes stays whole.
Westring ShellUnquote(const Westring& text);
