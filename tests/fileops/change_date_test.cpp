// File Date/Time: the checks of a date, the 12-hour clock, the fields in
// the locale's order, and the modification time set on real entries.

#include "fileops/change_date.h"

#include <gtest/gtest.h>

#include "panels/date_format.h"
#include "tests/fileops/panel_command_test_support.h"

namespace {

// Years from 1980 to 2099 are accepted. 2000 and 2004 are leap years and 2001 is not. Days must
// exist in their month, so 30 February and 31 April fail. Month 0 or 13, day 0, hour 24, minute 60
// and second 60 are all rejected.
TEST(FileDate, TheChecksOfADate) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool valid;
  } const cases[] = {
      {2001, 2, 29, 0, 0, 0, false},  {2004, 2, 29, 0, 0, 0, true},  {2000, 2, 29, 0, 0, 0, true},
      {2004, 2, 30, 0, 0, 0, false},  {2003, 4, 31, 0, 0, 0, false}, {2003, 12, 31, 23, 59, 59, true},
      {1979, 12, 31, 0, 0, 0, false}, {1980, 1, 1, 0, 0, 0, true},   {2099, 12, 31, 0, 0, 0, true},
      {2100, 1, 1, 0, 0, 0, false},   {2003, 0, 1, 0, 0, 0, false},  {2003, 13, 1, 0, 0, 0, false},
      {2003, 1, 0, 0, 0, 0, false},   {2003, 1, 1, 24, 0, 0, false}, {2003, 1, 1, 0, 60, 0, false},
      {2003, 1, 1, 0, 0, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second);
    EXPECT_EQ(IsValidFileDate(c.year, c.month, c.day, c.hour, c.minute, c.second), c.valid);
  }
}

// Each case is checked in both directions. HourFrom12 maps 12 AM to 0, 12 PM to 12 and 1 PM to 13.
// HourTo12 returns the 12-hour value and sets pm, so a round trip must give back the same hour and
// half of the day.
TEST(FileDate, TheTwelveHourClock) {
  struct Case {
    int hour;
    bool pm;
    int result;
  } const cases[] = {
      {12, false, 0}, {12, true, 12}, {1, true, 13}, {11, true, 23}, {11, false, 11}, {1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << (c.pm ? " PM" : " AM"));
    EXPECT_EQ(HourFrom12(c.hour, c.pm), c.result);
    bool pm;
    EXPECT_EQ(HourTo12(c.result, pm), c.hour);
    EXPECT_EQ(pm, c.pm);
  }
}

// The date format is process-wide, so SetUp saves it and TearDown puts it back. This keeps a
// case's field order from reaching later tests.
class ChangeDateTest : public PanelCommandTest {
 protected:
  void SetUp() override {
    PanelCommandTest::SetUp();
    savedFormat_ = CurrentDateFormat();
  }
  void TearDown() override {
    SetDateFormat(savedFormat_);
    PanelCommandTest::TearDown();
  }
  // Only the order is set; every other field of the format keeps its default.
  void SetOrder(int order) {
    DateFormat format;
    format.order = order;
    SetDateFormat(format);
  }
  PanelCommandResult Change() {
    return Drive([&] { return ChangeDate(left_); });
  }
  // The modification time is the given local time with 0 nanoseconds. The access time is fixed at
  // 1000000000, so later checks can see that it is left alone.
  void SetLocalTime(const std::string& relative, int year, int month, int day, int hour, int minute, int second) {
    SetTimes(relative, LocalFileTime(year, month, day, hour, minute, second), 0, 1000000000);
  }
  // The local time of the entry's modification time, "YYYY-MM-DD hh:mm:ss".
  std::string LocalTime(const std::string& relative) const {
    const time_t t = Stat(relative).st_mtime;
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
  }

  DateFormat savedFormat_;
};

