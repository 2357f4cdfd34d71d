// Behaviour shared by Estring and Westring, run against both.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/core/string_test_util.h"

namespace {

// Every TYPED_TEST below runs once for Estring and once for Westring. StringTraits supplies the
// character type and Make, which builds either string from a narrow literal.
template <class S>
class StringCommon : public ::testing::Test {};
using StringTypes = ::testing::Types<Estring, Westring>;
TYPED_TEST_SUITE(StringCommon, StringTypes);

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// The growth rules decide when the heap is touched, and other code counts on
// them (a 20-element text must never allocate).
struct CapacityStep {
  // count is the length for kAssign and kAppendMany, and the index written for kSetAtEnd.
  enum Kind { kAssign, kAppendOne, kAppendMany, kSetAtEnd } kind;
  int count;
};
struct CapacityCase {
  const char* what;
  std::vector<CapacityStep> steps;
  int length;
  int capacity;
  bool isInline;
};

// Capacity counts the NUL, and the inline buffer holds 21. An assign that does not fit allocates
// exactly length + 1. Growth by append, insert or SetAt allocates n + n/4 + 1 for the new length
// n: 21 gives 27, 27 gives 34, 40 gives 51.
const CapacityCase kCapacityCases[] = {
    {"empty", {}, 0, 21, true},
    {"20 elements stay inline", {{CapacityStep::kAssign, 20}}, 20, 21, true},
    {"21 elements allocate exactly 22", {{CapacityStep::kAssign, 21}}, 21, 22, false},
    {"one more after 20 allocates 21+5+1", {{CapacityStep::kAssign, 20}, {CapacityStep::kAppendOne, 1}}, 21, 27, false},
    {"append within capacity keeps the buffer",
     {{CapacityStep::kAssign, 20}, {CapacityStep::kAppendOne, 1}, {CapacityStep::kAppendMany, 5}}, 26, 27, false},
    {"filling the grown buffer grows again",
     {{CapacityStep::kAssign, 20}, {CapacityStep::kAppendOne, 1}, {CapacityStep::kAppendMany, 6}}, 27, 34, false},
    {"a shorter assign never shrinks", {{CapacityStep::kAssign, 30}, {CapacityStep::kAssign, 3}}, 3, 31, false},
    {"assign equal to capacity - 1 fits", {{CapacityStep::kAssign, 30}, {CapacityStep::kAssign, 30}}, 30, 31, false},
    {"assign equal to capacity reallocates exactly", {{CapacityStep::kAssign, 30}, {CapacityStep::kAssign, 31}}, 31, 32, false},
    {"append of many grows by a quarter", {{CapacityStep::kAppendMany, 40}}, 40, 51, false},
    {"SetAt past the end grows like an append", {{CapacityStep::kAssign, 20}, {CapacityStep::kSetAtEnd, 20}}, 21, 27, false},
    {"SetAt far past the end", {{CapacityStep::kSetAtEnd, 39}}, 40, 51, false},
};

TYPED_TEST(StringCommon, CapacityFollowsTheGrowthRules) {
  using Char = typename StringTraits<TypeParam>::Char;
  for (const CapacityCase& c : kCapacityCases) {
    SCOPED_TRACE(c.what);
    TypeParam s;
    for (const CapacityStep& step : c.steps) {
      switch (step.kind) {
        case CapacityStep::kAssign:
          s = StringTraits<TypeParam>::Make(Repeat('a', step.count).c_str());
          break;
        case CapacityStep::kAppendOne:
          s.Append(Char('b'));
          break;
        case CapacityStep::kAppendMany:
          s.Append(StringTraits<TypeParam>::Make(Repeat('c', step.count).c_str()));
          break;
        case CapacityStep::kSetAtEnd:
          s.SetAt(step.count, Char('d'));
          break;
      }
    }
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.Capacity(), c.capacity);
    EXPECT_EQ(s.IsInline(), c.isInline);
    // Every operation must leave a NUL right after the last element.
    EXPECT_EQ(s.c_str()[s.Length()], Char(0));
  }
}

