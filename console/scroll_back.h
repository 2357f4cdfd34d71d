#pragma once
// The lines that scrolled off the top of the console, with their colours,
// and the full-screen viewer that pages through them.

#include "console/cell.h"
#include "console/key_codes.h"
#include "core/object_store.h"
#include "ui/win.h"

class CConsole;

// Oldest line first; each entry is one whole screen line as it was saved.
class CScrollBackBuffer : public TObjectStore<CellString> {
 public:
  // A long session prints without end; the newest lines are what is looked
  // at, so the oldest go once the buffer holds this many.
  static constexpr int kMaxLines = 10000;

  explicit CScrollBackBuffer(int maxLines = kMaxLines) noexcept : maxLines_(maxLines < 1 ? 1 : maxLines) {}

  // Appends a copy of screen line `line` of console (its full width). When
  // the buffer then holds more than its limit plus a tenth of it, the oldest
  // lines beyond the limit are dropped in one step, so that a flood of output
  // costs no more per line than a short one.
  void SaveLine(const CConsole& console, int line);
  // Appends without dropping anything.
  void AppendLine(const CConsole& console, int line);
  // Destroys the newest count lines.
  void RemoveNewest(int count);
  int MaxLines() const noexcept { return maxLines_; }

 private:
  void DropOldest(int count);

  int maxLines_;
};

// The one buffer of the program.
extern CScrollBackBuffer g_scrollBack;

// Appends screen line `line` of g_console to g_scrollBack.
void SaveScreenLine(int line);

// Shows buffer lines from `top` over the whole screen. Keys move the view;
// it draws only while shown.
class CScrollBackViewer : public Win {
 public:
  // Opens on the newest lines.
  explicit CScrollBackViewer(const CScrollBackBuffer& buffer);

  void Draw() override;
  // Up, Down, PgUp, PgDn, Home and End move the view; false for Esc (and
  // for the program's end), which closes the viewer. Other keys do nothing.
  bool HandleKey(KeyCode key);
  int Top() const noexcept { return top_; }

 private:
  void DrawRow(int row);

  const CScrollBackBuffer& buffer_;
  int top_ = 0;  // buffer index of the line on the first row
};

// Runs the viewer on g_scrollBack with the current screen (all but its last
// two lines, the command line and the key bar) as the newest history, and
// mouse selection allowed over it. Returns on Esc; the buffer then holds
// exactly what it held before.
void ShowScrollBack();
