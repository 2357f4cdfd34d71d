/*
 * Checks how a date format is derived from a locale's strftime-style date pattern and
 * thousands-separator text, and how dates are printed under the current format.
 * DateFormatFromLocaleTexts yields a field order, a date separator and a thousands separator.
 * SetDateFormat and CurrentDateFormat write and read a process-wide format, which FormatDateFields
 * and FormatDate then follow. Because that format is global, the fixture saves it in SetUp and
 * restores it in TearDown, so every test that calls SetDateFormat uses the fixture.
 */
#include "panels/date_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

class DateFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentDateFormat(); }
  void TearDown() override { SetDateFormat(saved_); }

 private:
  DateFormat saved_;
};

struct LocaleCase {
  const char* dateFormat;
  int order;
  wchar_t separator;
};

// When a pattern has no separator of its own, the expected one follows the order: '/' for
// day-month-year and '-' for year-month-day. A pattern without all three fields, such as "%m/%Y",
// is expected to fall back to year-month-day yet keep its '/'. The empty pattern gives
// year-month-day with '-'.
const LocaleCase kLocaleCases[] = {
    {"%m/%d/%y", kDateOrderMonthDayYear, L'/'},   // C, en_US: the separator is the '/', not the 'm'
    {"%d.%m.%Y", kDateOrderDayMonthYear, L'.'},   // de_DE
    {"%d/%m/%Y", kDateOrderDayMonthYear, L'/'},   // en_GB
    {"%Y-%m-%d", kDateOrderYearMonthDay, L'-'},   // sv_SE
    {"%e.%m.%Y", kDateOrderDayMonthYear, L'.'},   // %e is a day
    {"%-d/%-m/%Y", kDateOrderDayMonthYear, L'/'}, // flags are part of the conversion
    {"%Y. %m. %d.", kDateOrderYearMonthDay, L'.'},  // hu_HU: the blank is skipped
    {"%d-%b-%Y", kDateOrderDayMonthYear, L'-'},   // a month name is a month
    {"%D", kDateOrderMonthDayYear, L'/'},
    {"%F", kDateOrderYearMonthDay, L'-'},
    {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", kDateOrderYearMonthDay, L'-'},  // "%Y年%m月%d日"
    {"%d%m%Y", kDateOrderDayMonthYear, L'/'},     // no separator at all
    {"%y%m%d", kDateOrderYearMonthDay, L'-'},
    {"%m/%Y", kDateOrderYearMonthDay, L'/'},      // not three fields: "anything else"
    {"", kDateOrderYearMonthDay, L'-'},
};

TEST(DateFormatFromLocale, OrderAndSeparatorFromTheDateFormat) {
  for (const LocaleCase& c : kLocaleCases) {
    SCOPED_TRACE(c.dateFormat);
    DateFormat format = DateFormatFromLocaleTexts(c.dateFormat, L",");
    EXPECT_EQ(format.order, c.order);
    EXPECT_EQ(format.separator, c.separator);
  }
}

TEST(DateFormatFromLocale, ThousandsSeparatorIsTheFirstCharacterOrAComma) {
  EXPECT_EQ(DateFormatFromLocaleTexts("%m/%d/%y", L"").thousandsSeparator, L',');
  EXPECT_EQ(DateFormatFromLocaleTexts("%m/%d/%y", nullptr).thousandsSeparator, L',');
  EXPECT_EQ(DateFormatFromLocaleTexts("%m/%d/%y", L".").thousandsSeparator, L'.');
  EXPECT_EQ(DateFormatFromLocaleTexts("%m/%d/%y", L"\u202F\u00A0").thousandsSeparator, L'\u202F');
}

// Only the C locales can be counted on to be installed.
TEST_F(DateFormatTest, TheCLocaleGivesMonthDayYearWithSlashes) {
  // LC_ALL is copied out before it is overwritten, because the pointer getenv returned may not
  // survive the setenv call.
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old != nullptr ? old : "";
  setenv("LC_ALL", "C", 1);
  // Placeholder values that no locale would produce, so the checks show that
  // SetDateFormatFromLocale replaced all three fields.
  SetDateFormat({L'x', kDateOrderYearMonthDay, L'x'});
  SetDateFormatFromLocale();
  const DateFormat format = CurrentDateFormat();
  if (old != nullptr) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // Puts the process locale back to "C" once the environment has been restored.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(format.order, kDateOrderMonthDayYear);
  EXPECT_EQ(format.separator, L'/');
  EXPECT_EQ(format.thousandsSeparator, L',');
}

// Each field prints as two digits, and the year keeps only its last two: 2005 prints as "05" and
// 2100 as "00". The field order and the separator come from the format set just before each call.
TEST_F(DateFormatTest, FieldsFollowTheOrderWithTwoDigitsEach) {
  struct Case {
    DateFormat format;
    int year, month, day;
    const wchar_t* text;
  };
  const Case cases[] = {
      {{L',', kDateOrderMonthDayYear, L'/'}, 2024, 5, 31, L"05/31/24"},
      {{L',', kDateOrderDayMonthYear, L'.'}, 2024, 5, 31, L"31.05.24"},
      {{L',', kDateOrderYearMonthDay, L'-'}, 2024, 5, 31, L"24-05-31"},
      {{L',', kDateOrderYearMonthDay, L'-'}, 2005, 1, 2, L"05-01-02"},
      {{L',', kDateOrderMonthDayYear, L'/'}, 1999, 12, 9, L"12/09/99"},
      {{L',', kDateOrderMonthDayYear, L'/'}, 2100, 1, 1, L"01/01/00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " order " << c.format.order);
    SetDateFormat(c.format);
    EXPECT_STREQ(FormatDateFields(c.year, c.month, c.day).c_str(), c.text);
  }
}

// The timestamp is built from local time one second before midnight, so the expected "31.12.23"
// holds only if FormatDate also works in local time.
TEST_F(DateFormatTest, DateOfATimestampIsLocal) {
  SetDateFormat({L',', kDateOrderDayMonthYear, L'.'});
  Timestamp lateEvening = FromLocalTime({2023, 12, 31, 23, 59, 59, 0});
  EXPECT_STREQ(FormatDate(lateEvening).c_str(), L"31.12.23");
}

}  // namespace
