#pragma once
// Selecting screen text by dragging: which cells are selected and which edges
// the pointer moves. Pure cell arithmetic; the console owns the drawing.

#include "console/rect.h"

class MouseSelection {
 public:
  // Starts a selection at one cell (the selection is not shown until the
  // pointer moves).
  void Start(int column, int line);
  // Grows or shrinks toward the pointer; returns the rectangle that must be
  // redrawn (old and new selection together).
  CellRect MoveTo(int column, int line);
  // Ends the drag; returns whether a selection was shown (and must be copied).
  bool Finish();
  // Hides a shown selection; returns the rectangle to redraw (empty if none).
  CellRect Hide();

  bool IsDragging() const { return dragging_; }
  bool IsShown() const { return shown_; }
  bool Contains(int column, int line) const {
    return shown_ && column >= left_ && column <= right_ && line >= top_ && line <= bottom_;
  }
  CellRect Rect() const { return CellRect{left_, top_, right_ - left_ + 1, bottom_ - top_ + 1}; }

 private:
  bool dragging_ = false;
  bool shown_ = false;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // inclusive
  bool movingRight_ = true;   // which horizontal edge follows the pointer
  bool movingBottom_ = true;  // which vertical edge follows the pointer
};
