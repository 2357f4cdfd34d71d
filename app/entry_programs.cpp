/*
 * Helpers shared by the view and edit commands. CommandPrompt builds the prompt shown before a
 * command, and RunProgramOnEntry runs a configured program on the current entry or on an extracted
 * archive member. AskFileToOpen asks for a path and resolves it against the panel.
 */
#include "app/entry_programs.h"

#include "app/panel_pair.h"
#include "archive/member_extract_command.h"
#include "console/console.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/command_execution.h"
#include "shell/shell_quote.h"
#include "ui/dialog.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kMaxTypedName = 512;

}  // namespace

Westring CommandPrompt(CPanelPair& panels) {
  if (!g_settings.pathPrompt) return Westring(L">");
  Westring path = panels.PromptDirectory();
  // With 80 columns room is 39: a 50-character directory keeps its last 39 characters, and the
  // prompt with ">" is 40 long.
  const int room = g_console->Columns() / 2 - 1;
  // A long path keeps its end, the part that tells where one is.
  if (path.Length() > room) path = path.Right(room);
  path.Append(L'>');
  return path;
}

void RunProgramOnEntry(CPanelPair& panels, const Westring& program, const entry& e, bool writeBack) {
  const Panel& panel = panels.Active();
  if (!panel.archive) {
    // The full name, so that a name beginning with "-" is no option.
    const Westring command = program + L" " + ShellQuote(EntryPath(panel, e));
    // The command is echoed after the prompt, as if it had been typed on the command line.
    ExecuteCommand(panels, command, CommandPrompt(panels) + command, kExecuteBlankLineAfter);
    return;
  }
  TExtractedMember member;
  if (!ExtractArchiveMember(panel, e, member)) return;
  const Westring command = program + L" " + ShellQuote(member.file);
  ExecuteCommand(panels, command, CommandPrompt(panels) + command, kExecuteBlankLineAfter);
  // The archive is updated only with writeBack, and the active panel is re-read only when that
  // update returns 0. The extracted copy is removed in every case.
  if (writeBack && UpdateArchiveMember(member) == 0) panels.ReRead(panels.Active());
  RemoveExtractedMember(member);
}

bool AskFileToOpen(CPanelPair& panels, const Westring& label, Westring& path) {
  Panel& panel = panels.Active();
  const entry* e = panel.Current();
  // The parent entry gives no prefill.
  Westring text = e && !IsParentEntry(*e) ? Westring(e->name) : Westring();
  Dialog dialog(74, 6, Colour(kColourMessages), Westring(), kQuarterUp);
  dialog.Add<StaticText>(1, 0, label);
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 70, kMaxTypedName);
  dialog.Add<PushButton>(27, 3, kNewGroup, Westring(L"_OK"), 13);
  dialog.Add<PushButton>(35, 3, kSameGroup, Westring(L"Cancel"), 27);
  dialog.SetFocus(field->Index());
  // Any result but OK's 13 cancels. CommitAll then copies the field into text.
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  dialog.Hide();
  text.Trim();
  if (text.IsEmpty()) return false;
  const Westring expanded = PathFromBytes(ExpandPath(ToUtf8(text), ProcessEnvironment()));
  // When the name cannot be resolved against the panel's directory, the expanded text is used as
  // it stands.
  if (!PathFromPanel(expanded, panel.directory, path)) path = expanded;
  return true;
}
