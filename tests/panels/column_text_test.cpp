// The texts of the columns of an entry line, as tables.

#include "panels/column_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/utf8.h"
#include "panels/date_format.h"
#include "settings/settings.h"
#include "tests/panels/panel_screen_fixture.h"
#include "tests/support/text.h"

namespace {

// Frees an entry through FreeEntry when its EntryPtr goes out of scope, also after a failed
// expectation.
struct EntryDeleter {
  void operator()(entry* e) const { FreeEntry(e); }
};
using EntryPtr = std::unique_ptr<entry, EntryDeleter>;

EntryPtr MakeEntry(const Westring& name, uint16_t attributes = 0, uint64_t size = 0) {
  EntryPtr e(NewEntry(name));
  e->attributes = attributes;
  e->size = size;
  return e;
}

// Copies Length() characters instead of stopping at a terminator.
std::wstring W(const Westring& text) { return std::wstring(text.c_str(), size_t(text.Length())); }

constexpr uint64_t kGiB = uint64_t(1) << 30;

// The date format and the settings are process-wide; SetUp fixes a comma separator and
// month-day-year order so results do not depend on what was set before, and TearDown restores
// both.
class ColumnTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentDateFormat();
    SetDateFormat(DateFormat{L',', kDateOrderMonthDayYear, L'/'});
    g_settings.SetDefaults();
  }
  void TearDown() override {
    SetDateFormat(saved_);
    g_settings.SetDefaults();
  }

 private:
  DateFormat saved_;
};