// Each Type replaces the text of the focused field and Tab moves to the next field. For
// 2004-02-29, the month-day-year order types 2, 29, 2004. The time fields are untouched, so
// 10:20:30 is kept.
TEST_F(ChangeDateTest, TheFieldsFollowTheDateOrder) {
  g_settings.timeMode = 24;
  struct Case {
    const char* name;
    int order;
    const wchar_t* fields[3];
  } const cases[] = {
      {"mdy", kDateOrderMonthDayYear, {L"2", L"29", L"2004"}},
      {"dmy", kDateOrderDayMonthYear, {L"29", L"2", L"2004"}},
      {"ymd", kDateOrderYearMonthDay, {L"2004", L"2", L"29"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOrder(c.order);
    Write("left/file", "x");
    SetLocalTime("left/file", 2010, 6, 15, 10, 20, 30);
    ReadPanels();
    PutCursorOn(left_, L"file");
    for (const wchar_t* field : c.fields) {
      Type(field);
      Key(KC_TAB);
    }
    Key(KC_ENTER);
    EXPECT_TRUE(Change().ran);
    EXPECT_EQ(LocalTime("left/file"), "2004-02-29 10:20:30");
    EXPECT_EQ(Stat("left/file").st_atime, 1000000000) << "the access time stays";
  }
}

// 'm' and 'y' jump to the month and year fields. 29 February 2001 is rejected, and OK leaves the
// dialog open on the year field. Backspace drops the final 1 and "4" makes the year 2004, which is
// accepted, so only one message appears.
TEST_F(ChangeDateTest, AnInvalidDateKeepsTheDialogOpen) {
  g_settings.timeMode = 24;
  SetOrder(kDateOrderDayMonthYear);
  Write("left/file", "x");
  SetLocalTime("left/file", 2010, 6, 15, 10, 20, 30);
  ReadPanels();
  PutCursorOn(left_, L"file");
  Type(L"29");
  Key('m', L'm');  // the hot letter of Mon
  Type(L"2");
  Key('y', L'y');
  Type(L"2001");
  Key(KC_ENTER);
  Answer({kAnswerOk});  // 29 February 2001
  Key(KC_BACKSPACE);
  Type(L"4");
  Key(KC_ENTER);
  Change();
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Invalid date"});
  EXPECT_EQ(LocalTime("left/file"), "2004-02-29 10:20:30");
}

// In 12-hour mode, 'h' jumps to the hour field and 'a' picks AM, so 12 AM writes hour 0.
TEST_F(ChangeDateTest, TwelveAmIsMidnight) {
  g_settings.timeMode = 12;
  SetOrder(kDateOrderMonthDayYear);
  Write("left/file", "x");
  SetLocalTime("left/file", 2010, 6, 15, 15, 0, 0);  // 3 PM
  ReadPanels();
  PutCursorOn(left_, L"file");
  Key('h', L'h');
  Type(L"12");
  Key('a', L'a');  // AM
  Key(KC_ENTER);
  Change();
  EXPECT_EQ(LocalTime("left/file"), "2010-06-15 00:00:00");

  // Unchanged fields give the time back: 3 PM shows as 3 with PM.
  SetLocalTime("left/file", 2010, 6, 15, 15, 0, 0);
  // Nothing is typed here: the dialog shows 15:00 as 3 with PM, and Enter writes 15:00 back.
  Key(KC_ENTER);
  Change();
  EXPECT_EQ(LocalTime("left/file"), "2010-06-15 15:00:00");
}

// Only the year is typed. Both tagged entries share 1 January 08:00, so the result does not depend
// on which entry filled the other fields. The untagged entry keeps 2012.
TEST_F(ChangeDateTest, EveryTaggedEntryGetsTheDate) {
  g_settings.timeMode = 24;
  SetOrder(kDateOrderYearMonthDay);
  Write("left/a", "a");
  MakeDir("left/dir");
  Write("left/untagged", "u");
  SetLocalTime("left/a", 2010, 1, 1, 8, 0, 0);
  SetLocalTime("left/dir", 2011, 1, 1, 8, 0, 0);
  SetLocalTime("left/untagged", 2012, 1, 1, 8, 0, 0);
  ReadPanels();
  Tag(left_, {L"a", L"dir"});
  Type(L"1999");
  Key(KC_ENTER);
  Change();
  EXPECT_EQ(LocalTime("left/a"), "1999-01-01 08:00:00");
  EXPECT_EQ(LocalTime("left/dir"), "1999-01-01 08:00:00");
  EXPECT_EQ(LocalTime("left/untagged"), "2012-01-01 08:00:00");
}

// 'n' fills the fields with the current time while Change runs. The result must fall between
// before and after, with one second of slack below.
TEST_F(ChangeDateTest, NowFillsInTheCurrentTime) {
  g_settings.timeMode = 24;
  Write("left/file", "x");
  SetLocalTime("left/file", 1990, 1, 1, 0, 0, 0);
  ReadPanels();
  PutCursorOn(left_, L"file");
  Key('n', L'n');
  Key(KC_ENTER);
  const time_t before = time(nullptr);
  Change();
  const time_t after = time(nullptr);
  EXPECT_GE(Stat("left/file").st_mtime, before - 1);
  EXPECT_LE(Stat("left/file").st_mtime, after);
}

}  // namespace
