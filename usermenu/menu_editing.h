#pragma once
// The Commands menu's "Edit User Menu", and the editor that it and "Edit
// Associations" (the application's, since it edits the settings file) open
// a file in.

#include <functional>

#include "core/westring.h"

class IPanelPair;

// The internal editor, EditFile(path, 0), which the program sets at start;
// without it EditFile goes on to the "$edit" hook and Editor2.
extern std::function<void(const Westring& path, int flags)> g_editFileHook;

// Opens path in the editor, as F4 would: the Editor setting when it is set,
// else the internal editor (g_editFileHook, else the "$edit" hook of the
// command runner), else the Editor2 setting.
void EditFile(IPanelPair& panels, const Westring& path);

// The active directory's own menu file when it has one, else the main
// menu in the user's data directory, which starts as a copy of the shared
// default.
void EditUserMenu(IPanelPair& panels);
