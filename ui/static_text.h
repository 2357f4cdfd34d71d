#pragma once
// Text in a dialog. Never focused and never consumes events.

#include "ui/dialog_element.h"

class StaticText : public DialogElement {
 public:
  // attr -1 draws in the dialog's window colour. With hotKeyLabel a '_' in
  // text marks a hot key that focuses the element after the text (a label
  // before its field); otherwise '_' is shown as it is (file names).
  StaticText(Dialog* dialog, int column, int line, const Westring& text, int attr = -1, bool hotKeyLabel = false);

  void Activate() override;
  int GetType() const override { return kElementStaticText; }
  void Draw() override;

  // Redraws; blanks cover what a longer old text left.
  void SetText(const Westring& text);
  const Westring& Text() const noexcept { return label_.text; }

 private:
  HotKeyLabel label_;
  int attr_;
  int drawnLength_ = 0;
};
