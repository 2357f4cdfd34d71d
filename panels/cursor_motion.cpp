#include "panels/cursor_motion.h"

#include <algorithm>

#include "console/console.h"
#include "panels/panel.h"
#include "panels/panel_layout.h"
#include "panels/panel_view.h"
#include "panels/status_line.h"
#include "settings/settings.h"

TCursorPlace PlaceCursor(int top, int index, int count, int pageSize) noexcept {
  if (count <= 0) return TCursorPlace{0, 0};
  pageSize = std::max(1, pageSize);
  index = std::clamp(index, 0, count - 1);
  // A page never starts later than needed to fill it: when the list
  // fits, its first entry is on the first row.
  top = std::clamp(top, 0, std::max(0, count - pageSize));
  if (index < top) {
    top = index;
  } else if (index >= top + pageSize) {
    top = index - pageSize + 1;
  }
  return TCursorPlace{top, index - top};
}

void SetPanelCursor(Panel& panel, int index) {
  const TPanelLayout layout = PanelLayout(panel);
  const int oldIndex = panel.CurrentIndex();
  const int oldTop = panel.top;
  const TCursorPlace place = PlaceCursor(panel.top, index, panel.entries.Count(), layout.PageSize());
  panel.top = place.top;
  panel.cursorRow = place.row;
  if (g_console == nullptr || !panel.shown || panel.content != kPanelShowsFiles) return;
  if (panel.style == kPanelTree || panel.style == kPanelTreeFull) return;

  const int newIndex = panel.CurrentIndex();
  const int shift = panel.top - oldTop;
  if (shift != 0 && !((shift == 1 || shift == -1) && layout.nameColumns == 1)) {
    DrawPanel(panel, true);
    return;
  }
  // Each line goes out in a write of its own, unbatched: a batch would
  // send the bounding box of the lines, which can be the whole panel, and
  // the scroll moves the device's pixels only outside a batch.
  if (shift != 0) {
    const CellRect rows = layout.EntryRect();
    if (shift > 0) {
      g_console->ScrollUp(rows.column, rows.line, rows.width, rows.height, 1, Colour(kColourPanel));
    } else {
      g_console->ScrollDown(rows.column, rows.line, rows.width, rows.height, 1, Colour(kColourPanel));
    }
  }
  // The page moves only as far as the cursor needs, so the line that came
  // in is the new cursor line.
  if (oldIndex != newIndex) DrawEntryLine(panel, oldIndex, false);
  DrawEntryLine(panel, newIndex, true);
  DrawStatusLine(panel, layout);
}

void MovePanelCursor(Panel& panel, int delta) {
  panel.quickSearch.Clear();
  const long target = static_cast<long>(panel.CurrentIndex()) + delta;
  SetPanelCursor(panel, static_cast<int>(std::clamp<long>(target, 0, std::max(0, panel.entries.Count() - 1))));
}

bool CursorKeyDelta(const Panel& panel, KeyCode key, int& delta) {
  const TPanelLayout layout = PanelLayout(panel);
  const int current = panel.CurrentIndex();
  const int count = panel.entries.Count();
  switch (key) {
    case KC_UP:
      delta = -1;
      return true;
    case KC_DOWN:
      delta = 1;
      return true;
    case KC_PGUP:
      delta = -std::max(1, layout.PageSize() - 1);
      return true;
    case KC_PGDN:
      delta = std::max(1, layout.PageSize() - 1);
      return true;
    case KC_HOME:
      delta = -current;
      return true;
    case KC_END:
      delta = std::max(0, count - 1) - current;
      return true;
    case KC_LEFT:
    case KC_RIGHT:
      if (layout.nameColumns <= 1) return false;
      delta = key == KC_LEFT ? -layout.rows : layout.rows;
      return true;
    default:
      return false;
  }
}

bool HandleCursorKey(Panel& panel, KeyCode key) {
  int delta = 0;
  if (!CursorKeyDelta(panel, key, delta)) return false;
  MovePanelCursor(panel, delta);
  return true;
}
