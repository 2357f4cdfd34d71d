/*
 * Both dialogs run in a loop until the user presses Esc (result 27) or enters text that
 * IsValidExpression accepts. A syntax error shows a message box and reopens the dialog with the
 * text still there. Editing happens in a local copy that field->Commit fills, and the caller's
 * string is only assigned on success, so cancelling leaves it unchanged. The group dialog keeps
 * its last accepted expression in a function-local static, which is offered again on the next
 * call.
 */
#include "panels/selection_dialogs.h"

#include "core/utf8.h"
#include "panels/expression.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kMaxExpression = 512;
constexpr KeyCode kAltD = 0x10020;

// Starts as "*" on the first call and changes only when a group expression is accepted.
Westring& LastGroupExpression() {
  static Westring expression(L"*");
  return expression;
}

// "/directories" is exactly 12 characters, and %-12s pads "" to 12 spaces, so both titles have the
// same length.
Westring GroupTitle(bool select, bool directories) {
  return FromUtf8(Estring::Printf("%s the files%-12s", select ? "Select" : "Unselect",
                                  directories ? "/directories" : ""));
}

}  // namespace

bool AskGroupExpression(bool select, bool& directoriesTakePart, Westring& expression) {
  Westring text = LastGroupExpression();
  Dialog dialog(-1, 6, 34, 10, Colour(kColourMessages), GroupTitle(select, directoriesTakePart));
  StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 30, kMaxExpression);
  dialog.Add<StaticText>(19, 3, Westring(L" Alt-D=Dirs "));
  dialog.AddExitKey(kAltD);
  for (;;) {
    // Cleared before each Run, so a round does not start with the result of the last one.
    dialog.SetResult(0);
    const int result = dialog.Run();
    // Alt-D flips the setting, retitles the dialog and reopens it without checking the text.
    if (result == int(kAltD)) {
      directoriesTakePart = !directoriesTakePart;
      dialog.SetTitle(GroupTitle(select, directoriesTakePart));
      continue;
    }
    // Cancelling keeps any Alt-D toggles in directoriesTakePart, even though the expression is not
    // returned.
    if (result == 27) return false;
    field->Commit();
    if (!IsValidExpression(text)) {
      MessageBox(Westring(L"Error"), Westring(L"Syntax error in search expression"), kAnswersOk, kMessageError);
      continue;
    }
    LastGroupExpression() = text;
    expression = text;
    return true;
  }
}

bool AskPanelFilter(int side, Westring& filter) {
  Westring text = filter;
  const Westring title = FromUtf8(Estring::Printf("Filter for %s panel", side == 0 ? "left" : "right"));
  Dialog dialog(-1, 5, 76, 8, Colour(kColourMessages), title);
  StringField* field = dialog.Add<StringField>(1, 2, kNewGroup, &text, 72, kMaxExpression);
  for (;;) {
    dialog.SetResult(0);
    if (dialog.Run() == 27) return false;
    field->Commit();
    // An empty filter is no filter at all.
    Westring trimmed = text;
    trimmed.Trim();
    // The trimmed copy only tests for emptiness. The untrimmed text is stored, so a filter of
    // blanks is accepted, and the scan's filter trims it again.
    if (!trimmed.IsEmpty() && !IsValidExpression(text)) {
      MessageBox(Westring(L"Error"), Westring(L"Syntax error in expression"), kAnswersOk, kMessageError);
      continue;
    }
    filter = text;
    return true;
  }
}
