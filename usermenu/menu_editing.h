#pragma once
// The Commands menu's "Edit Associations" and "Edit User Menu": the file
// opens in the editor, and the associations are read again afterwards.

#include <functional>

#include "core/westring.h"

class CPanelPair;

// The internal editor, set by the editor subsystem: EditFile(path, 0).
extern std::function<void(const Westring& path, int flags)> g_editFileHook;

// Opens path in the editor, as F4 would: the Editor setting when it is set,
// else the internal editor (g_editFileHook, else the "$edit" hook of the
// command runner), else the Editor2 setting.
void EditFile(CPanelPair& panels, const Westring& path);

// The settings file, written first when it does not exist yet so that the
// association sections are there to edit; afterwards the pattern sections,
// the archivers and the environment are read again.
void EditAssociations(CPanelPair& panels);

// The active directory's own menu file when it has one, else the main
// menu in the user's data directory, which starts as a copy of the shared
// default.
void EditUserMenu(CPanelPair& panels);
