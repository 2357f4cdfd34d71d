#include "shell/child_process.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"

ChildCommand::ChildCommand(const Westring& command) {
  Environment& env = ProcessEnvironment();
  const Estring* shell = env.Get(Estring("SHELL"));
  // The shell is executed by its path; a SHELL without one falls back.
  const bool usable = shell && shell->FindFirst('/') >= 0;
  arguments_.push_back(usable ? *shell : Estring("/bin/sh"));
  arguments_.push_back(Estring("-c"));
  arguments_.push_back(ToUtf8(command));

  Estring path;
  if (const Estring* p = env.Get(Estring("PATH"))) path = *p;
  if (!g_settings.pathAppend.IsEmpty()) {
    if (!path.IsEmpty() && path.c_str()[path.Length() - 1] != ':') path.Append(':');
    path.Append(ToUtf8(g_settings.pathAppend));
  }
  for (const Estring& variable : env.Block()) {
    if (variable.Left(5).EqualsExact("PATH=") || variable.Left(5).EqualsExact("TERM=")) continue;
    environment_.push_back(variable);
  }
  if (!path.IsEmpty()) environment_.push_back(Estring("PATH=") + path);
  environment_.push_back(Estring("TERM=xterm"));

  for (Estring& a : arguments_) argv_.push_back(const_cast<char*>(a.c_str()));
  argv_.push_back(nullptr);
  for (Estring& e : environment_) envp_.push_back(const_cast<char*>(e.c_str()));
  envp_.push_back(nullptr);
}

int ChildCommand::Exec() const {
  execve(argv_[0], argv_.data(), envp_.data());
  return errno;
}
