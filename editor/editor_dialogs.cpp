/*
 * Builds the editor's modal questions on the Dialog class. Each function adds its controls, sets
 * the focus, runs the dialog and turns the key or button result into its own answer code. The
 * fields and check boxes edit local copies. Those copies reach the caller's variables only after
 * CommitAll on acceptance, so cancelling leaves everything as it was. CSaveAsDlg adds a file-name
 * field to the format dialog. KeyWasPressed and CProgressWin serve long loads and saves, which
 * show their progress and can be stopped by a key.
 */
#include "editor/editor_dialogs.h"

#include <algorithm>

#include "console/console.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace VKEditor {

namespace {

constexpr int kMaxSearchText = 256;
constexpr int kMaxFileName = 512;

// OK makes Run return 13 and Cancel makes it return 27; the zero entry ends the list.
const TButtonDef kOkCancel[] = {{13, L"_OK"}, {27, L"Cancel"}, {0, nullptr}};

}  // namespace

bool AskSearch(bool replace, Westring& search, Westring& replacement, ViewerSearchOptions& options) {
  // The dialog edits these copies, so the caller's strings and options change only when the dialog
  // is accepted.
  Westring typed = search, typedReplacement = replacement;
  bool caseSensitive = options.caseSensitive, reverse = options.reverse, wholeWord = options.wholeWord;
  Dialog dialog(65, 8, Colour(kColourMessages), Westring(replace ? L" Replace " : L" Search "));
  dialog.Add<StaticText>(1, 1, Westring(L"_Search for:"), -1, true);
  auto* field = dialog.Add<StringField>(15, 1, kNewGroup, &typed, 26, kMaxSearchText);
  if (replace) {
    dialog.Add<StaticText>(1, 3, Westring(L"Re_place with:"), -1, true);
    dialog.Add<StringField>(15, 3, kNewGroup, &typedReplacement, 26, kMaxSearchText);
  }
  dialog.Add<CheckBox>(43, 1, kNewGroup, Westring(L"_Case Sensitive"), &caseSensitive);
  dialog.Add<CheckBox>(43, 2, kNewGroup, Westring(L"_Reverse"), &reverse);
  dialog.Add<CheckBox>(43, 3, kNewGroup, Westring(L"_Whole Word"), &wholeWord);
  dialog.AddButtons(-1, -1, kNewGroup, kOkCancel);
  dialog.SetFocus(field->Index());
  // Any result other than 13, whether Esc or Cancel, returns false and leaves search, replacement
  // and options untouched.
  if (dialog.Run() != 13) return false;
  // CommitAll copies the controls' contents into typed, typedReplacement and the three flags
  // before they are read back.
  dialog.CommitAll();
  search = typed;
  if (replace) replacement = typedReplacement;
  options.caseSensitive = caseSensitive;
  options.reverse = reverse;
  options.wholeWord = wholeWord;
  return true;
}

int AskGotoLine(int lineCount) {
  int number = 0;
  Dialog dialog(29, 5, Colour(kColourMessages), Westring(L" Goto Line "));
  dialog.Add<StaticText>(1, 0, Westring(L"Line to go to:"));
  auto* field = dialog.Add<IntegerField>(17, 0, kNewGroup, &number, 8);
  // The field starts empty instead of showing the 0 that number holds.
  field->SetText(Westring());
  dialog.Add<StaticText>(17, 1, Westring(L"1-") + Westring(Estring::FromLong(lineCount)));
  dialog.SetFocus(field->Index());
  for (;;) {
    if (dialog.Run() != 13) return 0;
    dialog.CommitAll();
    // A number out of range, such as 0 or 120 when there are 100 lines, beeps and runs the dialog
    // again. With lineCount 0 no number passes, and only Esc leaves.
    if (number >= 1 && number <= lineCount) return number;
    if (g_console) g_console->Beep();
  }
}

