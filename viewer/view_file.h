#pragma once
// Viewing a file with the internal viewer: the entry point for the panels,
// the -v option, "$view" command lines and the other Parts that show a
// file.

#include <cstdint>
#include <functional>

#include "console/key_codes.h"
#include "core/westring.h"

// The internal editor on a file at a byte offset, for Alt+F4 and Shift+F4
// in the viewer; unset (the program does not set it yet), those keys do
// nothing.
extern std::function<void(const Westring& fileName, int64_t offset)> g_viewerEditHook;

// Views fileName (a relative name is taken from the working directory),
// showing startOffset like a search match when it is not negative. Returns
// Esc for every ordinary end, or Alt+Up / Alt+Down when the user asked for
// the previous / next file. A file that cannot be opened is reported with
// the system's error text. The screen is put back as it was.
KeyCode ViewFile(const Westring& fileName, int64_t startOffset = -1);

// The name made absolute against the working directory.
Westring AbsoluteFileName(const Westring& fileName);
