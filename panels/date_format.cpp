/*
 * Keeps the process-wide date format used by the panels' date column and writes dates with it. The
 * order of day, month and year and the separator between them are read from the locale's date
 * pattern, along with its thousands separator; FormatDate reads whatever format was last set.
 */
#include "panels/date_format.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>

namespace {

DateFormat g_format;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 'd', 'm', 'y' for a conversion letter that names a date field, else 0.
char FieldOfConversion(char c) {
  switch (c) {
    case 'd': case 'e':
      return 'd';
    case 'm': case 'b': case 'B': case 'h':
      return 'm';
    case 'y': case 'Y': case 'C': case 'g': case 'G':
      return 'y';
    default:
      return 0;
  }
}

}  // namespace

// Fields keep the order of their first appearance: "%d.%m.%Y" gives day-month-year with '.'. Any
// list other than mdy or dmy, fewer than three fields included, means year-month-day.
DateFormat DateFormatFromLocaleTexts(const char* dateFormat, const wchar_t* thousandsSeparator) {
  DateFormat format;
  format.thousandsSeparator =
      thousandsSeparator != nullptr && thousandsSeparator[0] != L'\0' ? thousandsSeparator[0] : L',';

  char fields[4] = {};
  int fieldCount = 0;
  auto addField = [&](char field) {
    // "%C%y" names the year twice; count it once.
    if (field != 0 && fieldCount < 3 && std::strchr(fields, field) == nullptr) fields[fieldCount++] = field;
  };
  char separator = 0;
  for (const char* p = dateFormat != nullptr ? dateFormat : ""; *p != '\0'; ++p) {
    if (*p != '%') {
      // Only printable ASCII punctuation counts, so fields joined by non-ASCII text get '-' or '/'
      // from their order.
      bool candidate = *p > ' ' && *p < 0x7F && !IsAsciiLetter(*p) && !(*p >= '0' && *p <= '9');
      if (separator == 0 && candidate) separator = *p;
      continue;
    }
    // Skip the flags, width and E/O modifiers of a conversion.
    ++p;
    while (*p != '\0' && (std::strchr("-_0^#", *p) != nullptr || (*p >= '0' && *p <= '9'))) ++p;
    while (*p == 'E' || *p == 'O') ++p;
    // A trailing '%' leaves p on the nul; stopping keeps the loop's ++p from stepping past it.
    if (*p == '\0') break;
    if (*p == 'D') {
      // %D and %F give three fields at once and their own separator unless literal punctuation
      // came earlier.
      addField('m'), addField('d'), addField('y');
      if (separator == 0) separator = '/';
    } else if (*p == 'F') {
      addField('y'), addField('m'), addField('d');
      if (separator == 0) separator = '-';
    } else {
      addField(FieldOfConversion(*p));
    }
  }

  if (std::strcmp(fields, "mdy") == 0) {
    format.order = kDateOrderMonthDayYear;
  } else if (std::strcmp(fields, "dmy") == 0) {
    format.order = kDateOrderDayMonthYear;
  } else {
    format.order = kDateOrderYearMonthDay;
  }
  if (separator != 0) {
    format.separator = static_cast<wchar_t>(separator);
  } else {
    format.separator = format.order == kDateOrderYearMonthDay ? L'-' : L'/';
  }
  return format;
}

void SetDateFormatFromLocale() {
  // Sets the whole process's locale from the environment, which nl_langinfo and mbrtowc below
  // depend on.
  std::setlocale(LC_ALL, "");
  // The locale's own multibyte encoding, which need not be UTF-8.
  const char* thousands = nl_langinfo(THOUSEP);
  wchar_t separator[2] = {};
  std::mbstate_t state{};
  size_t used = std::mbrtowc(&separator[0], thousands, std::strlen(thousands), &state);
  // Only the first character is decoded; an empty or undecodable text leaves a nul, for which ','
  // is taken.
  if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) separator[0] = L'\0';
  g_format = DateFormatFromLocaleTexts(nl_langinfo(D_FMT), separator);
}

const DateFormat& CurrentDateFormat() noexcept { return g_format; }

void SetDateFormat(const DateFormat& format) noexcept { g_format = format; }

Westring FormatDateFields(int year, int month, int day) {
  int first = month, second = day, third = year % 100;
  if (g_format.order == kDateOrderDayMonthYear) {
    first = day, second = month;
  } else if (g_format.order == kDateOrderYearMonthDay) {
    first = year % 100, second = month, third = day;
  }
  const int values[3] = {first, second, third};
  wchar_t text[9];
  for (int i = 0; i < 3; ++i) {
    // Years keep two digits, negatives show as 00: day 3, month 6, year 1987 in day-month-year
    // order with '.' give "03.06.87".
    int value = values[i] < 0 ? 0 : values[i] % 100;
    text[i * 3] = static_cast<wchar_t>(L'0' + value / 10);
    text[i * 3 + 1] = static_cast<wchar_t>(L'0' + value % 10);
    if (i < 2) text[i * 3 + 2] = g_format.separator;
  }
  text[8] = L'\0';
  return Westring(text, 8);
}

Westring FormatDate(Timestamp time) {
  BrokenDownTime local = ToLocalTime(time);
  return FormatDateFields(local.year, local.month, local.day);
}
