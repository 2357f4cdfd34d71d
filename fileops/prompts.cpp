/*
 * Holds the replaceable prompt pair and routes each file-operation question through it. AskFileOps
 * and ConfirmTreeDeletion call whichever function g_fileOpsPrompts holds, and answer Cancel or 'n'
 * when that slot is empty. The default slots are the console dialogs below, which give the same
 * answers when there is no console. ResetFileOpsPrompts restores those defaults after a caller has
 * swapped them.
 */
#include "fileops/prompts.h"

#include <algorithm>

#include "console/console.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

// Starts out with the real dialogs, so code that never replaces the prompts still gets interactive
// questions.
FileOpsPrompts g_fileOpsPrompts{ShowFileOpsMessage, ShowTreeDeletionDialog};

void ResetFileOpsPrompts() { g_fileOpsPrompts = FileOpsPrompts{ShowFileOpsMessage, ShowTreeDeletionDialog}; }

int AskFileOps(const Westring& message, const Westring& detail, const TButtonDef* answers, bool error) {
  if (!g_fileOpsPrompts.ask) return kAnswerCancel;
  return g_fileOpsPrompts.ask(message, detail, answers, error);
}

int ConfirmTreeDeletion(const Westring& path, bool typedWord) {
  if (!g_fileOpsPrompts.confirmTree) return 'n';
  return g_fileOpsPrompts.confirmTree(path, typedWord);
}

int ShowFileOpsMessage(const Westring& message, const Westring& detail, const TButtonDef* answers, bool error) {
  if (!g_console) return kAnswerCancel;
  return MessageBox(error ? Westring(L"Error") : Westring(), message, detail, answers, error ? kMessageError : 0);
}

int ShowTreeDeletionDialog(const Westring& path, bool typedWord) {
  if (!g_console) return 'n';
  const Westring shown = ShortenMiddle(path, g_console->Columns() - 10);
  // The path keeps a 10-column margin; the content width is at least 27 and rounded up to even,
  // e.g. a 30-character path gives (30 + 1) / 2 * 2 = 30 and a 31-character one gives 32.
  const int content = (std::max(27, shown.Length()) + 1) / 2 * 2;
  Dialog dialog(content + 4, 7, Colour(kColourErrors), Westring(), kQuarterUp);
  const int width = dialog.ClientWidth(), centre = width / 2;
  // The null entry marks the row that shows the shortened path itself; every row is centred on the
  // client width.
  const wchar_t* lines[] = {L"Directory", nullptr, L"is not empty", L"Delete tree?"};
  for (int row = 0; row < 4; ++row) {
    const Westring text = lines[row] ? Westring(lines[row]) : shown;
    dialog.Add<StaticText>((width - text.Length()) / 2, row, text);
  }
  if (typedWord) {
    Westring typed;
    dialog.Add<StaticText>(centre - 8, 4, Westring(L"Type \"YES\""));
    auto* field = dialog.Add<StringField>(centre + 5, 4, kNewGroup, &typed, 4, 4);
    dialog.SetFocus(field->Index());
    // Any result other than 13 cancels; the typed word is compared without case, so "yes" also
    // deletes.
    if (dialog.Run() != 13) return 'n';
    return field->Text().CompareNoCase(L"YES") == 0 ? 'y' : 'n';
  }
  auto* ok = dialog.Add<PushButton>(centre - 14, 4, kNewGroup, Westring(L"_OK"), 'y');
  dialog.Add<PushButton>(centre - 6, 4, kSameGroup, Westring(L"_Cancel"), 'n');
  dialog.Add<PushButton>(centre + 6, 4, kSameGroup, Westring(L"_All"), 'a');
  dialog.SetDefaultResult('y');
  dialog.SetFocus(ok->Index());
  const int answer = dialog.Run();
  // Only 'y' and 'a' pass through; Cancel and every other result become 'n'.
  return answer == 'y' || answer == 'a' ? answer : 'n';
}
