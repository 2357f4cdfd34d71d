#pragma once
// Remote mode of the front end: run the command that starts the engine on
// the other host and serve as its console until it has ended.

#include "core/estring.h"
#include "core/westring.h"

class CConsole;

// The command line for a host: every "%h" of the template becomes the host.
Westring RemoteCommandFor(const Westring& commandTemplate, const Estring& host);

// What went wrong in a remote session, for the caller to show once the
// session is over (a question box needs the input the event pump takes).
struct RemoteOutcome {
  Westring errorDetail;  // empty when nothing went wrong
  bool established = false;  // the engine said hello
};

// Runs the whole remote mode with command; returns when the command has
// ended and both its terminal and its output are closed.
RemoteOutcome OpenConnection(CConsole& console, const Westring& command);
