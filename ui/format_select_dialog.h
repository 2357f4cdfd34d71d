#pragma once
// CFormatSelectDlg: the choice of a file's encoding (viewer Alt+E, editor
// Alt+E) and, with rows added above by a derived dialog, the format part of
// the editor's Save As.

#include "core/westring.h"
#include "encoding/encoding_kind.h"
#include "ui/dialog.h"

class CheckBox;

class CFormatSelectDlg : public Dialog {
 public:
  // The radio choices, in their order on the screen.
  enum Choice { kChoiceCodePage = 0, kChoiceUtf8 = 1, kChoiceUtf16 = 2, kChoiceUtf32 = 3 };

  // 60 columns by 9 + extraRows lines, centred, the title in the top
  // frame line. The controls start on client row 1 + extraRows; the rows
  // above them are the derived dialog's. The references are read now and
  // written only when Enter ends Execute.
  CFormatSelectDlg(const Westring& title, EncodingKind& kind, int& codePage, bool& hasBom, int extraRows = 0);

  // Runs the dialog. Enter stores the kind (UTF-16 and UTF-32 in the byte
  // order of Big-Endian), the code page and Byte Order Mark; Esc changes
  // nothing. Returns 13 or 27.
  int Execute();
  // What Enter does, for a derived dialog that runs a loop of its own:
  // commits every control and stores the choice through the references.
  void Store();

  // What the controls show now.
  EncodingKind ChosenKind() const noexcept;

 protected:
  // A new radio choice decides Byte Order Mark: back to the first choice,
  // it is as it was at the start; UTF-16 and UTF-32 want one.
  void FocusChanged() override;

 private:
  EncodingKind& kind_;
  int& codePage_;
  bool& hasBom_;
  int extraRows_;
  int choice_;
  int initialChoice_;
  int shownChoice_;  // the choice FocusChanged saw last
  int codePageValue_;
  bool bom_;
  bool initialBom_;
  bool bigEndian_;
  CheckBox* bomBox_ = nullptr;
};