int AskReplaceMatch(int top) {
  // Every negative top becomes -1, which the header gives as centring the dialog.
  const int line = top < 0 ? -1 : top;
  Dialog dialog(-1, line, 48, 5, Colour(kColourMessages), Westring(L" String Found "));
  const TButtonDef buttons[] = {{kReplaceThis, L"_Replace"}, {kReplaceSkip, L"_Skip"},
                                {kReplaceCancel, L"Cancel"}, {kReplaceAll, L"_All"}, {0, nullptr}};
  const int first = dialog.AddButtons(-1, 1, kNewGroup, buttons);
  dialog.SetDefaultResult(kReplaceThis);
  dialog.SetFocus(first);
  const int answer = dialog.Run();
  // Enter (13) counts as Replace; the buttons' own results pass through unchanged.
  return answer == 13 ? int(kReplaceThis) : answer;
}

int AskUnsavedChanges(const Westring& fileName) {
  Dialog dialog(35, 9, Colour(kColourErrors), Westring());
  const Westring text(L"There are unsaved changes");
  // Centred in the client area: with a client width of 33, the 25-character text starts at column
  // 4.
  dialog.Add<StaticText>((dialog.ClientWidth() - text.Length()) / 2, 1, text);
  // Only the name part is shown, cut in the middle to two columns less than the client width so
  // that it keeps a margin.
  const Westring name = ShortenMiddle(fileName.FileNamePart(), dialog.ClientWidth() - 2);
  dialog.Add<StaticText>((dialog.ClientWidth() - name.Length()) / 2, 2, name);
  const TButtonDef buttons[] = {
      {kUnsavedSave, L"_Save"}, {kUnsavedDiscard, L"_Discard"}, {kUnsavedEdit, L"_Edit"}, {0, nullptr}};
  const int first = dialog.AddButtons(-1, -2, kNewGroup, buttons);
  dialog.SetDefaultResult(kUnsavedSave);
  dialog.SetFocus(first);
  const int answer = dialog.Run();
  // Esc means staying in the editor, the same as the Edit button.
  if (answer == 27) return kUnsavedEdit;
  return answer == 13 ? int(kUnsavedSave) : answer;
}

CSaveAsDlg::CSaveAsDlg(Westring& fileName, EncodingKind& kind, int& codePage, bool& hasBom)
    : CFormatSelectDlg(Westring(L" Save As "), kind, codePage, hasBom, 1), fileName_(fileName), typed_(fileName) {
  Add<StaticText>(1, 1, Westring(L"File _name:"), -1, true);
  auto* field = Add<StringField>(13, 1, kNewGroup, &typed_, 44, kMaxFileName);
  SetFocus(field->Index());
}

int CSaveAsDlg::Execute() {
  // Every result of Run other than 13 is reported as 27.
  if (Run() != 13) return 27;
  Store();
  typed_.Trim();
  // A name made only of blanks counts as cancelling, and the caller's name keeps its old value.
  if (typed_.IsEmpty()) return 27;
  fileName_ = typed_;
  return 13;
}

void ReportOutOfMemory(const Westring& detail) {
  if (detail.IsEmpty()) {
    MessageBox(Westring(L"Error"), Westring(L"out of memory"), kAnswersOk, kMessageError);
  } else {
    MessageBox(Westring(L"Error"), Westring(L"out of memory"), detail, kAnswersOk, kMessageError);
  }
}

bool KeyWasPressed() {
  CConsole::TEvent event;
  // A timeout of 0 only polls: the loop drains the waiting events and stops at the first real key.
  while (g_console->GetEvent(event, 0)) {
    // A change of Shift state alone does not count, so holding a modifier does not stop the step.
    if (event.type == CConsole::TEvent::kKey && event.key != KC_SHIFTCHANGE) return true;
    // Closing the window stops the step too, and must still end the program.
    if (event.type == CConsole::TEvent::kTerminate) {
      // The event goes back into the queue, so the main loop still receives it after the step has
      // stopped.
      g_console->PutEvent(event);
      return true;
    }
  }
  return false;
}

CProgressWin::CProgressWin(const Westring& title) : Win(44, 5, Colour(kColourMessages), title, kQuarterUp) {}

void CProgressWin::SetText(const Westring& text) {
  // The window first appears with the first text, so a step that never reports shows nothing.
  if (!IsShown()) Show();
  ClearLine(1);
  WriteCentred(1, text);
}

}  // namespace VKEditor
