#pragma once
// Ctrl+I: what the system knows about one file, shown in a dialog.

#include "core/string_store.h"
#include "core/westring.h"

// The lines the dialog shows for path (replacing those in lines): name, type, link target, size,
// mode, owner and group, and the three times. A file that cannot be
// examined gives the name and the reason.
void FileInformationLines(const Westring& path, WestringStore& lines);

// The " File Information " dialog for path; any key closes it.
void ShowFileInformation(const Westring& path);