// A negative count gives an empty text. 25 elements allocate exactly 26, the copy has the same
// capacity, and a null pointer builds an empty text.
TYPED_TEST(StringCommon, ConstructionForms) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam repeated(Char('x'), 3);
  EXPECT_EQ(Text(repeated), "xxx");
  EXPECT_EQ(Text(TypeParam(Char('x'), -2)), "");
  TypeParam big(Char('y'), 25);
  EXPECT_EQ(big.Capacity(), 26);
  TypeParam copy(big);  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
  EXPECT_EQ(copy.Capacity(), 26);
  EXPECT_EQ(Text(copy), Repeat('y', 25));
  EXPECT_EQ(Text(TypeParam(static_cast<const Char*>(nullptr))), "");
}

// The moved-to string takes the source's heap buffer, seen by comparing the c_str pointers. The
// source ends up empty and inline.
TYPED_TEST(StringCommon, MoveTakesTheHeapBuffer) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam big(Char('y'), 30);
  const Char* buffer = big.c_str();
  TypeParam moved(std::move(big));
  EXPECT_EQ(moved.c_str(), buffer);
  EXPECT_EQ(moved.Capacity(), 31);
  EXPECT_TRUE(big.IsEmpty());  // NOLINT: the moved-from state is specified
  EXPECT_TRUE(big.IsInline());
  TypeParam small(Char('s'), 2);
  big = std::move(small);
  EXPECT_EQ(Text(big), "ss");
}

TYPED_TEST(StringCommon, AppendOfItselfSurvivesReallocation) {
  TypeParam s = StringTraits<TypeParam>::Make("0123456789abcdef");
  // The 32 elements no longer fit inline, so the buffer moves while the argument still points into
  // it. The result must nonetheless repeat the text. The following pointer append doubles it again
  // to 64.
  s.Append(s);
  s.Append(s.c_str());
  EXPECT_EQ(Text(s), "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

struct SubstringCase {
  const char* text;
  char which;  // 'L'eft, 'R'ight, 'M'id
  int a, b;
  const char* expected;
};
// Left and Right clamp their counts. Mid with count 0 takes the rest of the text. A negative start
// is moved to 0 without shortening the count, so Mid(-3, 2) gives "ab", and a start past the end
// gives "".
const SubstringCase kSubstringCases[] = {
    {"abcdef", 'L', 2, 0, "ab"},     {"abcdef", 'L', 10, 0, "abcdef"}, {"abcdef", 'L', -1, 0, ""},
    {"abcdef", 'R', 2, 0, "ef"},     {"abcdef", 'R', 10, 0, "abcdef"}, {"abcdef", 'R', 0, 0, ""},
    {"abcdef", 'M', 2, 2, "cd"},     {"abcdef", 'M', 2, 0, "cdef"},    {"abcdef", 'M', 4, 10, "ef"},
    {"abcdef", 'M', 9, 2, ""},       {"abcdef", 'M', -3, 2, "ab"},     {"", 'M', 0, 0, ""},
};

TYPED_TEST(StringCommon, Substrings) {
  for (const SubstringCase& c : kSubstringCases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.which << "(" << c.a << "," << c.b << ")");
    TypeParam s = StringTraits<TypeParam>::Make(c.text);
    TypeParam r = c.which == 'L' ? s.Left(c.a) : c.which == 'R' ? s.Right(c.a) : s.Mid(c.a, c.b);
    EXPECT_EQ(Text(r), c.expected);
  }
}

struct EditCase {
  const char* text;
  const char* op;
  int width;
  char fill;
  const char* expected;
};
// JustifyRight pads on the left or keeps the last width characters. JustifyLeft pads on the right
// or keeps the first width characters, and width 0 gives "".
const EditCase kEditCases[] = {
    {"  a b \t\n", "trim", 0, 0, "a b"},
    {"  a b  ", "trimleft", 0, 0, "a b  "},
    {"  a b  ", "trimright", 0, 0, "  a b"},
    {" \t ", "trim", 0, 0, ""},
    {"abc", "right", 6, '.', "...abc"},
    {"abcdef", "right", 4, '.', "cdef"},
    {"abc", "right", 3, '.', "abc"},
    {"abc", "left", 5, '_', "abc__"},
    {"abcdef", "left", 4, '_', "abcd"},
    {"abc", "left", 0, '_', ""},
};

TYPED_TEST(StringCommon, TrimAndJustify) {
  using Char = typename StringTraits<TypeParam>::Char;
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.op << " " << c.width);
    TypeParam s = StringTraits<TypeParam>::Make(c.text);
    std::string op = c.op;
    if (op == "trim") s.Trim();
    if (op == "trimleft") s.TrimLeft();
    if (op == "trimright") s.TrimRight();
    if (op == "right") s.JustifyRight(c.width, Char(c.fill));
    if (op == "left") s.JustifyLeft(c.width, Char(c.fill));
    EXPECT_EQ(Text(s), c.expected);
  }
}

