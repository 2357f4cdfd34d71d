#pragma once
// Editing a file with the internal editor: the entry points for the panels
// (F4), the -e option, "$edit" command lines, the viewer (Alt+F4) and the
// file-find results.

#include <cstdint>

#include "core/westring.h"

// Edits path (a relative name is taken from the working directory). With
// startOffset >= 0 the cursor starts on the character at that byte offset
// and markLength characters from there are marked; otherwise the file comes
// back as it was last left. The Clock setting is off while editing, and the
// screen is put back as it was. Returns whether the editor ran (false: the
// file could not be read, or the user chose not to create it).
bool EditFile(const Westring& path, int64_t startOffset = -1, int markLength = 0);

// File find's way in: the editor at a match (a byte offset) of searchText,
// which is marked and becomes the last search string, so that Shift+F7
// goes on to the next match.
bool EditFileAtMatch(const Westring& path, int64_t offset, const Westring& searchText);

// path made absolute against the working directory, with "." and ".."
// components resolved by name.
Westring AbsoluteEditPath(const Westring& path);
