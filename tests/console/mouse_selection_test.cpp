// Selecting screen text with the pointer: which presses it takes, what
// reaches the clipboard, how selected cells are shown.

#include "console/mouse_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"

namespace {

struct Screen {
  Screen() : device(new HeadlessDevice), console(std::unique_ptr<ConsoleDevice>(device)) {
    // Two lines of text with trailing blanks inside the selectable area.
    console.WriteText(2, 3, L"hello   ", 0x1E);
    console.WriteText(2, 4, L"world wide", 0x1E);
    console.SetSelectionArea(0, 1, 79, 22);
    // Clears the record so that the drawing done by the setup is not counted in the renders a test
    // inspects.
    device->ClearRecord();
  }

  // Drains the queue with a zero wait, so it returns at once with only what the pointer calls
  // queued.
  std::vector<TConsoleEvent> TakeEvents() {
    std::vector<TConsoleEvent> events;
    TConsoleEvent e;
    while (console.GetEvent(e, 0)) events.push_back(e);
    return events;
  }

  // Declared before console so that it is initialized first, because the console's initializer
  // hands this same pointer over as its owned device.
  HeadlessDevice* device;
  CConsole console;
};

TEST(ConsoleSelection, PressInsideTheAreaIsTakenAndOutsideIsQueued) {
  struct Case {
    const char* name;
    int column, line, button;
    bool queued;
  } const cases[] = {
      {"left inside", 5, 3, 1, false},  {"right inside", 5, 3, 2, false}, {"top-left corner of the area", 0, 1, 1, false},
      {"above the area", 5, 0, 1, true}, {"below the area", 5, 23, 2, true}, {"other button below", 5, 24, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    EXPECT_TRUE(s.console.PointerPress(c.column, c.line, c.button, false, 4));
    const std::vector<TConsoleEvent> events = s.TakeEvents();
    if (!c.queued) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TConsoleEvent::kButtonPress);
    EXPECT_EQ(events[0].key, c.button);
    EXPECT_EQ(events[0].column, c.column);
    EXPECT_EQ(events[0].line, c.line);
    EXPECT_EQ(events[0].shift, 4);
  }
}

// After a reset, a press at (0,0) is still queued, because an area of all zeros does not count as
// an area.
TEST(ConsoleSelection, AnAllZeroAreaIsNoArea) {
  Screen s;
  s.console.ResetSelectionArea();
  s.console.PointerPress(0, 0, 1, false, 0);
  const std::vector<TConsoleEvent> events = s.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, TConsoleEvent::kButtonPress);
}

