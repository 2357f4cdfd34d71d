#pragma once
// The File Date/Time command: the modification time of the current entry
// or of every tagged entry, in local time, in the locale's date order and
// the 12- or 24-hour clock of the settings.

#include <ctime>

#include "fileops/panel_command.h"

struct Panel;

// The dates the command accepts: years 1980 to 2099, February with 29 days
// in years divisible by 4, hours below 24, minutes and seconds below 60.
bool IsValidFileDate(int year, int month, int day, int hour, int minute, int second) noexcept;

// A 12-hour clock's hour as 0..23: PM adds 12 to 1..11, AM makes 12 into 0;
// other hours stay as they are.
int HourFrom12(int hour, bool pm) noexcept;
// 0..23 as the 12-hour clock shows it: 1..12 and whether it is PM.
int HourTo12(int hour, bool& pm) noexcept;

// The local time given, as seconds since the epoch (-1 when mktime fails).
time_t LocalFileTime(int year, int month, int day, int hour, int minute, int second) noexcept;

PanelCommandResult ChangeDate(Panel& panel);
