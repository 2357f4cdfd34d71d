/*
 * Builds and runs the encoding dialog. Four radio buttons share choice_, and beside them are a
 * code-page field and the Byte Order Mark and Big-Endian boxes, all editing copies held in the
 * dialog. FocusChanged keeps the BOM copy in step with the radio choice. Only Store, reached from
 * Execute on Enter, writes the copies back through the caller's references.
 */
#include "ui/format_select_dialog.h"

#include "encoding/code_page_text.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

// Both byte orders of a format map to one radio choice, and the order is kept in bigEndian_
// instead. Every other kind falls to the code page choice.
int ChoiceOf(EncodingKind kind) {
  switch (kind) {
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      return CFormatSelectDlg::kChoiceUtf32;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      return CFormatSelectDlg::kChoiceUtf16;
    case EncodingKind::UTF8:
      return CFormatSelectDlg::kChoiceUtf8;
    default:
      return CFormatSelectDlg::kChoiceCodePage;
  }
}

}  // namespace

// An extraRows below zero counts as zero in both the height and the row offset.
CFormatSelectDlg::CFormatSelectDlg(const Westring& title, EncodingKind& kind, int& codePage, bool& hasBom,
                                   int extraRows)
    : Dialog(60, 9 + (extraRows > 0 ? extraRows : 0), Colour(kColourMessages), title),
      kind_(kind),
      codePage_(codePage),
      hasBom_(hasBom),
      extraRows_(extraRows > 0 ? extraRows : 0),
      choice_(ChoiceOf(kind)),
      initialChoice_(choice_),
      shownChoice_(choice_),
      codePageValue_(ResolveCodePage(codePage)),
      bom_(hasBom),
      initialBom_(hasBom),
      bigEndian_(IsBigEndian(kind)) {
  // Client row 1 plus the derived dialog's rows: with extraRows 2 the controls start on row 3.
  const int top = 1 + extraRows_;
  Add<StaticText>(1, top, Westring(L"File Format:"));
  // The buttons are attached in Choice order, so a choice value is an offset from the first
  // button's index.
  RadioButton* first = Add<RadioButton>(14, top, kNewGroup, Westring(L"_Code Page"), &choice_, int(kChoiceCodePage));
  Add<RadioButton>(14, top + 1, kSameGroup, Westring(L"UTF-_8"), &choice_, int(kChoiceUtf8));
  Add<RadioButton>(14, top + 2, kSameGroup, Westring(L"UTF-1_6"), &choice_, int(kChoiceUtf16));
  Add<RadioButton>(14, top + 3, kSameGroup, Westring(L"UTF-_32"), &choice_, int(kChoiceUtf32));
  Add<StaticText>(34, top, Westring(L"Code _Page:"), -1, true);
  Add<IntegerField>(45, top, kNewGroup, &codePageValue_, 5);
  bomBox_ = Add<CheckBox>(34, top + 2, kNewGroup, Westring(L"_Byte Order Mark"), &bom_);
  Add<CheckBox>(34, top + 3, kNewGroup, Westring(L"Big-_Endian"), &bigEndian_);
  // Focuses the button of the current choice: UTF-16 (2) focuses the first button's index + 2.
  SetFocus(first->Index() + choice_);
}

EncodingKind CFormatSelectDlg::ChosenKind() const noexcept {
  switch (choice_) {
    case kChoiceUtf8:
      return EncodingKind::UTF8;
    case kChoiceUtf16:
      return bigEndian_ ? EncodingKind::UTF16BE : EncodingKind::UTF16LE;
    case kChoiceUtf32:
      return bigEndian_ ? EncodingKind::UTF32BE : EncodingKind::UTF32LE;
    default:
      return EncodingKind::CodePage;
  }
}

void CFormatSelectDlg::FocusChanged() {
  // Runs on every focus change but acts only when the radio choice has moved since the last call.
  if (choice_ == shownChoice_) return;
  shownChoice_ = choice_;
  if (choice_ == initialChoice_) {
    bom_ = initialBom_;
  } else if (choice_ == kChoiceUtf16 || choice_ == kChoiceUtf32) {
    bom_ = true;
  } else {
    // Moving to code page or UTF-8, other than as the initial choice, leaves the BOM as the user
    // set it.
    return;
  }
  // The box shows bom_, which changed behind its back, so it is redrawn.
  if (bomBox_) Redraw(bomBox_->Index());
}

int CFormatSelectDlg::Execute() {
  // Any result but Enter, exit keys included, is reported as 27 and leaves the references
  // untouched.
  if (Run() != 13) return 27;
  Store();
  return 13;
}

void CFormatSelectDlg::Store() {
  // Controls hold their edits until committed, so CommitAll must come before codePageValue_ and
  // the flags are read.
  CommitAll();
  kind_ = ChosenKind();
  codePage_ = codePageValue_;
  hasBom_ = bom_;
}