TEST(ConsoleSelection, DragPutsTheTextOnTheClipboard) {
  struct Case {
    const char* name;
    int fromColumn, fromLine, toColumn, toLine;
    std::wstring clipboard;
  } const cases[] = {
      {"two lines end each with a newline", 2, 3, 8, 4, L"hello\nworld w\n"},
      {"one line has no newline", 2, 3, 9, 3, L"hello"},
      {"dragged up and left", 8, 4, 2, 3, L"hello\nworld w\n"},
      {"a blank line stays an empty line", 2, 2, 6, 3, L"\nhello\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.console.PointerPress(c.fromColumn, c.fromLine, 1, false, 0);
    s.console.PointerMotion(c.toColumn, c.toLine, 1, 0);
    s.console.PointerRelease(c.toColumn, c.toLine, 1, 0);
    EXPECT_EQ(std::wstring(s.device->clipboard.c_str()), c.clipboard);
    EXPECT_TRUE(s.TakeEvents().empty()) << "the drag leaked input events";
  }
}

// A press alone shows nothing. After the move, cells in the rectangle from (2,3) to (4,4) have the
// two halves of 0x1E swapped to 0xE1. (5,4) lies outside that rectangle, and (2,5) keeps the
// unwritten 0x07.
TEST(ConsoleSelection, SelectedCellsShowReversedWhileShown) {
  Screen s;
  s.console.PointerPress(2, 3, 1, false, 0);
  EXPECT_EQ(s.console.EffectiveAttribute(2, 3), 0x1E) << "shown before the pointer moved";
  s.console.PointerMotion(4, 4, 1, 0);
  EXPECT_EQ(s.console.EffectiveAttribute(2, 3), 0xE1);
  EXPECT_EQ(s.console.EffectiveAttribute(4, 4), 0xE1);
  EXPECT_EQ(s.console.EffectiveAttribute(5, 4), 0x1E);
  EXPECT_EQ(s.console.EffectiveAttribute(2, 5), 0x07);
  EXPECT_EQ(s.console.CellAt(2, 3).attr, 0x1E) << "selection changed the stored cell";
  ASSERT_FALSE(s.device->renders.empty());

  // Clears the record so the renders checked below come only from hiding the selection on release.
  s.device->ClearRecord();
  s.console.PointerRelease(4, 4, 1, 0);
  EXPECT_EQ(s.console.EffectiveAttribute(2, 3), 0x1E);
  // Hiding must show the cells again.
  bool covered = false;
  for (const CellRect& r : s.device->renders) covered |= r.Contains(2, 3) && r.Contains(4, 4);
  EXPECT_TRUE(covered);
}

// A double-click press is passed on as an event instead of starting a selection, so the following
// motion and release are queued too and nothing reaches the clipboard.
TEST(ConsoleSelection, DoubleClickNeverStartsASelection) {
  Screen s;
  s.console.PointerPress(2, 3, 1, true, 0);
  s.console.PointerMotion(6, 3, 1, 0);
  EXPECT_EQ(s.console.EffectiveAttribute(3, 3), 0x1E);
  s.console.PointerRelease(6, 3, 1, 0);
  EXPECT_TRUE(s.device->clipboard.IsEmpty());
  const std::vector<TConsoleEvent> events = s.TakeEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, TConsoleEvent::kDoubleClick);
  EXPECT_EQ(events[1].type, TConsoleEvent::kMotion);
  EXPECT_EQ(events[2].type, TConsoleEvent::kButtonRelease);
}

// Setting a new area while a selection is shown hides it, so the cell gets its stored attribute
// back.
TEST(ConsoleSelection, ChangingTheAreaHidesAShownSelection) {
  Screen s;
  s.console.PointerPress(2, 3, 1, false, 0);
  s.console.PointerMotion(4, 3, 1, 0);
  s.console.SetSelectionArea(0, 0, 10, 10);
  EXPECT_EQ(s.console.EffectiveAttribute(3, 3), 0x1E);
}

// The edge that follows the pointer: moving past an edge makes that edge the
// moving one; moving inside moves whichever edge moved last.
TEST(MouseSelection, EdgesFollowThePointer) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> moves;  // from a start at (5, 5)
    int left, top, right, bottom;
  } const cases[] = {
      {"right and down", {{8, 7}}, 5, 5, 8, 7},
      {"back inside moves the right edge", {{8, 7}, {6, 6}}, 5, 5, 6, 6},
      {"past the left edge keeps the right one", {{8, 5}, {3, 5}}, 3, 5, 8, 5},
      {"then inside moves the left edge", {{8, 5}, {3, 5}, {6, 5}}, 6, 5, 8, 5},
      {"up past the top", {{5, 7}, {5, 2}}, 5, 2, 5, 7},
  };
  // Right() and Bottom() lie one past the last cell, hence the minus one. For example, from (5,5)
  // the move to (8,5) moves the right edge, (3,5) crosses the left edge and makes it the moving
  // edge, and (6,5) then moves it, giving 6 to 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseSelection selection;
    selection.Start(5, 5);
    EXPECT_FALSE(selection.IsShown());
    for (const auto& m : c.moves) selection.MoveTo(m.first, m.second);
    const CellRect r = selection.Rect();
    EXPECT_EQ(r.column, c.left);
    EXPECT_EQ(r.line, c.top);
    EXPECT_EQ(r.Right() - 1, c.right);
    EXPECT_EQ(r.Bottom() - 1, c.bottom);
    EXPECT_TRUE(selection.IsShown());
  }
}

}  // namespace
