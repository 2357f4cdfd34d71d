#pragma once
// A headless 80 x 25 console with default settings and the month-day-year
// date format, and panels filled with entries made by hand, for the tests
// of what the panels draw.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "core/time.h"
#include "panels/date_format.h"
#include "panels/entry.h"
#include "panels/panel.h"
#include "settings/settings.h"

class PanelScreenTest : public ::testing::Test {
 protected:
  PanelScreenTest() : device_(new HeadlessDevice), console_(std::unique_ptr<ConsoleDevice>(device_)) {}

  void SetUp() override {
    g_console = &console_;
    g_settings.SetDefaults();
    savedFormat_ = CurrentDateFormat();
    SetDateFormat(DateFormat{L',', kDateOrderMonthDayYear, L'/'});
  }
  void TearDown() override {
    g_console = nullptr;
    g_settings.SetDefaults();
    SetDateFormat(savedFormat_);
  }

  static entry* Add(Panel& panel, const wchar_t* name, uint16_t attributes = 0, uint64_t size = 0) {
    entry* e = NewEntry(name);
    e->attributes = attributes;
    e->size = size;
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
    for (int c = column; c < column + count && c < console_.Columns(); ++c) text += console_.CellAt(c, line).ch;
    return text;
  }
  wchar_t Char(int column, int line) const { return console_.CellAt(column, line).ch; }
  Attribute Attr(int column, int line) const { return console_.CellAt(column, line).attr; }
  std::vector<Cell> Snapshot() const {
    return std::vector<Cell>(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  }

  HeadlessDevice* device_;
  CConsole console_;

 private:
  DateFormat savedFormat_;
};

inline std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c >= 32 && c < 127) ? char(c) : '?';
  return out;
}
