/*
 * Counts resizes and records every rendered rectangle and scroll request, dropping the font and
 * fill arguments, for tests to inspect.
 */
#include "console/headless_device.h"

void HeadlessDevice::Resize(int columns, int lines, const Estring& fontFamily, int fontSize) { ++resizes; }

void HeadlessDevice::Render(const CellRect& rect) { renders.push_back(rect); }

void HeadlessDevice::Scroll(const CellRect& rect, int count, bool up, Attribute fill) {
  scrolls.push_back(ScrollRecord{rect, count, up});
}
