#pragma once
// Finding the program a command names, and telling whether it is a program
// that opens its own window (started detached rather than on the terminal).

#include "core/westring.h"

// The full path of name: a name with "/" as it is when it exists; otherwise
// the first directory of PATH (from the program's environment; "." when
// empty), then of the PathAppend setting, that holds it. Empty when none.
Westring FindProgram(const Westring& name);

// True when the program links the X library, as the system's dynamic
// loader lists it.
bool IsGuiProgram(const Westring& fullName);

// A new name that does not exist yet in directory (empty: the temporary
// directory, from TMP or TEMP, else /tmp): "VK#<pid mod 65536>.<counter>".
Westring TemporaryName(const Westring& directory = Westring());
