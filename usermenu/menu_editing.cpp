/*
 * Opens a file in whichever editor is configured, trying the Editor setting, the internal editor
 * hook, the command runner's edit hook and Editor2 in that order, and picks which user menu file
 * "Edit User Menu" opens.
 */
#include "usermenu/menu_editing.h"

#include <sys/stat.h>

#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "settings/app_paths.h"
#include "settings/settings.h"
#include "shell/command_execution.h"
#include "shell/command_run.h"
#include "shell/shell_quote.h"
#include "ui/message_box.h"
#include "usermenu/user_menu.h"

std::function<void(const Westring& path, int flags)> g_editFileHook;

namespace {

bool Exists(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0;
}

}  // namespace

void EditFile(IPanelPair& panels, const Westring& path) {
  // As F4 does: a set Editor first, then the internal editor, then the
  // alternate one.
  auto external = [&](const Westring& editor) {
    const Westring command = editor + L" " + ShellQuote(path);
    ExecuteCommand(panels, command, command, kExecuteBlankLineAfter);
  };
  if (!g_settings.editor.IsEmpty()) return external(g_settings.editor);
  if (g_editFileHook) return g_editFileHook(path, 0);
  if (g_commandEditHook) return g_commandEditHook(path);
  if (!g_settings.editor2.IsEmpty()) return external(g_settings.editor2);
  // Reached only when none of the four choices is available, so nothing is opened.
  MessageBox(Westring(L"Error"), Westring(L"No editor is set"), path, kAnswersOk, kMessageError);
}

void EditUserMenu(IPanelPair& panels) {
  const Panel& active = panels.Active();
  if (!active.archive) {
    const Westring own = JoinDirectory(active.directory, Westring(kDirectoryMenuName));
    if (Exists(own)) {
      EditFile(panels, own);
      return;
    }
  }
  // The user's own main menu, which starts as a copy of the shipped one.
  const Westring main = MainMenuFile();
  // When MainMenuFile gives nothing, or falls back to the shared menu because the copy failed, the
  // path in the user's data directory is opened anyway, so the shared file itself is never edited
  // here.
  EditFile(panels, main.IsEmpty() || main.EqualsExact(SharedMenuFile().c_str()) ? UserDataFile("mnu") : main);
}
