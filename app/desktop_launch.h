#pragma once
// The panel commands that hand over to the desktop: the manual in a web
// browser (Shift+F1), the directory in the desktop's file manager (Ctrl+W)
// and launchers on the desktop for programs (Alt+F6).

#include <vector>

#include "core/estring.h"
#include "core/westring.h"

// Starts program (a full path) with arguments, detached from the program's
// terminal and process group, its input and output on /dev/null. No shell
// sees the arguments, so no file name can change what runs. False with
// errno set when it could not be started.
bool StartDetached(const Westring& program, const std::vector<Westring>& arguments);

// Opens the manual's address (settings/app_paths.h: ManualAddress) in the
// first of x-www-browser, mozilla-firefox and epiphany found on PATH; a
// message says so when there is none.
void OpenManual(const Westring& address);

// Opens directory with xdg-open, which starts the desktop's file manager;
// a message says so when xdg-open is not installed.
void OpenInFileManager(const Westring& directory);

// The desktop directory: XDG_DESKTOP_DIR from the user's user-dirs.dirs,
// else ~/Desktop.
Westring DesktopDirectory();

// The text of a launcher for the program at path, named name: the Exec
// line quotes the path as the desktop entry format asks, so blanks,
// quotes, "$", backquotes, "%" and line ends stay part of the name.
Estring DesktopLauncherText(const Westring& name, const Westring& path);

// Writes one launcher "<name>.desktop" into directory for each program
// (full paths), never replacing a file that exists; each is written to a
// temporary name first and renamed. Returns the number written and
// reports failures and existing names in a message box.
int WriteDesktopLaunchers(const Westring& directory, const std::vector<Westring>& programs);
