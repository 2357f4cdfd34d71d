/*
 * ChangeDate takes the first command entry's modification time and uses FromTime to split it into
 * DateValues. CChangeDateDlg edits those values in the locale's date order. ChangeDate then
 * converts them once with LocalFileTime and sets that time on each entry with utimensat. The
 * dialog's integer fields and AM/PM buttons are bound to the same DateValues through pointers, so
 * Now only rewrites the values and RefreshFields redisplays them. Ask hands back the hour already
 * on the 24-hour clock.
 */
#include "fileops/change_date.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/utf8.h"
#include "fileops/file_error.h"
#include "panels/date_format.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/push_button.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kNow = 2;  // the result of the "Now" button

struct DateValues {
  // FromTime overwrites these defaults before the dialog is shown.
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int pm = 0;  // 12-hour clock: 0 AM, 1 PM
};

// Works in local time; on the 12-hour clock 00:30 gives hour 12 with pm 0, while on the 24-hour
// clock pm keeps whatever it held.
void FromTime(time_t seconds, bool twelveHour, DateValues& v) {
  struct tm t {};
  localtime_r(&seconds, &t);
  v.year = t.tm_year + 1900;
  v.month = t.tm_mon + 1;
  v.day = t.tm_mday;
  v.hour = t.tm_hour;
  v.minute = t.tm_min;
  v.second = t.tm_sec;
  if (twelveHour) {
    bool pm;
    v.hour = HourTo12(t.tm_hour, pm);
    v.pm = pm ? 1 : 0;
  }
}

class CChangeDateDlg : public Dialog {
 public:
  CChangeDateDlg(const Westring& what, bool twelveHour, DateValues& values)
      : Dialog(34, 12, Colour(kColourMessages), Westring(L"Change date of"), kQuarterUp),
        twelveHour_(twelveHour),
        values_(values) {
    const Westring shown = ShortenMiddle(what, ClientWidth() - 2);
    Add<StaticText>((ClientWidth() - shown.Length()) / 2, 1, shown);

    struct Slot {
      const wchar_t* label;
      int* value;
      int width;
    };
    const Slot day{L"_Day", &values_.day, 3}, month{L"_Mon", &values_.month, 3}, year{L"_Year", &values_.year, 5};
    Slot date[3];
    // Month, day, year is the order for any format not matched above.
    switch (CurrentDateFormat().order) {
      case kDateOrderDayMonthYear:
        date[0] = day, date[1] = month, date[2] = year;
        break;
      case kDateOrderYearMonthDay:
        date[0] = year, date[1] = month, date[2] = day;
        break;
      default:
        date[0] = month, date[1] = day, date[2] = year;
        break;
    }
    const Slot time[3] = {{L"_Hour", &values_.hour, 3}, {L"M_in", &values_.minute, 3}, {L"_Sec", &values_.second, 3}};
    constexpr int kColumns[3] = {2, 8, 14};
    for (int i = 0; i < 3; ++i) {
      Add<StaticText>(kColumns[i], 3, Westring(date[i].label), -1, true);
      // fieldValues_ records which DateValues member each field shows, in screen order, for
      // RefreshFields.
      fields_[i] = Add<IntegerField>(kColumns[i], 4, kNewGroup, date[i].value, date[i].width);
      fieldValues_[i] = date[i].value;
    }
    for (int i = 0; i < 3; ++i) {
      Add<StaticText>(kColumns[i], 6, Westring(time[i].label), -1, true);
      fields_[3 + i] = Add<IntegerField>(kColumns[i], 7, kNewGroup, time[i].value, time[i].width);
      fieldValues_[3 + i] = time[i].value;
    }
    // The AM/PM buttons exist only on the 12-hour clock; otherwise amPm_ stays zero and is never
    // used.
    if (twelveHour_) {
      amPm_[0] = Add<RadioButton>(22, 6, kNewGroup, Westring(L"_AM"), &values_.pm, 0)->Index();
      amPm_[1] = Add<RadioButton>(22, 7, kSameGroup, Westring(L"_PM"), &values_.pm, 1)->Index();
    }
    Add<PushButton>(2, 9, kNewGroup, Westring(L"_OK"), 13);
    Add<PushButton>(10, 9, kSameGroup, Westring(L"Cancel"), 27);
    Add<PushButton>(22, 9, kSameGroup, Westring(L"_Now"), kNow);
    SetFocus(fields_[0]->Index());
  }

