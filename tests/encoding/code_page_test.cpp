// Code page names, conversions through iconv, the translation list and
// the byte word test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/code_page_list.h"
#include "encoding/code_page_text.h"
#include "encoding/encoding_kind.h"
#include "encoding/word_char.h"
#include "settings/settings.h"
#include "tests/encoding/encoding_test_support.h"

namespace {

// Resets the global settings before and after each test, because the name and translation-list
// tests set g_settings.textCodePage; without the reset in TearDown one test's code page would
// carry into the next.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override { g_settings.SetDefaults(); }
  void TearDown() override { g_settings.SetDefaults(); }
};

// A non-zero code page names itself whatever textCodePage holds, so 1251 with 850 gives CP850.
// Code page 0 falls back to textCodePage, and with both 0 the name is ISO-8859-1. Both 878 and
// 20866 give KOI8-R.
TEST_F(CodePageTest, IconvNames) {
  struct Case {
    int textCodePage;
    int codePage;
    const char* name;
  } const kCases[] = {
      {0, 878, "KOI8-R"},   {0, 20866, "KOI8-R"},     {0, 819, "ISO-8859-1"},
      {0, 1252, "CP1252"},  {0, 866, "CP866"},         {0, 0, "ISO-8859-1"},
      {1251, 0, "CP1251"},  {20866, 0, "KOI8-R"},      {1251, 850, "CP850"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "TextCodePage " << c.textCodePage << ", code page " << c.codePage);
    g_settings.textCodePage = c.textCodePage;
    EXPECT_STREQ(CodePageName(c.codePage).c_str(), c.name);
  }
}

