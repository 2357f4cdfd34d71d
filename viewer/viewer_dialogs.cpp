/*
 * Builds the viewer's search, goto-line and goto-offset dialogs. Each binds local copies to its
 * controls and only copies them into the caller's variables after the dialog returned 13 and
 * CommitAll stored the fields. ParseHexOffset turns the offset dialog's text into a byte offset.
 */
#include "viewer/viewer_dialogs.h"

#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/dialog.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kMaxSearchText = 256;

// A one-field dialog: Enter accepts, Esc cancels.
bool RunFieldDialog(Dialog& dialog) { return dialog.Run() == 13; }

}  // namespace

bool AskSearch(Westring& text, ViewerSearchOptions& options) {
  Westring typed = text;
  bool caseSensitive = options.caseSensitive, reverse = options.reverse, wholeWord = options.wholeWord;
  Dialog dialog(65, 7, Colour(kColourMessages), Westring(L" Search "));
  dialog.Add<StaticText>(2, 0, Westring(L"Search for:"));
  auto* field = dialog.Add<StringField>(14, 0, kNewGroup, &typed, 40, kMaxSearchText);
  dialog.Add<CheckBox>(2, 2, kNewGroup, Westring(L"Case Sensitive"), &caseSensitive);
  dialog.Add<CheckBox>(24, 2, kNewGroup, Westring(L"Reverse"), &reverse);
  dialog.Add<CheckBox>(39, 2, kNewGroup, Westring(L"Whole Word"), &wholeWord);
  dialog.Add<PushButton>(20, 4, kNewGroup, Westring(L"_OK"), 13);
  dialog.Add<PushButton>(30, 4, kSameGroup, Westring(L"Cancel"), 27);
  dialog.SetFocus(field->Index());
  // The OK button ends the dialog with 13 and Cancel with 27; anything but 13 leaves text and
  // options untouched.
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  text = typed;
  options.caseSensitive = caseSensitive;
  options.reverse = reverse;
  options.wholeWord = wholeWord;
  return true;
}

bool AskGotoLine(int& line) {
  int number = 0;
  Dialog dialog(27, 5, Colour(kColourMessages), Westring(L" Goto Line "));
  dialog.Add<StaticText>(1, 1, Westring(L"Line to go to:"));
  auto* field = dialog.Add<IntegerField>(16, 1, kNewGroup, &number, 8);
  // The field starts empty instead of showing the bound 0.
  field->SetText(Westring());
  dialog.SetFocus(field->Index());
  if (!RunFieldDialog(dialog)) return false;
  dialog.CommitAll();
  line = number;
  return true;
}

int64_t ParseHexOffset(const Westring& text) {
  uint64_t value = 0;
  // Stops at the first character that is not a hex digit, so "1fz" gives 0x1F, while "" or "z1"
  // gives 0.
  for (const wchar_t* s = text.c_str(); *s; ++s) {
    int digit;
    if (*s >= L'0' && *s <= L'9') {
      digit = *s - L'0';
    } else if (*s >= L'a' && *s <= L'f') {
      digit = *s - L'a' + 10;
    } else if (*s >= L'A' && *s <= L'F') {
      digit = *s - L'A' + 10;
    } else {
      break;
    }
    // Each digit shifts the value four bits left; sixteen digits fill all 64 bits.
    value = value << 4 | uint64_t(digit);
  }
  // Sixteen digits can exceed the largest offset; such a number is past
  // the end of any file.
  return value > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(value);
}

bool AskGotoOffset(int64_t& offset) {
  Westring text;
  Dialog dialog(35, 5, Colour(kColourMessages), Westring(L" Goto Offset "));
  dialog.Add<StaticText>(1, 1, Westring(L"Offset to go to: 0x"));
  // 12 columns wide and at most 16 characters, as many hex digits as a 64-bit value holds.
  auto* field = dialog.Add<StringField>(20, 1, kNewGroup, &text, 12, 16);
  dialog.SetFocus(field->Index());
  if (!RunFieldDialog(dialog)) return false;
  dialog.CommitAll();
  offset = ParseHexOffset(text);
  return true;
}
