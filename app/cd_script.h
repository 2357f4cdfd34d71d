#pragma once
// The change-directory script written at exit (-x): a shell that sources it
// ends up in the directory the active panel showed.

#include "core/westring.h"

// The script's text: cd to the directory, quoted so that any file name
// stays one word and nothing in it is expanded; LF line ends, since a shell
// would take a CR for part of the name.
Estring ChangeDirectoryScript(const Westring& directory);

// Writes the script to file (created or truncated); 0 or an errno value.
int WriteChangeDirectoryScript(const Westring& file, const Westring& directory);
