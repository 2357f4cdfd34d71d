/*
 * Exercises Westring's operations: construction from UTF-8, finding the k-th occurrence of a
 * character, exact and case-blind substring search, replacement, and case mapping. Each operation
 * runs a table of cases in a loop, and SCOPED_TRACE names the row through Text so that a failure
 * prints readable UTF-8.
 */
#include "core/westring.h"

#include <gtest/gtest.h>

#include "tests/core/string_test_util.h"

namespace {

TEST(Westring, FromCharPointerDecodesUtf8) {
  // The six UTF-8 bytes decode to four characters, so Length and indexing count characters, not
  // bytes.
  Westring w("gr\xC3\xBC\xC3\x9F");  // "grüß"
  EXPECT_EQ(w.Length(), 4);
  EXPECT_EQ(w[2], L'\u00FC');
  EXPECT_TRUE(w.EqualsExact(L"gr\u00FC\u00DF"));
}

struct NthCase {
  const wchar_t* text;
  wchar_t c;
  int k;
  int expected;
};
// k counts from 1: in a/b/c/d the third '/' is at index 5, and there is no fourth, giving -1. A k
// of 0 or below, or a NUL character, also gives -1.
const NthCase kNthCases[] = {
    {L"a/b/c/d", L'/', 1, 1}, {L"a/b/c/d", L'/', 3, 5}, {L"a/b/c/d", L'/', 4, -1},
    {L"a/b", L'/', 0, -1},    {L"a/b", L'/', -1, -1},  {L"a/b", 0, 1, -1},
};

TEST(Westring, FindNthOccurrence) {
  for (const NthCase& c : kNthCases) {
    SCOPED_TRACE(testing::Message() << Text(Westring(c.text)) << " k=" << c.k);
    EXPECT_EQ(Westring(c.text).FindNth(c.c, c.k), c.expected);
  }
}

struct SearchCase {
  const wchar_t* text;
  const wchar_t* what;
  int start;
  int exact;
  int noCase;
};
// With start 1 the leading "Hello" is skipped, so both searches find index 6. The Greek and
// Cyrillic rows match only without case, which shows that folding reaches beyond ASCII.
const SearchCase kSearchCases[] = {
    {L"Hello hello", L"hello", 0, 6, 0},
    {L"Hello hello", L"hello", 1, 6, 6},
    {L"Hello hello", L"HELLO", 0, -1, 0},
    {L"abc", L"c", 5, -1, -1},          // start past the end
    {L"abc", L"a", -2, 0, 0},           // negative start counts from 0
    {L"\u0391\u03b2\u03b3", L"\u03b1\u0392", 0, -1, 0},  // Greek
    {L"\u0416\u0443\u043a", L"\u0423\u041a", 0, -1, 1},  // Cyrillic
};

TEST(Westring, SubstringSearch) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(testing::Message() << Text(Westring(c.text)) << " / " << Text(Westring(c.what)) << " @" << c.start);
    Westring text(c.text);
    EXPECT_EQ(text.Find(c.what, c.start), c.exact);
    EXPECT_EQ(text.FindNoCase(c.what, c.start), c.noCase);
  }
}

struct ReplaceCase {
  const wchar_t* text;
  const wchar_t* what;
  const wchar_t* with;
  const wchar_t* all;
  const wchar_t* first;
  bool replaced;
};
// Each row gives the ReplaceAll result, the ReplaceFirst result and what both return; an empty
// search string replaces nothing and returns false. In "aaa" with a→aa, scanning resumes after
// each inserted "aa", so three replacements give six a's instead of looping.
const ReplaceCase kReplaceCases[] = {
    {L"a.b.c", L".", L"::", L"a::b::c", L"a::b.c", true},
    {L"aaa", L"a", L"aa", L"aaaaaa", L"aaaa", true},  // resumes after the replacement
    {L"abab", L"ab", L"b", L"bb", L"bab", true},
    {L"xyz", L"q", L"r", L"xyz", L"xyz", false},
    {L"xyz", L"", L"r", L"xyz", L"xyz", false},
    {L"Case", L"case", L"x", L"Case", L"Case", false},  // exact, unlike ==
    {L"abc", L"abc", L"", L"", L"", true},
};

TEST(Westring, Replace) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(testing::Message() << Text(Westring(c.text)) << " " << Text(Westring(c.what)));
    Westring all(c.text);
    EXPECT_EQ(all.ReplaceAll(c.what, c.with), c.replaced);
    EXPECT_TRUE(all.EqualsExact(c.all)) << Text(all);
    Westring first(c.text);
    EXPECT_EQ(first.ReplaceFirst(c.what, c.with), c.replaced);
    EXPECT_TRUE(first.EqualsExact(c.first)) << Text(first);
  }
}

TEST(Westring, UpperAndLowerThroughCaseTable) {
  // The last character lies above U+FFFF and must upper-case to U+10400 like the characters in the
  // Basic Multilingual Plane.
  Westring w(L"Stra\u00DFe \u00E9t\u00C9 \u0434\u043E\u043C \U00010428");
  Westring upper(w);
  upper.ToUpper();
  // U+00DF has no simple upper-case mapping and stays.
  EXPECT_TRUE(upper.EqualsExact(L"STRA\u00DFE \u00C9T\u00C9 \u0414\u041E\u041C \U00010400")) << Text(upper);
  Westring lower(w);
  lower.ToLower();
  EXPECT_TRUE(lower.EqualsExact(L"stra\u00DFe \u00E9t\u00E9 \u0434\u043E\u043C \U00010428")) << Text(lower);
}

}  // namespace
