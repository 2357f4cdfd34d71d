/*
 * Start pins one cell, each MoveTo moves whichever edges last followed the pointer and returns the
 * old and new rectangles together for redrawing, and Finish and Hide report what to copy or clear.
 */
#include "console/mouse_selection.h"

void MouseSelection::Start(int column, int line) {
  dragging_ = true;
  shown_ = false;
  left_ = right_ = column;
  top_ = bottom_ = line;
  movingRight_ = movingBottom_ = true;
}

CellRect MouseSelection::MoveTo(int column, int line) {
  CellRect before = Rect();
  if (column < left_) {
    left_ = column;
    movingRight_ = false;
  } else if (column > right_) {
    right_ = column;
    movingRight_ = true;
  } else if (movingRight_) {
    right_ = column;
  } else {
    left_ = column;
  }
  if (line < top_) {
    top_ = line;
    movingBottom_ = false;
  } else if (line > bottom_) {
    bottom_ = line;
    movingBottom_ = true;
  } else if (movingBottom_) {
    bottom_ = line;
  } else {
    top_ = line;
  }
  shown_ = true;
  return UnionRect(before, Rect());
}

bool MouseSelection::Finish() {
  dragging_ = false;
  return shown_;
}

CellRect MouseSelection::Hide() {
  if (!shown_) return CellRect{};
  shown_ = false;
  return Rect();
}
