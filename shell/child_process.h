#pragma once
// What a child process is started with: the command run by the user's shell
// and the environment built from the program's own variables.

#include "console/pty_child.h"
#include "core/westring.h"

class ChildCommand : public ChildArguments {
 public:
  // SHELL (or /bin/sh) with "-c" and the command; the environment from the
  // program's Environment with PathAppend added to PATH and TERM=xterm.
  explicit ChildCommand(const Westring& command);

  // In the child: executes; returns only on failure, with the errno.
  int Exec() const { return ChildArguments::Exec(false); }
};