struct FindCase {
  const char* text;
  char c;
  int first, last, outsideQuotes;
};
// FindOutsideQuotes skips anything between double quotes by default. In "\"a,b\",c" the first
// comma is at 2, but the one outside quotes is at 5.
const FindCase kFindCases[] = {
    {"a,b,c", ',', 1, 3, 1},
    {"\"a,b\",c", ',', 2, 5, 5},
    {"\"a,b,c", ',', 2, 4, -1},       // an unclosed quote hides the rest
    {"x\"\"y", 'y', 3, 3, 3},        // an empty quoted part
    {"abc", 'z', -1, -1, -1},
    {"abc", 0, -1, -1, -1},          // NUL is never found
    {"", 'a', -1, -1, -1},
};

TYPED_TEST(StringCommon, FindCharacter) {
  using Char = typename StringTraits<TypeParam>::Char;
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(testing::Message() << c.text << " '" << c.c << "'");
    TypeParam s = StringTraits<TypeParam>::Make(c.text);
    EXPECT_EQ(s.FindFirst(Char(c.c)), c.first);
    EXPECT_EQ(s.FindLast(Char(c.c)), c.last);
    EXPECT_EQ(s.FindOutsideQuotes(Char(c.c)), c.outsideQuotes);
  }
  TypeParam s = StringTraits<TypeParam>::Make("'a b' c");
  // The second argument changes the quote character. The space inside 'a b' is skipped, so the one
  // at 5 is found.
  EXPECT_EQ(s.FindOutsideQuotes(Char(' '), Char('\'')), 5);
}

TYPED_TEST(StringCommon, CharacterAtIndex) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam s = StringTraits<TypeParam>::Make("abc");
  EXPECT_EQ(s[0], Char('a'));
  EXPECT_EQ(s[2], Char('c'));
  // Any index at or past the end returns the last character. An empty text returns NUL.
  EXPECT_EQ(s[3], Char('c'));   // at the end: the last character
  EXPECT_EQ(s[100], Char('c'));
  EXPECT_EQ(TypeParam()[0], Char(0));
  s.SetAt(1, Char('B'));
  // Positions 3 and 4 are filled with spaces.
  s.SetAt(5, Char('z'));        // past the end extends the text
  EXPECT_EQ(Text(s), "aBc  z");
  EXPECT_EQ(s.Length(), 6);
}

// The operators compare without regard to case, and only EqualsExact compares exactly. A null
// pointer compares equal to an empty text.
TYPED_TEST(StringCommon, ComparisonsIgnoreCase) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam abc = StringTraits<TypeParam>::Make("abc");
  TypeParam upper = StringTraits<TypeParam>::Make("ABC");
  TypeParam abd = StringTraits<TypeParam>::Make("ABD");
  EXPECT_TRUE(abc == upper);
  EXPECT_FALSE(abc != upper);
  EXPECT_TRUE(abc <= upper && abc >= upper);
  EXPECT_TRUE(abc < abd && abd > abc);
  EXPECT_FALSE(abc.EqualsExact(upper));
  EXPECT_TRUE(abc.EqualsExact(StringTraits<TypeParam>::Make("abc")));
  const Char kUpper[] = {'A', 'B', 'C', 0};
  EXPECT_TRUE(abc == kUpper);
  EXPECT_TRUE(kUpper == abc);
  EXPECT_TRUE(kUpper < abd);
  EXPECT_TRUE(abc != static_cast<const Char*>(nullptr));
  EXPECT_TRUE(TypeParam() == static_cast<const Char*>(nullptr));
}

