#pragma once
// A headless 80 x 25 console for the dialog tests: events are queued before
// a dialog runs, and Run(0) handles everything queued and then returns 0
// (the queue is empty, so the zero wait runs out at once), which leaves
// the dialog open for the test to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/console_test.h"
#include "ui/win.h"

class UiTest : public ConsoleTest {
 protected:
  void Keys(const std::vector<KeyCode>& codes) {
    for (KeyCode code : codes) Key(code);
  }
  void Terminate() {
    TConsoleEvent e;
    e.type = TConsoleEvent::kTerminate;
    console_.PutEvent(e);
  }
  // Screen coordinates; button 1 left, 2 right.
  void Mouse(int32_t type, int button, int column, int line) {
    TConsoleEvent e;
    e.type = type;
    e.key = button;
    e.column = column;
    e.line = line;
    console_.PutEvent(e);
  }
  // Client coordinates of w.
  void Press(const Win& w, int column, int line, int button = 1) {
    Mouse(TConsoleEvent::kButtonPress, button, w.ClientLeft() + column, w.ClientTop() + line);
  }
  void Release(const Win& w, int column, int line, int button = 1) {
    Mouse(TConsoleEvent::kButtonRelease, button, w.ClientLeft() + column, w.ClientTop() + line);
  }
  void Click(const Win& w, int column, int line, int button = 1) {
    Press(w, column, line, button);
    Release(w, column, line, button);
  }
  void DoubleClick(const Win& w, int column, int line) {
    Mouse(TConsoleEvent::kDoubleClick, 1, w.ClientLeft() + column, w.ClientTop() + line);
  }
  void Drag(const Win& w, int column, int line) {
    Mouse(TConsoleEvent::kMotion, 1, w.ClientLeft() + column, w.ClientTop() + line);
  }

  // count cells of a client line of w.
  std::wstring ClientText(const Win& w, int column, int line, int count) const {
    return Row(w.ClientTop() + line).substr(size_t(w.ClientLeft()) + size_t(column), size_t(count));
  }
  Attribute ClientAttr(const Win& w, int column, int line) const {
    return console_.CellAt(w.ClientLeft() + column, w.ClientTop() + line).attr;
  }
  std::vector<Cell> Snapshot() const {
    return std::vector<Cell>(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  }
  // A screen where every cell differs from its neighbours, so that a
  // misplaced restore shows.
  void FillPattern() {
    for (int l = 0; l < console_.Lines(); ++l)
      for (int c = 0; c < console_.Columns(); ++c)
        console_.FillCells(c, l, 1, Cell{wchar_t(L'A' + (c + l) % 26), Attribute(0x10 + (c + 3 * l) % 0x60)});
  }
};
