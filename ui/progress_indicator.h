#pragma once
// A bar of width cells showing a fraction 0.0..1.0 as full blocks followed
// by light shade. Redrawn by its owner; never focused.

#include "ui/dialog_element.h"

class ProgressIndicator : public DialogElement {
 public:
  ProgressIndicator(Dialog* dialog, int column, int line, int width, const double* fraction);

  int GetType() const override { return kElementProgressIndicator; }
  void Draw() override;

  // Full cells for a fraction: width × fraction truncated, within 0..width
  // (NaN counts as 0).
  static int FilledCells(int width, double fraction);

 private:
  int width_;
  const double* fraction_;
};
