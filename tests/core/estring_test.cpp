/*
 * Checks Estring's number text in any base, printf-style formatting with its fixed size limit, tab
 * expansion, and raw high bytes and embedded NULs. ErrorText is checked against system messages.
 * Most checks walk tables of inputs and expected text, each labelled with SCOPED_TRACE so a
 * failure names its input.
 */
#include "core/estring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "core/error_text.h"

namespace {

struct NumberCase {
  int64_t value;
  int base;
  const char* expected;
};
// Bases 2 to 36 use digits and then capital letters, with a minus sign before the magnitude; any
// other base gives empty text. INT64_MIN is included because its magnitude does not fit in
// int64_t.
const NumberCase kNumberCases[] = {
    {0, 10, "0"},
    {-42, 10, "-42"},
    {255, 16, "FF"},
    {-255, 16, "-FF"},
    {5, 2, "101"},
    {35, 36, "Z"},
    {36, 36, "10"},
    {INT64_MAX, 16, "7FFFFFFFFFFFFFFF"},
    {INT64_MIN, 10, "-9223372036854775808"},
    {7, 1, ""},   // no such base
    {7, 37, ""},
};

TEST(Estring, NumberText) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(testing::Message() << c.value << " base " << c.base);
    EXPECT_STREQ(Estring::FromInt64(c.value, c.base).c_str(), c.expected);
  }
  // In base 2, INT64_MIN is a minus sign, a 1 and 63 zeros.
  EXPECT_EQ(std::string(Estring::FromInt64(INT64_MIN, 2).c_str()), "-1" + std::string(63, '0'));
  EXPECT_STREQ(Estring::FromLong(LONG_MIN).c_str(), "-9223372036854775808");
  EXPECT_STREQ(Estring::FromLong(1234567).c_str(), "1234567");
}

TEST(Estring, PrintfCutsAt1023Bytes) {
  EXPECT_STREQ(Estring::Printf("%s=%d", "x", 5).c_str(), "x=5");
  std::string longText(2000, 'q');
  Estring cut = Estring::Printf("<%s>", longText.c_str());
  // Longer output is cut to 1023 bytes, which with the terminating NUL fills a 1024-byte buffer,
  // so the closing '>' is lost.
  EXPECT_EQ(cut.Length(), 1023);
  EXPECT_EQ(cut.c_str()[0], '<');
  EXPECT_EQ(cut.c_str()[1022], 'q');
  EXPECT_EQ(cut.Capacity(), 1024);
}

struct TabCase {
  const char* text;
  int width;
  const char* expected;
};
// Output columns are counted from the line start. For "a\t\tx" with width 3, the first tab pads
// 'a' to column 3 with two spaces and the second adds three more.
const TabCase kTabCases[] = {
    {"\tx", 4, "    x"},
    {"ab\tx", 4, "ab  x"},
    {"abcd\tx", 4, "abcd    x"},   // at a stop: a whole tab width
    {"a\t\tx", 3, "a     x"},
    {"a\tb\tc", 8, "a       b       c"},
    {"no tabs", 4, "no tabs"},
    {"a\tb", 0, "a\tb"},            // no width: unchanged
};

TEST(Estring, ExpandTabsCountsOutputColumns) {
  for (const TabCase& c : kTabCases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.width);
    Estring s(c.text);
    EXPECT_STREQ(s.ExpandTabs(c.width).c_str(), c.expected);
  }
}

TEST(Estring, RawBytesCompareAndKeepTheirValues) {
  Estring bytes("\xE9t\xE9");
  EXPECT_EQ(bytes.Length(), 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xE9);
  EXPECT_EQ(bytes.FindFirst('\xE9'), 0);
  EXPECT_EQ(bytes.FindLast('\xE9'), 2);
  Estring counted("a\0b", 3);
  EXPECT_EQ(counted.Length(), 3);
}

TEST(ErrorText, SystemTextWithoutTrailingBlanks) {
  EXPECT_STREQ(ErrorText(ENOENT).c_str(), "No such file or directory");
  Estring unknown = ErrorText(99999);
  EXPECT_FALSE(unknown.IsEmpty());
  // Only the last character is checked, because the text of an unknown number varies by system.
  EXPECT_NE(unknown.c_str()[unknown.Length() - 1], ' ');
}

}  // namespace
