#pragma once
// Running one command line as a child process: in the user's shell on a
// pseudo-terminal whose output the console's terminal emulator draws, or
// detached when it is a program with a window of its own.

#include <functional>

#include "core/westring.h"

class CConsole;

// The internal viewer and editor for "$view file" and "$edit file"; the
// application sets the viewer (the editor is not set yet), and nothing
// happens while one is unset.
extern std::function<void(const Westring& file)> g_commandViewHook;
extern std::function<void(const Westring& file)> g_commandEditHook;

// The parts of a command line the runner tells apart.
struct TCommandParts {
  bool shellOnly = false;  // "#": always on the pseudo-terminal
  bool detached = false;   // "&": started in the background
  Westring command;        // the command without those marks
  Westring program;        // before the first unescaped blank or "|"
  Westring arguments;      // after it, trimmed
};
TCommandParts SplitCommand(const Westring& text);

// Runs the command; returns the child's exit status, 0 for a program
// started in the background, -1 when the pseudo-terminal cannot be opened
// or the child ended by a signal.
int RunCommand(CConsole& console, const Westring& text);
