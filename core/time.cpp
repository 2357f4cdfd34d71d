/*
 * Reads the system clock and converts between Timestamp, local calendar fields, text and the
 * 16-bit DOS date and time words. Each conversion to or from calendar fields goes through
 * localtime_r or mktime, so all of them follow the process's time zone. The text form and the DOS
 * words are built on ToLocalTime, and the DOS words are read back through FromLocalTime.
 */
#include "core/time.h"

#include <sys/time.h>

#include <ctime>

Timestamp CurrentTime() {
  timeval now;
  gettimeofday(&now, nullptr);
  // gettimeofday gives microseconds, so multiplying by 1000 fills the nanoseconds field and leaves
  // its last three digits zero.
  return Timestamp{static_cast<int32_t>(now.tv_usec * 1000), static_cast<int64_t>(now.tv_sec)};
}

double CurrentSeconds() {
  timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

BrokenDownTime ToLocalTime(Timestamp time) {
  time_t seconds = static_cast<time_t>(time.seconds);
  tm local{};
  // localtime_r fills the caller's tm instead of a shared static one, so calls from different
  // threads do not overwrite each other's result.
  localtime_r(&seconds, &local);
  return BrokenDownTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min,         local.tm_sec,     time.nanoseconds};
}

Timestamp FromLocalTime(const BrokenDownTime& local) {
  tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  // -1 leaves it to mktime to decide whether daylight saving was in force at that moment.
  fields.tm_isdst = -1;
  return Timestamp{local.nanoseconds, static_cast<int64_t>(mktime(&fields))};
}

Estring TimestampText(Timestamp time) {
  BrokenDownTime local = ToLocalTime(time);
  Estring text = Estring::Printf("%04d-%02d-%02d %2d:%02d:%02d", local.year, local.month, local.day,
                                 local.hour, local.minute, local.second);
  if (time.nanoseconds != 0) {
    Estring fraction = Estring::Printf(".%09d", time.nanoseconds);
    // Trailing zeros are cut, but end never drops below 1, so the point stays: 500000000 prints as
    // ".500000000" and is cut to ".5".
    int end = fraction.Length();
    while (end > 1 && fraction.c_str()[end - 1] == '0') --end;
    fraction.Truncate(end);
    text.Append(fraction);
  }
  return text;
}

void TimestampToDos(Timestamp time, uint16_t& date, uint16_t& dosTime) {
  BrokenDownTime local = ToLocalTime(time);
  if (local.year < 1980) {
    local = BrokenDownTime{1980, 1, 1, 0, 0, 0, 0};
  } else if (local.year > 2107) {
    local = BrokenDownTime{2107, 12, 31, 23, 59, 59, 0};
  }
  // The day takes bits 0-4, the month bits 5-8 and the year minus 1980 bits 9-15; the clamp to
  // 1980..2107 keeps that offset within 0..127.
  date = static_cast<uint16_t>(local.day | local.month << 5 | (local.year - 1980) << 9);
  // Seconds are stored halved in five bits, so odd seconds round down: 59 is stored as 29 and read
  // back as 58.
  dosTime = static_cast<uint16_t>(local.second / 2 | local.minute << 5 | local.hour << 11);
}

Timestamp DosToTimestamp(uint16_t date, uint16_t dosTime) {
  // The fields are unpacked with the same shifts and masks used to pack them, and the seconds are
  // doubled back.
  BrokenDownTime local{(date >> 9) + 1980,    (date >> 5) & 0x0F,       date & 0x1F,
                       dosTime >> 11,         (dosTime >> 5) & 0x3F,    (dosTime & 0x1F) * 2,
                       0};
  return FromLocalTime(local);
}
