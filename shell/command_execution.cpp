#include "shell/command_execution.h"

#include <errno.h>
#include <unistd.h>
#include <wctype.h>

#include "console/console.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "panels/path_parts.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/command_run.h"
#include "shell/shell_quote.h"
#include "ui/message_box.h"

namespace {

constexpr int kCommandCursorSize = 15;

void ShowError(const wchar_t* message, const Westring& detail = Westring()) {
  MessageBox(Westring(L"Error"), Westring(message), detail, kAnswersOk, kMessageError);
}

// "cd" followed by a blank or a dot (so "cd.." too), in any case. A bare
// "cd" goes to the shell.
bool IsChangeDirectory(const Westring& command, Westring& argument) {
  const wchar_t* s = command.c_str();
  if (towlower(wint_t(s[0])) != L'c' || towlower(wint_t(s[1])) != L'd' || (s[2] != L' ' && s[2] != L'.'))
    return false;
  argument = command.Mid(2);
  argument.TrimLeft();
  return true;
}

// "set NAME=value", in any case.
bool IsSetVariable(const Westring& command, Estring& name, Estring& value) {
  if (command.Left(4).CompareNoCase(L"set ") != 0) return false;
  const Westring rest = command.Mid(4);
  const int equals = rest.FindFirst(L'=');
  if (equals <= 0) return false;
  name = ToUtf8(rest.Left(equals));
  name.Trim();
  value = ToUtf8(rest.Mid(equals + 1));
  return !name.IsEmpty();
}

int ChangeDirectoryCommand(IPanelPair& panels, const Westring& argument) {
  Westring path = PathFromBytes(ExpandPath(ToUtf8(argument), ProcessEnvironment()));
  path.ReplaceAll(Westring(L"\\"), Westring(L"/"));
  path.TrimRight();
  if (path.IsEmpty()) {
    ShowError(L"Invalid path", argument);
    return -1;
  }
  const Westring target = NormalisePath(panels.Active().directory, path);
  if (target.IsEmpty()) {
    ShowError(L"Invalid path", argument);
    return -1;
  }
  if (!panels.ChangeTo(panels.ActiveSide(), target)) {
    ShowError(L"Invalid directory", target);
    return -1;
  }
  return 0;
}

// The console as a terminal for the command: the output of earlier commands
// comes back, the command line is echoed on the second-last line (what was
// there scrolls up, so no earlier output is lost) and the command's output
// starts on the cleared last line.
void PrepareScreen(IPanelPair& panels, const Westring& prompt) {
  CConsole& console = *g_console;
  panels.ShowUserScreen();
  console.SetDefaultAttribute(Colour(kColourCommandLine));
  console.SetCursorSize(kCommandCursorSize);
  console.SetCursorPosition(0, console.Lines() - 1);
  if (prompt.IsEmpty()) {
    console.Teletype("\n");
    console.SetCursorPosition(0, console.Lines() - 2);
    return;
  }
  console.Teletype(ToUtf8(prompt).c_str());
  console.Teletype("\n");
}

}  // namespace

Westring CommandForFile(const Westring& name) { return Westring(L"./") + ShellQuote(name); }

int ExecuteCommand(IPanelPair& panels, const Westring& command, const Westring& prompt, int flags) {
  Westring argument;
  if (IsChangeDirectory(command, argument)) return ChangeDirectoryCommand(panels, argument);
  Estring name, value;
  if (IsSetVariable(command, name, value)) {
    ProcessEnvironment().Set(name, value);
    return 0;
  }
  if (!(flags & kExecuteHere)) {
    const Estring directory = ToUtf8(panels.Active().directory);
    if (chdir(directory.c_str()) != 0) {
      MessageBox(Westring(L"Error"), FromUtf8(ErrorText(errno)), panels.Active().directory, kAnswersOk,
                 kMessageError);
      return -1;
    }
  }
  CConsole& console = *g_console;
  PrepareScreen(panels, prompt);
  // The main loop puts the normal title back when it redraws.
  console.SetTitle(Westring(L"VK/L: ") + command);
  const int status = RunCommand(console, command);
  if (console.CursorColumn() != 0) console.Output("\n");
  if (flags & kExecuteBlankLineAfter) console.Output("\n");
  console.SetCursorSize(0);
  panels.SaveUserScreen();
  panels.ReReadBoth();
  return status;
}