  // False when cancelled; the values are checked.
  bool Ask() {
    for (;;) {
      const int result = Run();
      if (result == 27) return false;
      if (result == kNow) {
        FromTime(time(nullptr), twelveHour_, values_);
        RefreshFields();
        continue;
      }
      // Fields are committed first so that typed text reaches values_ before the check.
      CommitAll();
      // The check uses the 24-hour hour: 12 AM becomes 0, 7 PM becomes 19, and 13 with PM stays 13
      // and passes.
      const int hour = twelveHour_ ? HourFrom12(values_.hour, values_.pm != 0) : values_.hour;
      if (!IsValidFileDate(values_.year, values_.month, values_.day, hour, values_.minute, values_.second)) {
        ShowCommandError(L"Invalid date", Westring());
        continue;
      }
      // Only an accepted date gets the converted hour; after "Invalid date" the field still holds
      // the 12-hour value.
      values_.hour = hour;
      return true;
    }
  }

 private:
  // The fields show the values again (after Now).
  void RefreshFields() {
    // Each field's text is rebuilt from the value it is bound to, since Now changed only the
    // values.
    for (int i = 0; i < 6; ++i) fields_[i]->SetText(Westring(Estring::FromLong(*fieldValues_[i])));
    // Tab into the AM/PM group focuses, and so chooses, its last focused
    // button.
    if (twelveHour_) Element(amPm_[0])->SetLastFocused(amPm_[values_.pm]);
    Redraw();
  }

  bool twelveHour_;
  DateValues& values_;
  IntegerField* fields_[6] = {};
  int* fieldValues_[6] = {};
  int amPm_[2] = {};
};

}  // namespace

bool IsValidFileDate(int year, int month, int day, int hour, int minute, int second) noexcept {
  if (year < 1980 || year > 2099 || month < 1 || month > 12) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Within 1980..2099 every year divisible by 4 is a leap year, 2000 included, so this simple test
  // is exact for the accepted range.
  const int length = month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
  if (day < 1 || day > length) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

int HourFrom12(int hour, bool pm) noexcept {
  // 7 PM gives 19, 12 PM stays 12, and 12 AM gives 0.
  if (pm && hour >= 1 && hour <= 11) return hour + 12;
  if (!pm && hour == 12) return 0;
  return hour;
}

int HourTo12(int hour, bool& pm) noexcept {
  pm = hour >= 12;
  // 0 gives 12 AM, 12 gives 12 PM, and 13 gives 1 PM.
  const int h = hour % 12;
  return h == 0 ? 12 : h;
}

time_t LocalFileTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime decide whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  return mktime(&t);
}

PanelCommandResult ChangeDate(Panel& panel) {
  PanelCommandResult result;
  const std::vector<int> indexes = CommandEntries(panel);
  if (indexes.empty() || panel.archive) return result;
  const bool twelveHour = g_settings.timeMode == 12;
  const entry& first = *panel.entries.At(indexes[0]);
  DateValues values;
  // The dialog starts from the first entry's time, even when several entries are tagged.
  FromTime(time_t(first.mtime.seconds), twelveHour, values);
  const int count = int(indexes.size());
  const Westring what = count == 1 && panel.taggedCount == 0
                            ? Westring(first.name)
                            : FromUtf8(Estring::Printf("%d file%s", count, count > 1 ? "s" : ""));
  {
    CChangeDateDlg dialog(what, twelveHour, values);
    if (!dialog.Ask()) return result;
  }
  const time_t when = LocalFileTime(values.year, values.month, values.day, values.hour, values.minute, values.second);
  result.ran = true;
  for (int index : indexes) {
    const Westring path = EntryPath(panel, *panel.entries.At(index));
    // UTIME_OMIT leaves the access time alone; the modification time gets the chosen time with
    // zero nanoseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    bool stop = false;
    // Retries the same entry while ReportFileError asks to; declining stops all remaining entries,
    // not just this one.
    while (utimensat(AT_FDCWD, ToUtf8(path).c_str(), times, 0) != 0) {
      int error = errno;
      if (!ReportFileError(error, path)) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  return result;
}
