#pragma once
// "[X] label": a bool switch, and its three-state sibling.

#include <cstdint>

#include "ui/dialog_element.h"

class CheckBox : public DialogElement {
 public:
  // The label stands right of the box (from column + 5) or, with
  // labelLeft, left of it, ending two columns before the box.
  CheckBox(Dialog* dialog, int column, int line, int group, const Westring& label, bool* value,
           bool labelLeft = false);

  // Insert sets, Delete clears, Space toggles; the keys are still passed on
  // to the dialog. A left press on the box or the label focuses it, the
  // release there toggles it.
  bool HandleEvent(UIEvent& event) override;
  // Focuses the box and toggles it as Space does.
  void Activate() override;
  int GetType() const override { return kElementCheckBox; }
  void Draw() override;

 protected:
  virtual wchar_t Mark() const;
  virtual void Set();
  virtual void Clear();
  virtual void Toggle();
  bool OnLabelOrBox(const UIEvent& event) const;

  HotKeyLabel label_;
  bool* value_;
  bool labelLeft_;
};

// A byte 0..2 shown as " ", "·" and "X". Setting and toggling both advance
// it 0 → 1 → 2 → 0; Delete leaves it.
class CheckBox3S : public CheckBox {
 public:
  CheckBox3S(Dialog* dialog, int column, int line, int group, const Westring& label, uint8_t* value,
             bool labelLeft = false);
  int GetType() const override { return kElementCheckBox3S; }

 protected:
  wchar_t Mark() const override;
  void Set() override { Toggle(); }
  void Clear() override {}
  void Toggle() override;

 private:
  uint8_t* state_;
};
