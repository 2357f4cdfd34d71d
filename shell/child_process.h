#pragma once
// What a child process is started with: the command run by the user's shell
// and the environment built from the program's own variables. Everything is
// prepared before fork, because after fork in a process with threads only
// async-signal-safe calls may be made.

#include <vector>

#include "core/estring.h"
#include "core/westring.h"

class ChildCommand {
 public:
  // SHELL (or /bin/sh) with "-c" and the command; the environment from the
  // program's Environment with PathAppend added to PATH and TERM=xterm.
  explicit ChildCommand(const Westring& command);
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  // In the child: executes; returns only on failure, with the errno.
  int Exec() const;

 private:
  std::vector<Estring> arguments_;
  std::vector<Estring> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};