struct PathCase {
  const char* path;
  const char* directory;
  const char* fileName;
  const char* withoutSlash;
  const char* withSlash;
};
// Both '/' and '\\' count as separators when splitting. AddTrailingSlash adds '/' unless the text
// already ends with '/', so "C:\\" gets one too. RemoveTrailingSlash keeps a lone "/" and "//",
// and "a/" as well, while "ab/" loses its slash.
const PathCase kPathCases[] = {
    {"/usr/bin/ls", "/usr/bin", "ls", "/usr/bin/ls", "/usr/bin/ls/"},
    {"/usr/bin/", "/usr/bin", "", "/usr/bin", "/usr/bin/"},
    {"name", "", "name", "name", "name/"},
    {"/name", "", "name", "/name", "/name/"},
    {"/", "", "", "/", "/"},
    {"//", "/", "", "//", "//"},
    {"a/", "a", "", "a/", "a/"},              // second character '/'
    {"ab/", "ab", "", "ab", "ab/"},
    {"C:\\x", "C:\\", "x", "C:\\x", "C:\\x/"},  // drive root keeps its separator
    {"C:\\", "C:\\", "", "C:\\", "C:\\/"},
    {"a\\b/c", "a\\b", "c", "a\\b/c", "a\\b/c/"},
    {"", "", "", "", ""},
};

TYPED_TEST(StringCommon, PathParts) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.path);
    TypeParam path = StringTraits<TypeParam>::Make(c.path);
    EXPECT_EQ(Text(path.DirectoryPart()), c.directory);
    EXPECT_EQ(Text(path.FileNamePart()), c.fileName);
    TypeParam trimmed(path);
    EXPECT_EQ(Text(trimmed.RemoveTrailingSlash()), c.withoutSlash);
    TypeParam extended(path);
    EXPECT_EQ(Text(extended.AddTrailingSlash()), c.withSlash);
  }
}

struct InsertRemoveCase {
  const char* text;
  char op;  // 'I'nsert, 'R'emove, 'T'runcate
  int pos, count;
  const char* insert;
  const char* expected;
};
// Insert clamps the position into 0..Length, so -4 inserts at the front and 9 at the end. Remove
// does nothing for a start outside the text and clips the count. Truncate past the end keeps
// everything, and a negative length empties the text.
const InsertRemoveCase kInsertRemoveCases[] = {
    {"abef", 'I', 2, 0, "cd", "abcdef"},  {"abc", 'I', 0, 0, "x", "xabc"},   {"abc", 'I', 9, 0, "x", "abcx"},
    {"abc", 'I', -4, 0, "x", "xabc"},     {"abcdef", 'R', 1, 2, "", "adef"}, {"abcdef", 'R', 4, 9, "", "abcd"},
    {"abc", 'R', 3, 1, "", "abc"},        {"abc", 'R', -1, 1, "", "abc"},    {"abcdef", 'T', 2, 0, "", "ab"},
    {"abc", 'T', 5, 0, "", "abc"},        {"abc", 'T', -1, 0, "", ""},
};

TYPED_TEST(StringCommon, InsertRemoveTruncate) {
  for (const InsertRemoveCase& c : kInsertRemoveCases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.op << " " << c.pos << " " << c.count);
    TypeParam s = StringTraits<TypeParam>::Make(c.text);
    if (c.op == 'I') s.Insert(c.pos, StringTraits<TypeParam>::Make(c.insert));
    if (c.op == 'R') s.Remove(c.pos, c.count);
    if (c.op == 'T') s.Truncate(c.pos);
    EXPECT_EQ(Text(s), c.expected);
  }
}

TYPED_TEST(StringCommon, InsertGrowsLikeAppendAndKeepsTail) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam s = StringTraits<TypeParam>::Make(Repeat('a', 20).c_str());
  // Inserting one character into 20 grows to 27, the same as an append of one.
  s.Insert(0, Char('b'));
  EXPECT_EQ(s.Capacity(), 27);
  EXPECT_EQ(Text(s), "b" + Repeat('a', 20));
  // The inserted copy is the text as it was before the call, so the 21 elements go in after "ba"
  // and the remaining 18 a's follow.
  s.Insert(3, s);  // inserting itself
  EXPECT_EQ(Text(s), "baa" + ("b" + Repeat('a', 20)) + Repeat('a', 18));
}

// Concatenation is checked with a string or a character array on either side, and with a single
// character, plus the += forms.
TYPED_TEST(StringCommon, Concatenation) {
  using Char = typename StringTraits<TypeParam>::Char;
  TypeParam a = StringTraits<TypeParam>::Make("ab");
  const Char kCd[] = {'c', 'd', 0};
  EXPECT_EQ(Text(a + a), "abab");
  EXPECT_EQ(Text(a + kCd), "abcd");
  EXPECT_EQ(Text(kCd + a), "cdab");
  EXPECT_EQ(Text(a + Char('!')), "ab!");
  a += kCd;
  a += Char('e');
  EXPECT_EQ(Text(a), "abcde");
}

}  // namespace
