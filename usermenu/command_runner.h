#pragma once
// Running an expanded command of the user menu or an association as the
// command line runs a typed one.

#include "core/westring.h"

class IPanelPair;

// Runs command through ExecuteCommand, showing prompt + command, with its
// flags (kExecuteBlankLineAfter and the like). Inside an archive, whose
// directory exists only in the listing, the command runs in the directory
// that holds the archive. Returns the exit status.
int RunExpandedCommand(IPanelPair& panels, const Westring& command, const Westring& prompt, int flags);
