/*
 * Builds the argument list and the environment that ChildCommand hands to ChildArguments, from the
 * program's Environment and the settings.
 */
#include "shell/child_process.h"

#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"

namespace {

std::vector<Estring> ShellArguments(const Westring& command) {
  const Estring* shell = ProcessEnvironment().Get(Estring("SHELL"));
  // The shell is executed by its path; a SHELL without one falls back.
  const bool usable = shell && shell->FindFirst('/') >= 0;
  return {usable ? *shell : Estring("/bin/sh"), Estring("-c"), ToUtf8(command)};
}

// PathAppend is joined after a colon unless PATH already ends in one: "/usr/bin" and "/opt/x" give
// "/usr/bin:/opt/x". Existing PATH and TERM entries are dropped and added again at the end, so
// each appears once; with no PATH and an empty PathAppend no PATH entry is added.
std::vector<Estring> ShellEnvironment() {
  Environment& env = ProcessEnvironment();
  Estring path;
  if (const Estring* p = env.Get(Estring("PATH"))) path = *p;
  if (!g_settings.pathAppend.IsEmpty()) {
    if (!path.IsEmpty() && path.c_str()[path.Length() - 1] != ':') path.Append(':');
    path.Append(ToUtf8(g_settings.pathAppend));
  }
  std::vector<Estring> environment;
  for (const Estring& variable : env.Block()) {
    if (variable.Left(5).EqualsExact("PATH=") || variable.Left(5).EqualsExact("TERM=")) continue;
    environment.push_back(variable);
  }
  if (!path.IsEmpty()) environment.push_back(Estring("PATH=") + path);
  environment.push_back(Estring("TERM=xterm"));
  return environment;
}

}  // namespace

ChildCommand::ChildCommand(const Westring& command)
    : ChildArguments(ShellArguments(command), ShellEnvironment()) {}
