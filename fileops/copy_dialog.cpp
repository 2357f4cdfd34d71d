/*
 * Builds and runs the destination dialog of Copy and Move/Rename. The constructor lays out the
 * prompt, the destination field, an optional overwrite row and an optional dereference check box,
 * and it sizes the height with the same predicates that decide which of those rows exist. Ask
 * loops over Run. The switch keys and the chooser keys rewrite the field and run the dialog again,
 * 27 cancels, and any other result commits the controls and returns true.
 */
#include "fileops/copy_dialog.h"

#include "core/utf8.h"
#include "fileops/copy.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/message_box.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

CopyDialogChoosers g_copyDialogChoosers;

namespace {

constexpr int kWidth = 76;
constexpr int kFieldWidth = 72;
constexpr int kMaxDestination = 512;
constexpr int kPromptNameWidth = 55;
constexpr KeyCode kAltBackslash = 0x1002B, kAltD = 0x10020;

// The overwrite choice is offered only when several entries or a directory are involved.
bool OverwriteRow(const CopyDialogSetup& s) { return s.count > 1 || s.directory; }
// The dereference box is never offered for a move; a copy shows it with the overwrite row or for a
// single link.
bool DereferenceRow(const CopyDialogSetup& s) { return !s.move && (OverwriteRow(s) || (s.count == 1 && s.link)); }

int DialogHeight(const CopyDialogSetup& s) {
  // e.g. copying a directory shows both rows: 9, then 10 with the check box; moving one file gives
  // 7.
  int height = OverwriteRow(s) ? 9 : 7;
  if (DereferenceRow(s)) ++height;
  return height;
}

}  // namespace

Westring CopyPrompt(bool move, int count, const Westring& name) {
  if (count == 1)
    return Westring(move ? L"Move/Rename \"" : L"Copy \"") + ShortenMiddle(name, kPromptNameWidth) + L"\" to";
  return FromUtf8(Estring::Printf("%s %d file%c to", move ? "Move" : "Copy", count, count > 1 ? 's' : ' '));
}

Westring SwitchDestinationForm(const Westring& text, const Westring& destinationDirectory) {
  // e.g. "a/b/c" becomes "c", while "c" with "/tmp" becomes "/tmp/c"; a directory already ending
  // in "/", or an empty one, gets no second slash.
  const int slash = text.FindLast(L'/');
  if (slash >= 0) return text.Mid(slash + 1);
  Westring full = destinationDirectory;
  if (full.IsEmpty() || full[full.Length() - 1] != L'/') full += L'/';
  return full + text;
}

CCopyDlg::CCopyDlg(const CopyDialogSetup& setup)
    : Dialog(kWidth, DialogHeight(setup), Colour(kColourMessages), Westring(), kQuarterUp),
      setup_(setup),
      showsOverwrite_(OverwriteRow(setup)),
      showsDereference_(DereferenceRow(setup)),
      destination_(setup.destination) {
  Add<StaticText>(1, 1, CopyPrompt(setup.move, setup.count, setup.name));
  // The field, the radio buttons and the check box are each bound by pointer to the member that
  // holds their value.
  field_ = Add<StringField>(1, 2, kNewGroup, &destination_, kFieldWidth, kMaxDestination);
  int row = 4;
  if (showsOverwrite_) {
    Add<StaticText>(1, row, Westring(L"Overwrite"));
    Add<RadioButton>(11, row, kNewGroup, Westring(L"As_k"), &overwrite_, int(kOverwriteAsk));
    Add<RadioButton>(22, row, kSameGroup, Westring(L"_Always"), &overwrite_, int(kOverwriteAlways));
    Add<RadioButton>(33, row, kSameGroup, Westring(L"N_ever"), &overwrite_, int(kOverwriteNever));
    Add<RadioButton>(44, row, kSameGroup, Westring(L"If O_lder"), &overwrite_, int(kOverwriteIfOlder));
    ++row;
  }
  if (showsDereference_) Add<CheckBox>(1, row, kNewGroup, Westring(L"_Dereference Symbolic Links"), &dereference_);
  static const TButtonDef kButtons[] = {
      {13, L"_OK"}, {27, L"Cancel"}, {int(KC_F10), L"F10-_Tree"}, {int(kAltBackslash), L"Dir _Hist"}, {0, nullptr}};
  AddButtons(-1, -1, kNewGroup, kButtons);
  // Run returns these key codes as its result, and Ask acts on them.
  for (KeyCode key : {KC_F10, kAltBackslash, KC_F5, KC_F6, kAltD}) AddExitKey(key);
  SetFocus(field_->Index());
}

bool CCopyDlg::Ask() {
  for (;;) {
    const int result = Run();
    // 27 is the Cancel button's value in the button table.
    if (result == 27) return false;
    if (result == int(KC_F5) || result == int(KC_F6) || result == int(kAltD)) {
      // Focus returns to the field, and the loop runs the dialog again with the rewritten text.
      field_->SetText(SwitchDestinationForm(field_->Text(), setup_.destinationDirectory));
      SetFocus(field_->Index());
      continue;
    }
    if (result == int(KC_F10) || result == int(kAltBackslash)) {
      const bool tree = result == int(KC_F10);
      // An unset chooser leaves the field unchanged, and only the focus is reset.
      const auto& choose = tree ? g_copyDialogChoosers.chooseFromTree : g_copyDialogChoosers.chooseFromHistory;
      Westring directory;
      if (choose && choose(directory)) {
        // A directory from the history names where to put the entries.
        if (!tree && (directory.IsEmpty() || directory[directory.Length() - 1] != L'/')) directory += L'/';
        field_->SetText(directory);
      }
      SetFocus(field_->Index());
      continue;
    }
    // Any other result, such as OK, ends the loop after the controls are committed.
    CommitAll();
    return true;
  }
}
