/*
 * Builds the Delete command's dialogs. CDeleteDlg asks the first question and, through Ask,
 * commits its read-only radio group and "No _Undelete" box into the fields that ReadOnlyChoice and
 * NoUndelete return. ConfirmTaggedDeletion is the second question for tagged entries; its OK
 * button is an EnterOnlyButton that turns any stray key into Cancel. AskFileToDelete edits a copy
 * of the name and writes it back only when OK is pressed on a non-empty answer.
 */
#include "fileops/delete_dialog.h"

#include <algorithm>

#include "console/console.h"
#include "core/utf8.h"
#include "fileops/delete.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/message_box.h"
#include "ui/push_button.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

const TButtonDef kOkCancel[] = {{13, L"_OK"}, {27, L"Cancel"}, {0, nullptr}};

// This rounds odd widths up and leaves even ones alone: 41 gives 42, and 42 stays 42.
int RoundUpToEven(int n) { return (n + 1) / 2 * 2; }

// The OK button of the second confirmation: while it has the focus, every
// key but Enter and the keys that move to Cancel cancels, so that only a
// deliberate Enter deletes.
class EnterOnlyButton : public PushButton {
 public:
  using PushButton::PushButton;
  // Any other key sets the dialog's result to 27, the Cancel code, and ends it. The listed keys go
  // to PushButton as usual.
  bool HandleEvent(UIEvent& event) override {
    if (event.kind == UIEvent::kKey) {
      switch (event.code) {
        case KC_ENTER:
        case KC_LEFT:
        case KC_RIGHT:
        case KC_UP:
        case KC_DOWN:
        case KC_TAB:
        case KC_SHIFT_TAB:
          break;
        default:
          dialog_->SetResult(27);
          return true;
      }
    }
    return PushButton::HandleEvent(event);
  }
};

int ScreenColumns() { return g_console ? g_console->Columns() : 80; }

}  // namespace

int CDeleteDlg::WidthFor(const Westring& first, const Westring& second, bool readOnlyRow) {
  // The 42 covers the radio row, whose last button starts at column 35. For example, lines of 30
  // and 25 with the row give 42+4=46 columns; without the row, short lines give at least 18+4=22.
  int content = std::max({18, first.Length(), second.Length(), readOnlyRow ? 42 : 0});
  return RoundUpToEven(content) + 4;
}

CDeleteDlg::CDeleteDlg(const Westring& first, const Westring& second, bool readOnlyRow, bool noUndeleteRow)
    : Dialog(WidthFor(first, second, readOnlyRow), 6 + (readOnlyRow ? 2 : 0) + (noUndeleteRow ? 1 : 0),
             Colour(kColourErrors), Westring(), kQuarterUp) {
  const int width = ClientWidth();
  Add<StaticText>((width - first.Length()) / 2, 0, first);
  Add<StaticText>((width - second.Length()) / 2, 1, second);
  int row = 3;
  if (readOnlyRow) {
    Add<StaticText>(1, row, Westring(L"Delete Read Only: "));
    Add<RadioButton>(19, row, kNewGroup, Westring(L"As_k"), &readOnly_, int(kReadOnlyAsk));
    Add<RadioButton>(27, row, kSameGroup, Westring(L"_All"), &readOnly_, int(kReadOnlyAll));
    Add<RadioButton>(35, row, kSameGroup, Westring(L"Non_e"), &readOnly_, int(kReadOnlyNone));
    ++row;
  }
  if (noUndeleteRow) Add<CheckBox>(1, row, kNewGroup, Westring(L"No _Undelete"), &noUndelete_);
  SetFocus(AddButtons(-1, -1, kNewGroup, kOkCancel));
}

bool CDeleteDlg::Ask() {
  // 13 is OK's code in kOkCancel. CommitAll runs only then, so a cancelled dialog leaves readOnly_
  // and noUndelete_ at their defaults.
  if (Run() != 13) return false;
  CommitAll();
  return true;
}

bool ConfirmTaggedDeletion(int count, const Westring& directory) {
  const Westring first = FromUtf8(Estring::Printf("You are deleting %d selected files from", count));
  const Westring second = ShortenMiddle(directory, ScreenColumns() - 10);
  const int content = RoundUpToEven(std::max(first.Length(), second.Length()));
  Dialog dialog(content + 4, 6, Colour(kColourErrors), Westring(), kQuarterUp);
  const int width = dialog.ClientWidth();
  dialog.Add<StaticText>((width - first.Length()) / 2, 0, first);
  dialog.Add<StaticText>((width - second.Length()) / 2, 1, second);
  // "[ OK ]  [ Cancel ]" is 18 columns.
  const int left = (width - 18) / 2;
  auto* ok = dialog.Add<EnterOnlyButton>(left, 3, kNewGroup, Westring(L"_OK"), 13);
  dialog.Add<PushButton>(left + 8, 3, kSameGroup, Westring(L"Cancel"), 27);
  // Focus starts on the EnterOnlyButton, so the first key other than Enter or movement cancels.
  dialog.SetFocus(ok->Index());
  return dialog.Run() == 13;
}

bool AskFileToDelete(Westring& name) {
  Westring text = name;
  Dialog dialog(74, 6, Colour(kColourMessages), Westring(), kQuarterUp);
  dialog.Add<StaticText>(1, 0, Westring(L"Delete the file:"));
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 70, 512);
  dialog.AddButtons(-1, -1, kNewGroup, kOkCancel);
  dialog.SetFocus(field->Index());
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  // An empty answer counts as a cancel, and name keeps its old value.
  if (text.IsEmpty()) return false;
  name = text;
  return true;
}
