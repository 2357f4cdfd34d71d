/*
 * Checks the conversions of Timestamp (seconds plus nanoseconds) to and from text, broken-down
 * local time and DOS date/time words, tracing table rows both ways. The TimeTest fixture pins TZ
 * to UTC so that local time equals UTC in the expected values, and it restores the caller's zone
 * after each test.
 */
#include "core/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Local-time results depend on the zone: pin one for the whole suite.
class TimeTest : public ::testing::Test {
 protected:
  // Records whether TZ existed and its value before overwriting it. tzset makes the C library
  // reread the variable; without it, local-time calls would keep the old zone.
  void SetUp() override {
    const char* old = getenv("TZ");
    hadZone_ = old != nullptr;
    if (old) oldZone_ = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Restores exactly the earlier state, unsetting TZ when it was absent, so a test that sets its
  // own zone (as the daylight-saving one does) cannot leak into later tests.
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

// 2011-03-09 12:05:07 UTC
constexpr int64_t kMarch2011 = 1299672307;

struct TextCase {
  Timestamp time;
  const char* text;
};

// The fraction keeps only significant digits: 500000000 ns prints .5, 1000 ns prints .000001, and
// 0 ns prints no fraction or dot.
const TextCase kTextCases[] = {
    {{500000000, kMarch2011}, "2011-03-09 12:05:07.5"},
    {{0, kMarch2011}, "2011-03-09 12:05:07"},
    {{123456789, kMarch2011}, "2011-03-09 12:05:07.123456789"},
    {{1000, kMarch2011}, "2011-03-09 12:05:07.000001"},
    {{0, 0}, "1970-01-01  0:00:00"},              // the hour is padded with a blank
    {{0, 4102444799LL}, "2099-12-31 23:59:59"},   // past 2038
};

TEST_F(TimeTest, TimestampText) {
  for (const TextCase& c : kTextCases) {
    EXPECT_STREQ(TimestampText(c.time).c_str(), c.text) << c.time.seconds << "." << c.time.nanoseconds;
  }
}

TEST_F(TimeTest, BrokenDownLocalTimeRoundTrips) {
  BrokenDownTime local = ToLocalTime(Timestamp{42, kMarch2011});
  EXPECT_EQ(local.year, 2011);
  EXPECT_EQ(local.month, 3);
  EXPECT_EQ(local.day, 9);
  EXPECT_EQ(local.hour, 12);
  EXPECT_EQ(local.minute, 5);
  EXPECT_EQ(local.second, 7);
  EXPECT_EQ(local.nanoseconds, 42);
  EXPECT_EQ(FromLocalTime(local), (Timestamp{42, kMarch2011}));
  BrokenDownTime late{2040, 6, 1, 0, 0, 0, 0};
  // 2040-06-01 00:00 UTC is beyond the 32-bit range, so this shows that seconds are not cut to 32
  // bits.
  EXPECT_EQ(FromLocalTime(late).seconds, 2222121600LL);
}

TEST_F(TimeTest, DaylightSavingIsLeftToTheLibrary) {
  // In this zone January is UTC+1 and July UTC+2, so a wrong daylight-saving guess would read noon
  // back as 11 or 13.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // Summer and winter noon both read back as noon.
  for (int month : {1, 7}) {
    BrokenDownTime noon{2011, month, 15, 12, 0, 0, 0};
    Timestamp t = FromLocalTime(noon);
    EXPECT_EQ(ToLocalTime(t).hour, 12) << month;
  }
}

struct DosCase {
  BrokenDownTime local;
  uint16_t date;
  uint16_t time;
  BrokenDownTime back;
};

// Date word: day in bits 0-4, month in bits 5-8, year minus 1980 above. Time word: seconds halved
// in bits 0-4, minutes in bits 5-10, hour above. For 2011-03-09 12:05:07 the year field is 31 and
// the seconds field 7/2 = 3, so the time reads back as 12:05:06. A year before 1980 becomes
// 1980-01-01 00:00:00.
const DosCase kDosCases[] = {
    {{2011, 3, 9, 12, 5, 7, 0}, 9 | 3 << 5 | 31 << 9, 3 | 5 << 5 | 12 << 11, {2011, 3, 9, 12, 5, 6, 0}},
    {{1980, 1, 1, 0, 0, 0, 0}, 1 | 1 << 5, 0, {1980, 1, 1, 0, 0, 0, 0}},
    {{2107, 12, 31, 23, 59, 58, 0}, 31 | 12 << 5 | 127 << 9, 29 | 59 << 5 | 23 << 11, {2107, 12, 31, 23, 59, 58, 0}},
    {{1975, 6, 1, 10, 0, 0, 0}, 1 | 1 << 5, 0, {1980, 1, 1, 0, 0, 0, 0}},  // clamped
};

TEST_F(TimeTest, DosDateAndTime) {
  for (const DosCase& c : kDosCases) {
    SCOPED_TRACE(c.local.year);
    uint16_t date = 0, time = 0;
    TimestampToDos(FromLocalTime(c.local), date, time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(DosToTimestamp(date, time), FromLocalTime(c.back));
  }
}

TEST_F(TimeTest, CurrentTimeHasMicrosecondResolution) {
  Timestamp now = CurrentTime();
  // Nanoseconds divisible by 1000 show that the clock delivers only microseconds.
  EXPECT_EQ(now.nanoseconds % 1000, 0);
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1000000000);
  EXPECT_GT(now.seconds, kMarch2011);
  EXPECT_GT(CurrentSeconds(), static_cast<double>(kMarch2011));
}

}  // namespace