// A plain number is used when it fits; otherwise the size is divided by 1024 for K, again for M
// and onward, dropping fractions. 123456789 has 9 digits, so 8 cells give 123456789 / 1024 =
// 120563K; 20 GiB is 20971520K, still 9 cells, so 20480M; UINT64_MAX reaches 16383P from 16383.99.
TEST_F(ColumnTextTest, SizesFallBackToKAndMToFitTheColumn) {
  struct Case {
    uint64_t size;
    int width;
    bool thousandSep;
    wchar_t separator;
    const wchar_t* text;
  } const cases[] = {
      // The 8-cell size column of a half-width Full panel.
      {123456789, 8, false, L',', L" 120563K"},
      {5 * kGiB, 8, false, L',', L"5242880K"},
      {20 * kGiB, 8, false, L',', L"  20480M"},
      {99999999, 8, false, L',', L"99999999"},   // the largest plain number
      {100000000, 8, false, L',', L"  97656K"},
      {0, 8, false, L',', L"       0"},
      {123456789, 10, false, L',', L" 123456789"},
      {UINT64_MAX, 8, false, L',', L"  16383P"},  // beyond M rather than cut digits
      // With separators, each unit is tried grouped.
      {999, 8, true, L',', L"     999"},
      {1234, 8, true, L',', L"   1,234"},
      {123456789, 8, true, L',', L"120,563K"},
      {1234567, 8, true, L',', L"  1,205K"},
      {5 * kGiB, 8, true, L',', L"  5,120M"},
      {1234567, 10, true, L'.', L" 1.234.567"},
      {123456789, 10, true, L',', L"  120,563K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    // The grouping separator is the first field of the date format, set per case.
    SetDateFormat(DateFormat{c.separator, kDateOrderMonthDayYear, L'/'});
    // Grouping is applied before the fit is judged: 123456789 grouped is 11 cells, while 120,563K
    // is 8; 5 GiB needs M because 5,242,880K is 10 cells.
    EXPECT_EQ(W(SizeText(c.size, c.width, c.thousandSep)), c.text);
  }
}

// With the size unknown, a directory shows a word between the two markers, UP-DIR for .. and LINK
// for a linked directory, right-aligned; at 10 cells the word gets a blank on each side, and at 7
// the markers are dropped. A known size, or a link without the directory attribute, shows the
// number.
TEST_F(ColumnTextTest, DirectoriesWithoutASizeShowAWordBetweenTriangles) {
  struct Case {
    const wchar_t* name;
    uint16_t attributes;
    bool sizeKnown;
    int width;
    const wchar_t* text;
  } const cases[] = {
      {L"..", kAttrDirectory, false, 8, L"\x10UP-DIR\x11"},
      {L"src", kAttrDirectory, false, 8, L"\x10SUBDIR\x11"},
      {L"up", kAttrDirectory | kAttrSymlink, false, 8, L"  \x10LINK\x11"},
      {L"src", kAttrDirectory, false, 10, L"\x10 SUBDIR \x11"},
      {L"..", kAttrDirectory, false, 10, L"\x10 UP-DIR \x11"},
      {L"up", kAttrDirectory | kAttrSymlink, false, 10, L"  \x10 LINK \x11"},
      {L"src", kAttrDirectory, false, 7, L" SUBDIR"},  // the Unix style's narrowest column
      {L"src", kAttrDirectory, true, 8, L"    4096"},  // a known size is a number
      {L"file", kAttrSymlink, false, 8, L"    4096"},  // a link to a file has its size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EntryPtr e = MakeEntry(c.name, c.attributes, 4096);
    e->sizeKnown = c.sizeKnown;
    EXPECT_EQ(W(SizeColumnText(*e, c.width, false)), c.text);
  }
}

// Markers take the last cell: @ for a link that is not a directory, another one for hidden or
// system. The cut marker goes before a kept extension only when the extension is at most half the
// space: with 13 cells, .txt and the cut marker leave 8 name cells, while .verylongext, more than
// half, is cut with the rest. Control characters and undecodable bytes take one cell each.
TEST_F(ColumnTextTest, NamesAreCutToTheColumnWithTheirMarkers) {
  struct Case {
    const char* what;
    Westring name;
    uint16_t attributes;
    int width;
    bool keepExt;
    const wchar_t* text;
  } const cases[] = {
      {"fits", L"short.txt", 0, 13, true, L"short.txt    "},
      {"exactly fits", L"123456789012", 0, 12, true, L"123456789012"},
      {"one too long", L"1234567890123", 0, 12, false, L"12345678901\x10"},
      {"extension kept", L"averyverylongname.txt", 0, 13, true, L"averyver\x10.txt"},
      {"extension not kept", L"averyverylongname.txt", 0, 13, false, L"averyverylon\x10"},
      {"extension longer than half the space", L"name.verylongext", 0, 13, true, L"name.verylon\x10"},
      {"extension of exactly half", L"abcdefghijklm.abcde", 0, 12, true, L"abcde\x10.abcde"},
      {"link to a file", L"link-to-file", kAttrSymlink, 13, true, L"link-to-file@"},
      {"dangling link", L"gone", kAttrSymlink | kAttrDanglingLink, 6, true, L"gone @"},
      {"link cut, extension kept", L"averyverylongname.txt", kAttrSymlink, 13, true, L"averyve\x10.txt@"},
      {"link to a directory has no marker", L"dirlink", kAttrSymlink | kAttrDirectory, 8, true, L"dirlink "},
      {"hidden", L".hidden", kAttrHidden, 12, true, L".hidden    \x2591"},
      {"system", L"sys", kAttrSystem, 5, true, L"sys \x2591"},
      {"leading dot is no extension", L".averyverylongname", kAttrHidden, 12, true, L".averyvery\x10\x2591"},
      {"hidden link shows the link", L".l", kAttrSymlink | kAttrHidden, 4, true, L".l @"},
      {"marker alone", L"abc", kAttrSymlink, 1, true, L"@"},
      {"one cell", L"abc", 0, 1, true, L"\x10"},
      {"no room", L"abc", 0, 0, true, L""},
      {"control characters count one cell each", Westring(L"a\x01\x1b[31mb\x7f"), 0, 6, true, L"a\x01\x1b[3\x10"},
      {"undecodable bytes", FromUtf8(Estring("caf\xe9\xff.txt")), 0, 12, true, L"caf\xe9\xff.txt   "},
      {"undecodable bytes cut", FromUtf8(Estring("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7.c")), 0, 6, true, L"\xff\xfe\xfd\x10.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryPtr e = MakeEntry(c.name, c.attributes);
    const Westring text = NameText(*e, c.width, c.keepExt);
    EXPECT_EQ(W(text), c.text);
    EXPECT_EQ(text.Length(), c.width) << "a name never spills out of its column";
  }
}

// The year has two digits; order and separator come from the date format alone, and ColumnText's
// date column at 8 cells gives the same text.
TEST_F(ColumnTextTest, DatesFollowTheLocaleOrderAndSeparator) {
  struct Case {
    DateFormat format;
    BrokenDownTime time;
    const wchar_t* text;
  } const cases[] = {
      {{L',', kDateOrderMonthDayYear, L'/'}, {2024, 5, 31, 13, 7, 0, 0}, L"05/31/24"},
      {{L'.', kDateOrderDayMonthYear, L'.'}, {2024, 5, 31, 13, 7, 0, 0}, L"31.05.24"},
      {{L',', kDateOrderYearMonthDay, L'-'}, {2024, 5, 31, 13, 7, 0, 0}, L"24-05-31"},
      {{L',', kDateOrderMonthDayYear, L'/'}, {1999, 12, 1, 0, 0, 0, 0}, L"12/01/99"},
      {{L',', kDateOrderYearMonthDay, L'-'}, {2005, 1, 9, 23, 59, 0, 0}, L"05-01-09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    SetDateFormat(c.format);
    EntryPtr e = MakeEntry(L"f");
    e->mtime = FromLocalTime(c.time);
    EXPECT_EQ(W(DateColumnText(*e)), c.text);
    EXPECT_EQ(W(ColumnText(*e, kColumnDate, 8)), c.text);
  }
}

// In 12-hour mode hour 0 shows as 12 with a and hour 12 as 12 with p, the hour padded to two
// cells; 24-hour text is right-aligned in 6 cells. TimeColumnText gives the same from an mtime
// built as local time.
TEST_F(ColumnTextTest, TimesInTwelveAndTwentyFourHours) {
  struct Case {
    int hour, minute, mode;
    const wchar_t* text;
  } const cases[] = {
      {0, 5, 12, L"12:05a"},  {9, 30, 12, L" 9:30a"},  {11, 59, 12, L"11:59a"}, {12, 0, 12, L"12:00p"},
      {13, 7, 12, L" 1:07p"}, {23, 59, 12, L"11:59p"}, {0, 5, 24, L"  0:05"},  {9, 30, 24, L"  9:30"},
      {13, 7, 24, L" 13:07"}, {23, 59, 24, L" 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(W(TimeText(c.hour, c.minute, c.mode)), c.text);
    EntryPtr e = MakeEntry(L"f");
    e->mtime = FromLocalTime(BrokenDownTime{2024, 5, 31, c.hour, c.minute, 0, 0});
    EXPECT_EQ(W(TimeColumnText(*e, c.mode)), c.text);
  }
}

// The parent entry has no time, so both columns are blanks of their width in either mode; TearDown
// resets timeMode.
TEST_F(ColumnTextTest, TheUnknownTimeShowsBlankDateAndTime) {
  EntryPtr parent(NewParentEntry());
  for (int mode : {12, 24}) {
    g_settings.timeMode = mode;
    EXPECT_EQ(W(ColumnText(*parent, kColumnDate, 8)), L"        ");
    EXPECT_EQ(W(ColumnText(*parent, kColumnTime, 6)), L"      ");
  }
}

// Set-user-id and set-group-id replace the owner's and the group's x with s, or with S when x is
// clear; sticky does the same for others with t or T. File-type bits such as S_IFDIR leave the
// text alone.
TEST_F(ColumnTextTest, PermissionsShowTheSpecialBits) {
  struct Case {
    unsigned mode;
    const wchar_t* text;
  } const cases[] = {
      {0755, L"rwxr-xr-x"},  {0640, L"rw-r-----"},  {0, L"---------"},
      {04755, L"rwsr-xr-x"}, {04644, L"rwSr--r--"}, {02755, L"rwxr-sr-x"},
      {02745, L"rwxr-Sr-x"}, {01777, L"rwxrwxrwt"}, {01776, L"rwxrwxrwT"},
      {07777, L"rwsrwsrwt"}, {07000, L"--S--S--T"}, {S_IFDIR | 0700, L"rwx------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(W(PermissionsText(c.mode)), c.text);
  }
}

TEST_F(ColumnTextTest, OwnerAndGroupNamesOrNumbersCutVisiblyToTheColumn) {
  // uid and gid 0 are named root on every system the tests run on; the
  // large id names nobody.
  EXPECT_EQ(W(OwnerText(0, 6)), L"root  ");
  EXPECT_EQ(W(OwnerText(0, 3)), L"ro~");  // cut visibly: not a user "roo"
  EXPECT_EQ(W(GroupText(0, 5)), L"root ");
  // An id with no name shows its number, padded or cut with ~ in the last cell like a name.
  EXPECT_EQ(W(OwnerText(3999999, 10)), L"3999999   ");
  EXPECT_EQ(W(GroupText(3999999, 5)), L"3999~");
}

// Columns start at 0, 14, 23 and 32, so the single cells 13, 22 and 31 between them hold the
// separator character. The second line shows that thousandSep and timeMode 24 change only the size
// and time columns; TearDown resets both settings.
TEST_F(ColumnTextTest, AFullLineHasItsColumnsAndSeparators) {
  const TPanelColumn columns[] = {
      {kColumnName, 0, 13}, {kColumnSize, 14, 8}, {kColumnDate, 23, 8}, {kColumnTime, 32, 6}};
  EntryPtr e = MakeEntry(L"report.txt", 0, 123456789);
  e->mtime = FromLocalTime(BrokenDownTime{2024, 5, 31, 13, 7, 0, 0});
  EXPECT_EQ(W(EntryLineText(*e, columns, 4)), L"report.txt   \x2502 120563K\x2502" L"05/31/24\x2502 1:07p");
  g_settings.thousandSep = true;
  g_settings.timeMode = 24;
  EXPECT_EQ(W(EntryLineText(*e, columns, 4)), L"report.txt   \x2502" L"120,563K\x2502" L"05/31/24\x2502 13:07");
}

}  // namespace
