/*
 * Panel drawing tests get a console fixture whose SetUp sets a fixed date format and whose
 * TearDown restores the format saved before, so one test's setting never leaks into the next. Add
 * builds an entry with a fixed time and a sort class taken from its directory bit, and treats ".."
 * as the parent with an unknown time. AddFiles names and sizes entries by their index. Text, Char,
 * Attr and Snapshot read the console's cells back.
 */
#pragma once
// A headless 80 x 25 console with default settings and the month-day-year
// date format, and panels filled with entries made by hand, for the tests
// of what the panels draw.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time.h"
#include "panels/date_format.h"
#include "panels/entry.h"
#include "panels/panel.h"
#include "tests/support/console_test.h"
#include "tests/support/text.h"

class PanelScreenTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    savedFormat_ = CurrentDateFormat();
    SetDateFormat(DateFormat{L',', kDateOrderMonthDayYear, L'/'});
  }
  void TearDown() override {
    SetDateFormat(savedFormat_);
    ConsoleTest::TearDown();
  }

  static entry* Add(Panel& panel, const wchar_t* name, uint16_t attributes = 0, uint64_t size = 0) {
    entry* e = NewEntry(name);
    e->attributes = attributes;
    e->size = size;
    // The same local time for every entry, so the date and time columns are predictable.
    e->mtime = FromLocalTime(BrokenDownTime{2024, 5, 31, 13, 7, 0, 0});
    e->sortClass = (attributes & kAttrDirectory) ? kSortClassDirectory : kSortClassFile;
    if (std::wstring(name) == L"..") {
      e->mtime = kUnknownTime;
      e->sortClass = kSortClassParent;
    }
    panel.entries.Append(e);
    return e;
  }
  // "file000", "file001", ...
  static void AddFiles(Panel& panel, int count) {
    for (int i = 0; i < count; ++i) {
      wchar_t name[16];
      swprintf(name, 16, L"file%03d", i);
      Add(panel, name, 0, uint64_t(i));
    }
  }

  std::wstring Text(int column, int line, int count) const {
    std::wstring text;
    // Stops at the console's right edge, so a count reaching past it gives a shorter string.
    for (int c = column; c < column + count && c < console_.Columns(); ++c) text += console_.CellAt(c, line).ch;
    return text;
  }
  wchar_t Char(int column, int line) const { return console_.CellAt(column, line).ch; }
  Attribute Attr(int column, int line) const { return console_.CellAt(column, line).attr; }
  std::vector<Cell> Snapshot() const {
    return std::vector<Cell>(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  }

 private:
  DateFormat savedFormat_;
};