// The UTF kinds are named without byte order, so LE and BE give the same name. A code page kind
// with page 0 gives CP819, and Detect gives an empty name whatever page is passed.
TEST_F(CodePageTest, EncodingNames) {
  struct Case {
    EncodingKind kind;
    int codePage;
    const wchar_t* name;
  } const kCases[] = {
      {EncodingKind::UTF32LE, 0, L"UTF-32"}, {EncodingKind::UTF32BE, 0, L"UTF-32"},
      {EncodingKind::UTF16LE, 0, L"UTF-16"}, {EncodingKind::UTF16BE, 0, L"UTF-16"},
      {EncodingKind::UTF8, 1252, L"UTF-8"},  {EncodingKind::CodePage, 1252, L"CP1252"},
      {EncodingKind::CodePage, 0, L"CP819"}, {EncodingKind::Detect, 1252, L""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(KindName(c.kind));
    EXPECT_EQ(std::wstring(EncodingName(c.kind, c.codePage).c_str()), c.name);
  }
}

// Only numbers outside the kinds fall back to Detect: 3 and 5 map to kinds, while 7 and -1 become
// Detect.
TEST_F(CodePageTest, StoredKindNumbersOutOfRangeAreDetect) {
  EXPECT_EQ(EncodingKindFromInt(3), EncodingKind::UTF16BE);
  EXPECT_EQ(EncodingKindFromInt(5), EncodingKind::CodePage);
  EXPECT_EQ(EncodingKindFromInt(7), EncodingKind::Detect);
  EXPECT_EQ(EncodingKindFromInt(-1), EncodingKind::Detect);
}

// CodePageToWide returns true only when every byte converts. Each undefined byte, and a lead byte
// left without its trail byte at the end, becomes U+2302. An unknown code page widens each byte to
// its own value but still returns false.
TEST_F(CodePageTest, ToWide) {
  struct Case {
    const char* name;
    int codePage;
    std::string bytes;
    std::wstring wide;
    bool exact;
  } const kCases[] = {
      {"euro sign in 1252", 1252, "a\x80z", L"a\x20AC" L"z", true},
      {"byte 1252 leaves undefined", 1252, "a\x81z", L"a\x2302z", false},
      {"every undefined byte of a run", 1252, "\x81\x8D\x8F", L"\x2302\x2302\x2302", false},
      {"KOI8-R through 20866", 20866, "\xC1\xC2", L"\x0430\x0431", true},
      {"KOI8-R through 878", 878, "\xC1\xC2", L"\x0430\x0431", true},
      {"Latin-1 through 819", 819, "caf\xE9", L"caf\xE9", true},
      {"DOS Latin-1", 850, "\x82\x9C", L"\xE9\xA3", true},
      {"DOS Cyrillic", 866, "\x80\xE0", L"\x0410\x0440", true},
      {"the default code page", 0, "\xE9", L"\xE9", true},
      {"a double-byte pair", 932, "\x82\xA0", L"\x3042", true},
      {"a lead byte cut off by the end", 932, "a\x82", L"a\x2302", false},
      {"an unknown code page widens bytes", 99999, "a\xE9", L"a\xE9", false},
      {"empty", 1252, "", L"", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starting from "old" shows that the result replaces what the string held, so the empty case
    // must leave it empty rather than "old".
    Westring out(L"old");
    EXPECT_EQ(CodePageToWide(c.codePage, c.bytes.data(), int(c.bytes.size()), out), c.exact);
    EXPECT_EQ(std::wstring(out.c_str(), size_t(out.Length())), c.wide);
  }
}

// A length of -1 reads up to the first NUL, so "ab\0cd" gives 2 characters. An explicit length of
// 5 keeps the NUL as the third character.
TEST_F(CodePageTest, ToWideStopsAtNulOnlyWithoutLength) {
  Westring out;
  EXPECT_TRUE(CodePageToWide(1252, "ab\0cd", -1, out));
  EXPECT_EQ(out.Length(), 2);
  EXPECT_TRUE(CodePageToWide(1252, "ab\0cd", 5, out));
  EXPECT_EQ(out.Length(), 5);
  EXPECT_EQ(out.c_str()[2], L'\0');
}

// WideToCodePage stops at the first character the code page cannot hold, keeps the bytes before it
// and returns false. A lone surrogate or a value above 0x10FFFF counts as such a character, and an
// unknown code page yields no bytes at all.
TEST_F(CodePageTest, FromWide) {
  struct Case {
    const char* name;
    int codePage;
    std::wstring wide;
    std::string bytes;
    bool complete;
  } const kCases[] = {
      {"euro sign", 1252, L"a\x20AC" L"b", "a\x80" "b", true},
      {"stops at the first character the code page lacks", 1252, L"ab\x2192" L"cd", "ab", false},
      {"a character at the start leaves nothing", 1252, L"\x0416x", "", false},
      {"Cyrillic in KOI8-R", 878, L"\x0416x", "\xF6x", true},
      {"a surrogate code point", 1252, L"a\xD800" L"b", "a", false},
      {"beyond Unicode", 1252, std::wstring(L"a") + wchar_t(0x110000), "a", false},
      {"an unknown code page gives nothing", 99999, L"abc", "", false},
      {"the default code page", 0, L"\xE9", "\xE9", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Pre-filled for the same reason as in ToWide, so leftover bytes would show.
    Estring out("old");
    EXPECT_EQ(WideToCodePage(c.codePage, c.wide.data(), int(c.wide.size()), out), c.complete);
    EXPECT_EQ(std::string(out.c_str(), size_t(out.Length())), c.bytes);
  }
}

// The replacing form writes '?' for each missing character, goes on with the rest and returns how
// many it replaced, so "ab", an arrow, "cd" in 1252 gives "ab?cd" and 1. Under an unknown code
// page a character up to U+00FF is still kept as its own byte.
TEST_F(CodePageTest, FromWideReplacingGoesOnAfterAMissingCharacter) {
  struct Case {
    const char* name;
    int codePage;
    std::wstring wide;
    std::string bytes;
    int replaced;
  } const kCases[] = {
      {"one missing", 1252, L"ab\x2192" L"cd", "ab?cd", 1},
      {"all missing", 1252, L"\x0416\x0417", "??", 2},
      {"none missing", 1251, L"\x0416z", "\xC6z", 0},
      {"an unknown code page keeps Latin-1", 99999, L"\xE9\x0416", "\xE9?", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Estring out;
    EXPECT_EQ(WideToCodePageReplacing(c.codePage, c.wide.data(), int(c.wide.size()), out), c.replaced);
    EXPECT_EQ(std::string(out.c_str(), size_t(out.Length())), c.bytes);
  }
}

// Every byte a single-byte code page defines comes back as itself.
TEST_F(CodePageTest, DefinedBytesSurviveARoundTrip) {
  // Only single-byte code pages are listed, since the check needs one byte to become characters
  // that convert back to exactly one byte.
  for (int codePage : {437, 850, 866, 878, 1250, 1251, 1252, 819}) {
    SCOPED_TRACE(codePage);
    for (int b = 1; b < 256; ++b) {
      const char byte = char(b);
      Westring wide;
      // A byte the code page leaves undefined converts inexactly and has no way back, so it is
      // skipped rather than failed.
      if (!CodePageToWide(codePage, &byte, 1, wide)) continue;
      Estring back;
      ASSERT_TRUE(WideToCodePage(codePage, wide.c_str(), wide.Length(), back)) << "byte " << b;
      ASSERT_EQ(back.Length(), 1);
      EXPECT_EQ(uint8_t(back.c_str()[0]), b);
    }
  }
}

// The table holds one character per byte value, 256 in all. Byte 0 shows as '.' and ASCII maps to
// itself. Undefined bytes and lone lead bytes of a double-byte page give kUnconvertibleChar, and
// code page 0 maps 0xE9 to U+00E9.
TEST_F(CodePageTest, TranslationTable) {
  const Westring table = CodePageTable(1251);
  ASSERT_EQ(table.Length(), 256);
  EXPECT_EQ(table[0], L'.');
  EXPECT_EQ(table[L'A'], L'A');
  EXPECT_EQ(table[0xC0], wchar_t(0x0410));
  EXPECT_EQ(table[0x98], kUnconvertibleChar);  // undefined in 1251
  const Westring latin = CodePageTable(0);
  EXPECT_EQ(latin[0xE9], wchar_t(0xE9));
  // The lead bytes of a double-byte code page mean nothing alone.
  EXPECT_EQ(CodePageTable(932)[0x82], kUnconvertibleChar);
}

// RecodeText takes each character's byte in the from page and reads that byte in the to page. A
// character with no byte in the from page is left as it is.
TEST_F(CodePageTest, RecodeText) {
  struct Case {
    const char* name;
    int from, to;
    std::wstring text, recoded;
  } const kCases[] = {
      // The bytes C6 E8 read in 1251 and then in 866.
      {"1251 to 866", 1251, 866, L"\x0416\x0438 x", L"\x255E\x0448 x"},
      {"and back", 866, 1251, L"\x255E\x0448 x", L"\x0416\x0438 x"},
      {"a character 1251 has no byte for stays", 1251, 866, L"\x00E9\x2302", L"\x00E9\x2302"},
      {"Latin-1 to KOI8-R", 819, 20866, L"\x00C1", L"\x0430"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Westring out = RecodeText(Westring(c.text.c_str()), c.from, c.to);
    EXPECT_EQ(std::wstring(out.c_str(), size_t(out.Length())), c.recoded);
  }
}

// Code page 0, the default, counts as available; an unknown or negative number does not.
TEST_F(CodePageTest, Availability) {
  EXPECT_TRUE(IsCodePageAvailable(1252));
  EXPECT_TRUE(IsCodePageAvailable(20866));
  EXPECT_TRUE(IsCodePageAvailable(0));
  EXPECT_FALSE(IsCodePageAvailable(99999));
  EXPECT_FALSE(IsCodePageAvailable(-1));
}

// Alt+T steps: each row is one press, starting from index 0.
TEST_F(CodePageTest, TranslationListSteps) {
  // Each step gives the code page a press should return, the index it should leave and the invalid
  // flag. The index is a character offset just past the entry used. For "866,1251" the first press
  // returns 866 and leaves 4, the second returns 1251 and leaves 8, the list's length, and the
  // third finds the end, returns 0 and resets the index to 0.
  struct Step {
    int codePage;
    int index;
    bool invalid;
  };
  // An entry equal to the default code page (textCodePage, or 819 when that is 0) comes back as 0,
  // as does an entry that is not a number. An unknown page comes back as 0 with invalid set, and
  // an empty entry acts as the end of the list.
  struct Case {
    const char* name;
    int textCodePage;
    const char* list;
    std::vector<Step> steps;
  } const kCases[] = {
      {"through the list and back to the default", 0, "866,1251",
       {{866, 4, false}, {1251, 8, false}, {0, 0, false}, {866, 4, false}}},
      {"blanks around numbers", 0, " 866 , 1251", {{866, 6, false}, {1251, 11, false}, {0, 0, false}}},
      {"an empty list gives the default", 0, "", {{0, 0, false}, {0, 0, false}}},
      {"an empty entry ends the list", 0, "1252,,866", {{1252, 5, false}, {0, 0, false}, {1252, 5, false}}},
      {"an unknown code page", 0, "99999,866", {{0, 6, true}, {866, 9, false}, {0, 0, false}}},
      {"not a number counts as the default", 0, "x,866", {{0, 2, false}, {866, 5, false}}},
      {"the default code page counts as 0", 1251, "1251,866", {{0, 5, false}, {866, 8, false}}},
      {"819 is the default when none is set", 0, "819", {{0, 3, false}, {0, 0, false}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_settings.textCodePage = c.textCodePage;
    const Estring list(c.list);
    int index = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "press " << i + 1);
      // The flag starts out opposite to the expected value, so the check passes only if
      // NextTranslationCodePage writes it on every press.
      bool invalid = !c.steps[i].invalid;
      EXPECT_EQ(NextTranslationCodePage(list, index, invalid), c.steps[i].codePage);
      EXPECT_EQ(index, c.steps[i].index);
      EXPECT_EQ(invalid, c.steps[i].invalid);
    }
  }
}

// An index below 0 or past the end of the list reads no entry: the call returns the default 0 and
// sets the index to 0.
TEST_F(CodePageTest, TranslationListIndexOutsideTheListStartsOver) {
  int index = 40;
  bool invalid = true;
  EXPECT_EQ(NextTranslationCodePage(Estring("866"), index, invalid), 0);
  EXPECT_EQ(index, 0);
  index = -3;
  EXPECT_EQ(NextTranslationCodePage(Estring("866"), index, invalid), 0);
  EXPECT_EQ(index, 0);
}

// In the cases checked, ASCII letters, digits and '_' are word bytes, while punctuation, blank,
// NUL and 0x7F are not. The bytes 0x80, 0xE9 and 0xFE are word bytes, and 0xFF is not.
TEST(WordByteTest, Bytes) {
  struct Case {
    int byte;
    bool word;
  } const kCases[] = {
      {'_', true},  {'0', true},  {'9', true},  {'A', true},  {'Z', true},   {'a', true},  {'z', true},
      {'/', false}, {':', false}, {'@', false}, {'[', false}, {'`', false},  {'{', false}, {' ', false},
      {0, false},   {0x7F, false}, {0x80, true}, {0xE9, true}, {0xFE, true}, {0xFF, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(IsWordByte(c.byte), c.word);
  }
}

// Neighbouring values such as 175 and 176, or 893 and 894, pin the edges of the ranges IsWordChar
// accepts. 0x10000 is not a word character.
TEST(WordCharTest, RangeEdges) {
  struct Case {
    wchar_t c;
    bool word;
  } const kCases[] = {
      {L'0', true},     {L'_', true},     {L'-', false},    {175, true},      {176, false},
      {214, true},      {215, false},     {216, true},      {880, true},      {893, true},
      {894, false},     {12288, false},   {0x4E2D, false},  {40959, false},   {65518, true},
      {65519, false},   {0x10000, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.c));
    EXPECT_EQ(IsWordChar(c.c), c.word);
  }
}

}  // namespace
