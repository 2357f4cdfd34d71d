#pragma once
// The Make Directory command: a name asked for, expanded and made in the
// panel's directory.

#include "core/westring.h"
#include "fileops/panel_command.h"

struct Panel;

// The path for a typed name: environment references expanded ("~/",
// "$NAME"), taken relative to the panel's directory, "." and ".."
// resolved, and the last component in upper case when the panel's file
// system is listed in CaseFilter. False when the text goes above "/".
bool NewDirectoryPath(const Westring& text, const Panel& panel, Westring& path);

// Makes the directory (mode 0777 less the umask) with the messages of the
// command; true when it was made.
bool CreateNewDirectory(const Westring& path);

// The dialog, then CreateNewDirectory. The result's cursorPath is the new
// directory, for the caller's re-read.
PanelCommandResult MakeDirectory(Panel& panel);
