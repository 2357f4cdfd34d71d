#pragma once
// The screen as plain text, one line per row, for end-to-end tests that read
// the character grid of a running program.

#include "core/estring.h"

class CConsole;

// Every row as UTF-8 with trailing blanks kept, each ended by "\n".
Estring ScreenText(const CConsole& console);

// Writes ScreenText to path through a temporary file renamed into place, so
// that a reader never sees half a screen. False on failure.
bool DumpScreenText(const CConsole& console, const char* path);
