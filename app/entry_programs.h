#pragma once
// What the viewing and editing commands of the main loop share: the
// command line's prompt, a program of the settings (Viewer, Editor and
// their alternates) run on the entry under the cursor, and the dialog that
// asks for a file to view or edit.

#include "core/westring.h"

class CPanelPair;
struct entry;

// What the command line shows before a command, as the main loop draws it.
Westring CommandPrompt(CPanelPair& panels);

// Runs program with the entry's full name (quoted for the shell) as a
// command typed on the command line. Inside an archive the member is
// extracted first, and with writeBack a copy the program changed is
// written back into the archive.
void RunProgramOnEntry(CPanelPair& panels, const Westring& program, const entry& e, bool writeBack);

// A 74 x 6 dialog: label over a 70-column field of up to 512 characters,
// prefilled with the name of the entry under the cursor. The answer, with
// variables expanded, made absolute against the panel's directory; false
// when Esc cancelled it or nothing was typed.
bool AskFileToOpen(CPanelPair& panels, const Westring& label, Westring& path);
