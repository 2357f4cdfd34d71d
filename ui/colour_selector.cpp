/*
 * Edits a byte the caller owns through a 16 by 8 grid of three-column cells, where the cell index
 * is the attribute. Keys and clicks work out a cell index and pass it to Choose, which clamps it
 * into the grid, stores it and redraws. Draw brackets the cell that equals the stored value.
 */
#include "ui/colour_selector.h"

#include <algorithm>

#include "ui/dialog.h"

ColourSelector::ColourSelector(Dialog* dialog, int column, int line, int group, uint8_t* attr)
    : DialogElement(dialog, column, line, group), attr_(attr) {}

void ColourSelector::Choose(int attr) {
  if (!attr_) return;
  *attr_ = uint8_t(std::max(0, std::min(attr, kColumns * kRows - 1)));
  Redraw();
}

bool ColourSelector::HandleEvent(UIEvent& event) {
  // The mask lets a stored value above 127 still navigate, from its low seven bits: 200 moves from
  // 72.
  const int current = attr_ ? *attr_ & 0x7F : 0;
  if (event.kind == UIEvent::kKey) {
    switch (event.code) {
      case KC_LEFT:
        Choose(current - 1);
        return true;
      case KC_RIGHT:
        Choose(current + 1);
        return true;
      case KC_UP:
        // Up on the top row and Down on the bottom row leave the choice where it is.
        Choose(current >= kColumns ? current - kColumns : current);
        return true;
      case KC_DOWN:
        Choose(current + kColumns < kColumns * kRows ? current + kColumns : current);
        return true;
      case KC_HOME:
        Choose(0);
        return true;
      case KC_END:
        Choose(kColumns * kRows - 1);
        return true;
      case KC_PGUP:
        Choose(current % kColumns);
        return true;
      case KC_PGDN:
        // Cell 37 (row 2, column 5) goes to 7 × 16 + 5 = 117.
        Choose((kRows - 1) * kColumns + current % kColumns);
        return true;
      default:
        return false;
    }
  }
  if (!event.IsMouse()) return false;
  const int x = event.column - column_, y = event.line - line_;
  // A click outside the grid returns false, so later elements may take it.
  if (x < 0 || x >= kWidth || y < 0 || y >= kRows) return false;
  switch (event.kind) {
    case UIEvent::kLeftPress:
    case UIEvent::kLeftDoubleClick:
    case UIEvent::kLeftDrag:
      dialog_->SetFocus(index_);
      if (!IsFocused()) return true;
      // A click at x = 7, y = 1 picks cell column 7 / 3 = 2, that is 16 + 2 = 18.
      Choose(y * kColumns + x / kCellWidth);
      if (event.kind == UIEvent::kLeftDoubleClick) dialog_->SetResult(dialog_->EnterResult());
      return true;
    default:
      return true;
  }
}

void ColourSelector::Draw() {
  const bool focused = IsFocused();
  // A stored value above 127 matches no cell, so no bracket is drawn.
  const int chosen = attr_ && *attr_ < kColumns * kRows ? *attr_ : -1;
  const Attribute bracket = dialog_->GetColour(focused ? 2 : 0);
  for (int attr = 0; attr < kColumns * kRows; ++attr) {
    const int x = column_ + (attr % kColumns) * kCellWidth, y = line_ + attr / kColumns;
    if (attr == chosen) {
      dialog_->WriteText(x, y, L"[", bracket);
      dialog_->WriteText(x + 1, y, L"x", Attribute(attr));
      dialog_->WriteText(x + 2, y, L"]", bracket);
    } else {
      dialog_->WriteText(x, y, L" x ", Attribute(attr));
    }
  }
  // The focus shows as the bracket's colour (colour 2 rather than the window attribute), so the
  // cursor is hidden.
  if (focused) dialog_->HideCursor();
}
