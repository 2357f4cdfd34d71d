#pragma once
// The full-screen viewer that pages through the lines that scrolled off the
// top of the console (console/scroll_back.h).

#include "console/key_codes.h"
#include "console/scroll_back.h"
#include "ui/win.h"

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
