#pragma once
// Remote mode of the front end: run the command that starts the engine on
// the other host and serve as its console until it has ended.

#include <cstdint>
#include <functional>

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
  // After the hello the command ended otherwise than with status 0: the
  // engine, its host or the link went away.
  bool lost = false;
  // The user ended a session whose engine did not answer.
  bool endedLocally = false;
};

struct RemoteSessionOptions {
  // Asked when the window is closed a second time while the engine has not
  // answered the first close for stallMs; true ends the session here. The
  // console belongs to the question while it is asked.
  std::function<bool()> confirmLocalEnd;
  uint32_t stallMs = 3000;
};

// Runs the whole remote mode with command; returns when the command has
// ended and both its terminal and its output are closed, or when the user
// ended the session.
RemoteOutcome OpenConnection(CConsole& console, const Westring& command,
                             const RemoteSessionOptions& options = RemoteSessionOptions());
