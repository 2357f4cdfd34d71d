#pragma once
// An invisible element that ends the dialog with a key's code when the key
// reaches the dialog unconsumed (F2, F10, Alt+backslash...). Never focused.

#include "ui/dialog_element.h"

class ExitKey : public DialogElement {
 public:
  ExitKey(Dialog* dialog, KeyCode code);

  void Activate() override;
  int GetType() const override { return kElementExitKey; }
};
