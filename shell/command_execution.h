#pragma once
// Executing a command line: the commands the program handles itself (cd,
// set) and everything else run in the user's shell with its output on the
// screen under the panels.

#include "core/westring.h"

class IPanelPair;

// Flags of ExecuteCommand.
constexpr int kExecuteBlankLineAfter = 1;  // end the output with an empty line
constexpr int kExecuteHere = 8;            // do not change to the panel's directory first

// Runs command for the active panel; prompt is what the command line showed
// (the prompt and the command). Returns the exit status (0 for the internal
// commands, -1 on failure).
int ExecuteCommand(IPanelPair& panels, const Westring& command, const Westring& prompt, int flags = 0);

// The command that runs a file of the panel: the name quoted for the shell,
// with "./" so that the shell takes it from the panel's directory.
Westring CommandForFile(const Westring& name);
