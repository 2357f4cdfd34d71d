// The program-wide date format and thousands separator, taken from the
// locale once at start and read everywhere dates and sizes are shown or
// parsed.
#pragma once

#include "core/time.h"
#include "core/westring.h"

enum DateOrder {
  kDateOrderMonthDayYear = 0,
  kDateOrderDayMonthYear = 1,
  kDateOrderYearMonthDay = 2,
};

struct DateFormat {
  wchar_t thousandsSeparator = L',';
  int order = kDateOrderMonthDayYear;  // a DateOrder
  wchar_t separator = L'/';
};

// Sets the locale from the environment (setlocale LC_ALL "") and derives
// the format from it. Called once at start, before other threads read the
// format.
void SetDateFormatFromLocale();

// The derivation on its own. dateFormat is an nl_langinfo(D_FMT) text;
// thousandsSeparator is the locale's, already decoded (may be empty).
//  - order: the conversion letters after each '%' ("%d.%m.%Y" gives d m y;
//    %e counts as a day, %b %B %h as a month, %C %g %G as a year, %D as
//    m/d/y, %F as y-m-d) decide: "mdy" 0, "dmy" 1, anything else 2.
//  - separator: the first character outside the conversions ('%' with its
//    flags, width and letter) that is neither a digit, a letter nor a blank.
//    Taken character by character, the first one that is neither a digit
//    nor '%' in "%m/%d/%y" would be the 'm'; what is meant is the literal
//    text between the fields. Only printable ASCII qualifies: a separator
//    such as the '年' of "%Y年%m月%d日" is two cells wide and would break the
//    date column, so such formats fall back to '-' for year-first order and
//    '/' otherwise.
DateFormat DateFormatFromLocaleTexts(const char* dateFormat, const wchar_t* thousandsSeparator);

const DateFormat& CurrentDateFormat() noexcept;
// For tests, and for a caller that takes the format from elsewhere.
void SetDateFormat(const DateFormat& format) noexcept;

// Three two-digit fields in the current order, joined by the separator;
// the year is taken modulo 100.
Westring FormatDateFields(int year, int month, int day);
// The local date of time.
Westring FormatDate(Timestamp time);
