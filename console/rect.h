/*
 * A rectangle of cells whose right and bottom edges are exclusive, and the smallest rectangle that
 * covers two of them, where an empty one adds nothing.
 */
#pragma once

// A rectangle of cells: column, line, width, height.
struct CellRect {
  int column = 0;
  int line = 0;
  int width = 0;
  int height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  int Right() const { return column + width; }    // exclusive
  int Bottom() const { return line + height; }    // exclusive
  bool Contains(int c, int l) const { return c >= column && c < Right() && l >= line && l < Bottom(); }
};

// Example: {0,0,2,2} and {3,1,1,1} give left 0, top 0, right 4 and bottom 2, so the result is
// {0,0,4,2}.
inline CellRect UnionRect(const CellRect& a, const CellRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  int left = a.column < b.column ? a.column : b.column;
  int top = a.line < b.line ? a.line : b.line;
  int right = a.Right() > b.Right() ? a.Right() : b.Right();
  int bottom = a.Bottom() > b.Bottom() ? a.Bottom() : b.Bottom();
  return CellRect{left, top, right - left, bottom - top};
}
