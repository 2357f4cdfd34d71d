#pragma once
// Where the program finds itself, its user's data and its shared data.

#include "core/estring.h"
#include "core/westring.h"

// The program's own path made absolute (argv[0] resolved through PATH when
// it has no '/'; /proc/self/exe as the last resort).
Estring AbsoluteProgramPath(const char* argv0);

// The user's settings and data directory, ~/.vkl, created with mode 0700
// when missing.
Westring UserDataDirectory();

// A data file of the user directory by extension: "ini" gives ~/.vkl/vk.ini,
// "hst" the history, "mnu" the main user menu.
Westring UserDataFile(const char* extension);

// The read-only shared data (default syntax.ini, help text): share/vk under
// the program's prefix, or beside the program in a build tree. Empty when
// neither exists.
Westring SharedDataDirectory(const Estring& programPath);

// A file an installation puts under share/ (a theme icon, the manual), by
// its path below share/: under the program's own prefix (or beside it in a
// build tree) when it is there, else under /usr/share, where the package
// puts it.
Estring InstalledShareFile(const Estring& programPath, const char* relative);

// The manual's address for a web browser: a file:// URL of
// doc/varkel/manual/index.html, found as InstalledShareFile finds files.
Estring ManualAddress(const Estring& programPath);
