/*
 * Draws the time in row 0 at the right edge. g_clock keeps the last text and column, so
 * UpdateClock rewrites only on a change. EraseClock blanks that area and resets g_clock, so the
 * next call draws again.
 */
#include "app/clock.h"

#include <time.h>

#include "console/console.h"
#include "core/estring.h"
#include "settings/settings.h"

namespace {

struct ClockState {
  Estring shown;
  int column = -1;
} g_clock;

Estring ClockText() {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  if (g_settings.timeMode == 24) return Estring::Printf(" %02d:%02d ", local.tm_hour, local.tm_min);
  // 12-hour form: hour 0 shows as 12a, and 13 shows as 1p.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return Estring::Printf(" %2d:%02d%c ", hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
}

}  // namespace

void UpdateClock(bool force) {
  if (!g_settings.clock || !g_console) return;
  CConsole& console = *g_console;
  const Estring text = ClockText();
  const int column = console.Columns() - text.Length();
  // A change in screen width moves the column, so the clock is drawn again even when the time is
  // the same.
  if (!force && column == g_clock.column && text.EqualsExact(g_clock.shown)) return;
  g_clock.shown = text;
  g_clock.column = column;
  console.WriteText(column, 0, text.c_str(), Colour(kColourClock));
}

void EraseClock() {
  // Whatever the clock covered is drawn again by the next full redraw; until
  // then the corner is blank.
  if (g_clock.column >= 0 && g_console)
    g_console->ClearArea(g_clock.column, 0, g_clock.shown.Length(), 1, g_console->DefaultAttribute());
  g_clock.shown.Clear();
  g_clock.column = -1;
}
