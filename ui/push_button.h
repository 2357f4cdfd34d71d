#pragma once
// "[ label ]": ends the dialog with its code.

#include "ui/dialog_element.h"

class PushButton : public DialogElement {
 public:
  PushButton(Dialog* dialog, int column, int line, int group, const Westring& label, int code);

  // Return or Space while focused choose it; a left press on it focuses it
  // and the release on it that follows chooses it.
  bool HandleEvent(UIEvent& event) override;
  // Chooses it (unless disabled).
  void Activate() override;
  int GetType() const override { return kElementPushButton; }
  // The default button shows ► ◄ instead of its brackets while another kind
  // of element has the focus, so that the user sees what Enter does.
  void Draw() override;

  int Code() const noexcept { return code_; }
  const Westring& Label() const noexcept { return label_.text; }
  int Width() const noexcept { return label_.text.Length() + 4; }

 protected:
  HotKeyLabel label_;
  int code_;
};
