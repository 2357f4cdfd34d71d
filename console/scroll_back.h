#pragma once
// The lines that scrolled off the top of the console, with their colours.
// The full-screen viewer that pages through them is ui/scroll_back_viewer.h.

#include <vector>

#include "console/cell.h"
#include "core/object_store.h"

class CConsole;

// Oldest line first; each entry is one whole screen line as it was saved.
class CScrollBackBuffer : public TObjectStore<CellString> {
 public:
  // A long session prints without end; the newest lines are what is looked
  // at, so the oldest go once the buffer holds this many.
  static constexpr int kMaxLines = 10000;

  explicit CScrollBackBuffer(int maxLines = kMaxLines) noexcept : maxLines_(maxLines < 1 ? 1 : maxLines) {}
  ~CScrollBackBuffer() override;

  // Appends a copy of screen line `line` of console (its full width). When
  // the buffer then holds more than its limit plus a tenth of it, the oldest
  // lines beyond the limit are dropped in one step, so that a flood of output
  // costs no more per line than a short one.
  void SaveLine(const CConsole& console, int line);
  // Appends without dropping anything.
  void AppendLine(const CConsole& console, int line);
  // Destroys the newest count lines.
  void RemoveNewest(int count);

 private:
  void DropOldest(int count);

  int maxLines_;
  // Lines dropped at the limit, kept to take the next lines saved: a flood
  // of output then allocates nothing per line.
  std::vector<CellString*> spare_;
};

// The one buffer of the program.
extern CScrollBackBuffer g_scrollBack;

// Appends screen line `line` of g_console to g_scrollBack.
void SaveScreenLine(int line);
