/*
 * Keeps copies of console screen lines, oldest first, in an object store of cell strings. SaveLine
 * appends through AppendLine and trims in bulk through DropOldest. Dropped line objects go to a
 * spare list, and AppendLine reuses them before allocating new ones.
 */
#include "console/scroll_back.h"

#include <algorithm>

#include "console/console.h"

CScrollBackBuffer g_scrollBack;

CScrollBackBuffer::~CScrollBackBuffer() {
  for (CellString* cells : spare_) delete cells;
}

void CScrollBackBuffer::AppendLine(const CConsole& console, int line) {
  // A line outside the console is ignored and nothing is appended.
  if (line < 0 || line >= console.Lines()) return;
  CellString* cells = nullptr;
  if (spare_.empty()) {
    cells = new CellString;
  } else {
    cells = spare_.back();
    spare_.pop_back();
    cells->Clear();
  }
  cells->Reserve(console.Columns());
  console.GetCells(0, line, console.Columns(), 1, *cells);
  Append(cells);
}

void CScrollBackBuffer::SaveLine(const CConsole& console, int line) {
  AppendLine(console, line);
  // With maxLines_ 10000, trimming waits until 11001 lines, then drops 1001 at once, back to
  // 10000.
  if (Count() > maxLines_ + maxLines_ / 10) DropOldest(Count() - maxLines_);
}

void CScrollBackBuffer::RemoveNewest(int count) {
  for (; count > 0 && Count() > 0; --count) {
    Seek(Count() - 1);
    DeleteCurrent();
  }
}

void CScrollBackBuffer::DropOldest(int count) {
  count = std::min(count, Count());
  if (count <= 0) return;
  // Removing from the front would move every pointer once per line: move
  // them once, putting the oldest last, and take them from the end.
  CellString** items = reinterpret_cast<CellString**>(Items());
  std::rotate(items, items + count, items + Count());
  for (; count > 0; --count) {
    Seek(Count() - 1);
    CellString* cells = DetachCurrent();
    // Keeps at most maxLines_/10+1 spares, 1001 for 10000, enough for one trim.
    if (spare_.size() < size_t(maxLines_) / 10 + 1)
      spare_.push_back(cells);
    else
      delete cells;
  }
}

void SaveScreenLine(int line) {
  if (g_console) g_scrollBack.SaveLine(*g_console, line);
}
