#pragma once
// "(•) label": one choice of a group sharing an int variable. Focusing a
// radio button selects it, so the arrows that move the focus in the group
// choose.

#include "ui/dialog_element.h"

class RadioButton : public DialogElement {
 public:
  // The button whose value the variable holds becomes its group's last
  // focused member, so that Tab into the group lands on the choice.
  RadioButton(Dialog* dialog, int column, int line, int group, const Westring& label, int* variable, int value);

  // A left press on the box or the label focuses it (and so selects it).
  bool HandleEvent(UIEvent& event) override;
  int GetType() const override { return kElementRadioButton; }
  // Gaining the focus stores the value and redraws the group.
  void SetFocused(bool focused) override;
  void Draw() override;

 private:
  HotKeyLabel label_;
  int* variable_;
  int value_;
};
