// Points in time: file times, archive member times, the clock.
#pragma once

#include <cstdint>

#include "core/estring.h"

// Seconds since 1970-01-01 UTC plus nanoseconds. The seconds field is 64
// bits wide (and the struct grows by padding) so that file times past
// January 2038 neither wrap nor turn negative.
struct Timestamp {
  int32_t nanoseconds;
  int64_t seconds;
};

inline bool operator==(const Timestamp& a, const Timestamp& b) {
  return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}
inline bool operator!=(const Timestamp& a, const Timestamp& b) { return !(a == b); }
inline bool operator<(const Timestamp& a, const Timestamp& b) {
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

// Local time; month 1..12, year in full.
struct BrokenDownTime {
  int year, month, day, hour, minute, second, nanoseconds;
};

// Microsecond resolution (nanoseconds = microseconds * 1000).
Timestamp CurrentTime();
double CurrentSeconds();

BrokenDownTime ToLocalTime(Timestamp time);
// Daylight saving is left to mktime.
Timestamp FromLocalTime(const BrokenDownTime& local);

// "YYYY-MM-DD hh:mm:ss" in local time, the hour padded with a blank; with
// nonzero nanoseconds a fraction follows without its trailing zeros.
Estring TimestampText(Timestamp time);

// The 16-bit MS-DOS date and time words of archive formats, in local time:
// date = day | month << 5 | (year - 1980) << 9, time = second / 2 |
// minute << 5 | hour << 11. Times outside 1980..2107 are clamped to the
// first or last time the words can hold.
void TimestampToDos(Timestamp time, uint16_t& date, uint16_t& dosTime);
Timestamp DosToTimestamp(uint16_t date, uint16_t dosTime);
