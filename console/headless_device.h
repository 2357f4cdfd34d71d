#pragma once
// A console device with no display, for tests and benchmarks: it remembers
// what it was asked to show so that a test can check redraws, and keeps a
// clipboard of its own.

#include <vector>

#include "console/console_device.h"

class HeadlessDevice : public ConsoleDevice {
 public:
  // Stands in for a screen of limited size when maxColumns or maxLines is set.
  void FitSize(TScreenSize& size) override {
    if (maxColumns > 0 && size.columns > maxColumns) size.columns = maxColumns;
    if (maxLines > 0 && size.lines > maxLines) size.lines = maxLines;
  }
  void Resize(int columns, int lines, const Estring& fontFamily, int fontSize) override;
  void Render(const CellRect& rect) override;
  void Scroll(const CellRect& rect, int count, bool up, Attribute fill) override;
  void CursorChanged(int oldColumn, int oldLine) override { ++cursorChanges; }
  void SetTitle(const Westring& text) override { title = text; }
  void SetIcons(const std::vector<Estring>& files) override { icons = files; }
  void CopyToClipboard(const Westring& text) override { clipboard = text; }
  bool GetClipboardText(Westring& text) override {
    text = clipboard;
    return true;
  }
  void Beep() override { ++beeps; }

  void ClearRecord() {
    renders.clear();
    scrolls.clear();
    cursorChanges = 0;
  }

  struct ScrollRecord {
    CellRect rect;
    int count;
    bool up;
  };
  std::vector<CellRect> renders;
  std::vector<ScrollRecord> scrolls;
  int cursorChanges = 0;
  int resizes = 0;
  int beeps = 0;
  int maxColumns = 0, maxLines = 0;  // 0: no limit
  Westring title;
  Westring clipboard;
  std::vector<Estring> icons;
};
