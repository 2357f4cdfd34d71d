#pragma once
// A choice of console attribute: a grid of the attributes 0..127, sixteen
// foregrounds across and eight backgrounds down, each cell drawn in its
// own colours. The chosen cell is bracketed.

#include <cstdint>

#include "ui/dialog_element.h"

class ColourSelector : public DialogElement {
 public:
  static constexpr int kColumns = 16;
  static constexpr int kRows = 8;
  static constexpr int kCellWidth = 3;
  static constexpr int kWidth = kColumns * kCellWidth;

  // An attribute above 127 shows no choice until a key or click makes one.
  ColourSelector(Dialog* dialog, int column, int line, int group, uint8_t* attr);

  // Arrows move by a cell, Home and End go to the first and last cell, Page
  // Up and Page Down to the top and bottom row; a click chooses a cell and
  // a double click ends the dialog with its default result.
  bool HandleEvent(UIEvent& event) override;
  int GetType() const override { return kElementColourSelector; }
  void Draw() override;

 private:
  void Choose(int attr);

  uint8_t* attr_;
};
