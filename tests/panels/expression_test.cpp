/*
 * Tests CExpression, the panel filter language: name patterns combined with '|', '&', '!' and
 * parentheses, plus %size, %age, %date, %attrib, %owner, %group and %perm comparisons on an
 * entry's fields. Most cases build an entry from a Sample whose time lies a given number of
 * seconds before a fixed local noon, then evaluate a parsed expression against it. Evaluation
 * returns 1 for a match, 0 for no match and -1 for text that doesn't parse. The fixture fixes the
 * date format to month/day/year with '/' and restores the saved one afterwards, because %date
 * values are read in the current format.
 */
#include "panels/expression.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "panels/date_format.h"

namespace {

using EntryPtr = std::unique_ptr<entry, decltype(&FreeEntry)>;

// Seconds per unit, matching the lowercase m, h and d suffixes of %age. In %size, m means
// mebibytes instead.
constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
// 2^20, the multiplier for %size's m or M suffix.
constexpr uint64_t kMiB = 1048576;

// The fields an expression can look at; age is seconds before "now".
struct Sample {
  const wchar_t* name;
  uint64_t size;
  int64_t age;
  uint16_t attributes;
  uint16_t mode;
  uint32_t uid;
  uint32_t gid;
};

// The entry's time is set to now minus the age, in whole seconds, so a negative age places it in
// the future.
EntryPtr MakeEntry(const Sample& s, Timestamp now) {
  EntryPtr e(NewEntry(s.name), FreeEntry);
  e->size = s.size;
  e->mtime = Timestamp{0, now.seconds - s.age};
  e->attributes = s.attributes;
  e->mode = s.mode;
  e->uid = s.uid;
  e->gid = s.gid;
  return e;
}

// Ages are measured from noon, so that an age of 12 hours is the same day
// and 13 hours the day before.
Timestamp Noon() { return FromLocalTime({2024, 5, 31, 12, 0, 0, 0}); }

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentDateFormat();
    SetDateFormat({L',', kDateOrderMonthDayYear, L'/'});
  }
  void TearDown() override { SetDateFormat(saved_); }

  struct Case {
    const wchar_t* expression;
    Sample sample;
    int expected;
  };

  // Every case parses its text anew and evaluates it at Noon(). The trace converts the wide
  // expression and name through Estring so that a failure shows both.
  void Check(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(testing::Message() << "'" << Estring(Westring(c.expression)).c_str() << "' on '"
                                      << Estring(Westring(c.sample.name)).c_str() << "'");
      EntryPtr e = MakeEntry(c.sample, Noon());
      EXPECT_EQ(CExpression(c.expression).Evaluate(*e, Noon()), c.expected);
    }
  }

 private:
  DateFormat saved_;
};

// A 1000-byte regular file, mode 0644, one hour old, with no attributes and uid and gid 0. Each
// helper below changes a single field of it.
const Sample kFile{L"main.c", 1000, kHour, 0, 0100644, 0, 0};

Sample Named(const wchar_t* name) {
  Sample s = kFile;
  s.name = name;
  return s;
}
Sample Sized(uint64_t size) {
  Sample s = kFile;
  s.size = size;
  return s;
}
Sample Aged(int64_t age) {
  Sample s = kFile;
  s.age = age;
  return s;
}
Sample WithAttributes(uint16_t attributes) {
  Sample s = kFile;
  s.attributes = attributes;
  return s;
}
Sample OwnedBy(uint32_t uid, uint32_t gid) {
  Sample s = kFile;
  s.uid = uid;
  s.gid = gid;
  return s;
}

// Patterns match the whole name, so "a*&*b" needs both a leading a and a trailing b.
TEST_F(ExpressionTest, PatternsQuotingAndOperators) {
  const Case cases[] = {
      {L"*.c", Named(L"main.c"), 1},
      {L"*.C", Named(L"main.c"), 1},  // names match without case
      {L"*.c", Named(L"main.h"), 0},
      {L"  *.c  ", Named(L"main.c"), 1},
      {L"*.c|*.h", Named(L"x.h"), 1},
      {L"*.c | *.h", Named(L"x.c"), 1},
      {L"*.c|*.h", Named(L"x.o"), 0},
      {L"!(*.o)", Named(L"x.o"), 0},
      {L"!(*.o)", Named(L"x.c"), 1},
      {L"! *.o", Named(L"x.c"), 1},
      {L"!!x", Named(L"x"), 1},
      {L"a*&*b", Named(L"a.b"), 1},
      {L"a*&*b", Named(L"a.c"), 0},
      // '&' binds tighter than '|', '!' tighter than both.
      {L"a|b&c", Named(L"a"), 1},
      {L"c&b|a", Named(L"a"), 1},
      {L"(a|b)&c", Named(L"a"), 0},
      {L"!a|a", Named(L"a"), 1},
      {L"!(a|a)", Named(L"a"), 0},
      {L"((a|b)&!(c|(d)))", Named(L"b"), 1},
      {L" ( a | b ) & ! ( c ) ", Named(L"c"), 0},
      {L"!(!(!(a)))", Named(L"a"), 0},
      // Quotes make one pattern of operator characters and are dropped.
      {L"\"a&b\"", Named(L"a&b"), 1},
      {L"a&b", Named(L"a&b"), 0},
      {L"x\"|\"y", Named(L"x|y"), 1},
      {L"\"(x)\"", Named(L"(x)"), 1},
      {L"\"!x\"", Named(L"!x"), 1},
      {L"\"%size\"", Named(L"%size"), 1},
      {L"\"a|b", Named(L"a|b"), 1},  // an open quote runs to the end
      // Blanks inside a pattern stay; unquoted trailing ones go, quoted ones stay.
      {L"my file  |x", Named(L"my file"), 1},
      {L"\"a \"", Named(L"a "), 1},
      {L"\"a \"", Named(L"a"), 0},
      // A '(' inside a pattern is an ordinary character.
      {L"a(b", Named(L"a(b"), 1},
  };
  Check(cases, std::size(cases));
}

// The k, m and g suffixes scale by 1024, 1024^2 and 1024^3 in either case, so "%size>1m" is false
// for exactly 1048576 bytes. A bare %age number counts seconds. For %attrib, '=' needs every
// listed letter set ("H" matches Hidden|ReadOnly, "hs" doesn't because S is missing), '!=' is its
// negation, '>' needs any listed letter set, and '<' needs none of them.
TEST_F(ExpressionTest, SizeAgeAndAttributeTests) {
  const Case cases[] = {
      {L"%size>1m", Sized(kMiB), 0},
      {L"%size>1m", Sized(kMiB + 1), 1},
      {L"%size=1m", Sized(kMiB), 1},
      {L"%size=1024k", Sized(kMiB), 1},
      {L"%size=1048576", Sized(kMiB), 1},
      {L"%size<1G", Sized(1073741823), 1},
      {L"%size<1g", Sized(1073741824), 0},
      {L"%size!=0", Sized(0), 0},
      {L"%SIZE >= 1M", Sized(kMiB), 1},
      {L"%size<=1m", Sized(kMiB + 1), 0},
      {L"%size=18446744073709551615", Sized(UINT64_MAX), 1},
      {L"%size>1k&*.c", Sized(2048), 1},
      {L"%size>1k&*.h", Sized(2048), 0},
      {L"(%size<1k)|(%size>1m)", Sized(kMiB), 0},
      {L"%age<2d", Aged(kDay), 1},
      {L"%age<2d", Aged(3 * kDay), 0},
      {L"%age>36h", Aged(2 * kDay), 1},
      {L"%age=90m", Aged(90 * kMinute), 1},
      {L"%age=90M", Aged(90 * kMinute), 1},
      {L"%age<60", Aged(59), 1},
      {L"%age<60", Aged(60), 0},
      {L"%age<=60", Aged(60), 1},
      {L"%age<1m", Aged(-kHour), 1},  // a time in the future is younger than anything
      {L"%attrib=H", WithAttributes(kAttrHidden | kAttrReadOnly), 1},
      {L"%attrib=HR", WithAttributes(kAttrHidden | kAttrReadOnly), 1},
      {L"%attrib=hs", WithAttributes(kAttrHidden | kAttrReadOnly), 0},
      {L"%attrib!=HS", WithAttributes(kAttrHidden | kAttrReadOnly), 1},
      {L"%attrib!=HR", WithAttributes(kAttrHidden | kAttrReadOnly), 0},
      {L"%attrib>HS", WithAttributes(kAttrHidden | kAttrReadOnly), 1},
      {L"%attrib>SD", WithAttributes(kAttrHidden | kAttrReadOnly), 0},
      {L"%attrib<SD", WithAttributes(kAttrHidden | kAttrReadOnly), 1},
      {L"%attrib<SH", WithAttributes(kAttrHidden | kAttrReadOnly), 0},
      {L"%attrib=D", WithAttributes(kAttrDirectory), 1},
      {L"%attrib=S", WithAttributes(kAttrSystem), 1},
      {L"%attrib=A", WithAttributes(kAttrArchive), 1},
      {L"%attrib=A", WithAttributes(kAttrSymlink | kAttrDanglingLink), 0},
  };
  Check(cases, std::size(cases));
}

// A name is expected to resolve to its id, root being 0. A number is compared as a plain id, and a
// uid above 16 bits such as 70000 is kept.
TEST_F(ExpressionTest, OwnerAndGroupByNameOrNumber) {
  const Case cases[] = {
      {L"%owner=root", OwnedBy(0, 0), 1},
      {L"%owner=root", OwnedBy(1000, 0), 0},
      {L"%owner!=root", OwnedBy(1000, 0), 1},
      {L"%owner=1000", OwnedBy(1000, 0), 1},
      {L"%owner<1000", OwnedBy(999, 0), 1},
      {L"%owner>=1000", OwnedBy(70000, 0), 1},
      {L"%owner=70000", OwnedBy(70000, 0), 1},
      {L"%group=root", OwnedBy(1000, 0), 1},
      {L"%group=root", OwnedBy(0, 1000), 0},
      {L"%group=100", OwnedBy(0, 100), 1},
  };
  Check(cases, std::size(cases));
}

// Because ages count back from noon, 12 hours lands at midnight of the same day and 13 hours at 11
// pm the day before. Going back 92 days (31 + 30 + 31) from May 31 reaches February 29, 2024.
// Years may have four digits or two.
TEST_F(ExpressionTest, DatesAreWholeLocalDaysInTheLocaleOrder) {
  const Case cases[] = {
      {L"%date=05/31/24", Aged(0), 1},
      {L"%date=05/31/24", Aged(12 * kHour), 1},  // midnight: still that day
      {L"%date=05/31/24", Aged(13 * kHour), 0},
      {L"%date<05/31/24", Aged(13 * kHour), 1},
      {L"%date<05/31/24", Aged(0), 0},
      {L"%date<=05/31/24", Aged(0), 1},
      {L"%date>05/30/2024", Aged(0), 1},
      {L"%date>5/30/24", Aged(13 * kHour), 0},
      {L"%date!=05/31/24", Aged(2 * kDay), 1},
      {L"%date=05/31/69", Aged(0), 0},  // two-digit 69 is 2069, not 1969
      {L"%date>01/01/70", Aged(0), 1},  // and 70 is 1970
      {L"%date=02/29/24", Aged(92 * kDay), 1},
  };
  Check(cases, std::size(cases));
}

// In year-month-day order, "24-31-05" puts 31 in the month field and is rejected.
TEST_F(ExpressionTest, DatesFollowTheCurrentFormat) {
  struct FormatCase {
    DateFormat format;
    const wchar_t* expression;
    int expected;
  };
  const FormatCase cases[] = {
      {{L',', kDateOrderDayMonthYear, L'.'}, L"%date=31.05.24", 1},
      {{L',', kDateOrderDayMonthYear, L'.'}, L"%date=30.05.24", 0},
      {{L',', kDateOrderDayMonthYear, L'.'}, L"%date=05/31/24", -1},
      {{L',', kDateOrderDayMonthYear, L'.'}, L"%size>1.5m", -1},  // the separator joins the value
      {{L',', kDateOrderYearMonthDay, L'-'}, L"%date=2024-05-31", 1},
      {{L',', kDateOrderYearMonthDay, L'-'}, L"%date>24-05-30", 1},
      {{L',', kDateOrderYearMonthDay, L'-'}, L"%date=24-31-05", -1},
  };
  EntryPtr e = MakeEntry(Aged(0), Noon());
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(Estring(Westring(c.expression)).c_str());
    SetDateFormat(c.format);
    EXPECT_EQ(CExpression(c.expression).Evaluate(*e, Noon()), c.expected);
  }
}

// The parent entry's unknown time makes every %age and %date test false, even '!='. A '!' in front
// still inverts that false into 1.
TEST_F(ExpressionTest, UnknownTimeFailsEveryTimeTest) {
  EntryPtr parent(NewParentEntry(), FreeEntry);
  for (const wchar_t* expression : {L"%age>0", L"%age<0", L"%age!=5", L"%date>01/01/70", L"%date!=01/01/70"}) {
    SCOPED_TRACE(Estring(Westring(expression)).c_str());
    EXPECT_EQ(CExpression(expression).Evaluate(*parent, Noon()), 0);
  }
  EXPECT_EQ(CExpression(L"!%age>0").Evaluate(*parent, Noon()), 1);
}

// 18446744073709551616 is 2^64, one above the largest size, and 18014398509481984k is 2^54 times
// 1024, which overflows only after scaling. 65 nested parentheses or 66 '!' exceed the nesting
// limit, while 64 parentheses still parse. The w suffix isn't accepted, and neither are impossible
// dates, '>=' and '<=' for %attrib, or unknown users.
TEST_F(ExpressionTest, SyntaxErrors) {
  const Westring deep = Westring(L'(', 65) + L"a" + Westring(L')', 65);
  const Westring deepNot = Westring(L'!', 66) + L"a";
  const Westring* longOnes[] = {&deep, &deepNot};
  const wchar_t* cases[] = {
      L"(*.c",
      L"(a|(b)",
      L"",
      L"   ",
      L"a)",
      L"a|",
      L"|a",
      L"&a",
      L"a&&b",
      L"()",
      L"!",
      L"\"\"",
      L"%size>",
      L"%size> ",
      L"%foo=1",
      L"%=1",
      L"% size=1",
      L"%size~1",
      L"%size=>1",
      L"%size<>1",
      L"%size!1",
      L"%size>1x",
      L"%size>1mm",
      L"%size>m",
      L"%size>1 x",
      L"%size>18446744073709551616",
      L"%size>18014398509481984k",
      L"%age<2w",
      L"%age<2d3",
      L"%date=13/01/24",
      L"%date=02/30/24",
      L"%date=02/29/23",
      L"%date=00/10/24",
      L"%date=1/2",
      L"%date=1/2/3/4",
      L"%date=1//24",
      L"%attrib=Q",
      L"%attrib=1",
      L"%attrib>=H",
      L"%attrib<=H",
      L"%perm=rwz",
      L"%perm=6",
      L"%owner=nosuchuser_vkl",
      L"%group=nosuchgroup_vkl",
      L"%owner=99999999999",
      L"(%size>1k",
      L"*.c|(%foo=1)",
  };
  for (const wchar_t* text : cases) {
    SCOPED_TRACE(Estring(Westring(text)).c_str());
    EXPECT_FALSE(CExpression(text).IsValid());
    EXPECT_EQ(EvaluateExpressionOnName(text, L"a"), -1);
    EXPECT_FALSE(IsValidExpression(text));
  }
  for (const Westring* text : longOnes) {
    EXPECT_EQ(EvaluateExpressionOnName(*text, L"a"), -1);
  }
  // Just inside the nesting limit.
  EXPECT_EQ(EvaluateExpressionOnName(Westring(L'(', 64) + L"a" + Westring(L')', 64), L"a"), 1);
}

// The panel filter's own examples, against the real clock.
TEST_F(ExpressionTest, FilterExamples) {
  // Ages here count back from CurrentTime(), and EvaluateExpression takes no time argument, so its
  // age checks are expected to measure from the current clock.
  const Timestamp now = CurrentTime();
  EntryPtr justOneMiB = MakeEntry(Sized(kMiB), now);
  EntryPtr overOneMiB = MakeEntry(Sized(kMiB + 1), now);
  EXPECT_EQ(EvaluateExpression(L"%size>1m", *justOneMiB), 0);
  EXPECT_EQ(EvaluateExpression(L"%size>1m", *overOneMiB), 1);

  EntryPtr yesterday = MakeEntry(Aged(kDay), now);
  EntryPtr threeDaysAgo = MakeEntry(Aged(3 * kDay), now);
  EXPECT_EQ(EvaluateExpression(L"%age<2d", *yesterday), 1);
  EXPECT_EQ(EvaluateExpression(L"%age<2d", *threeDaysAgo), 0);

  EXPECT_EQ(EvaluateExpressionOnName(L"*.c|*.h", L"x.h"), 1);
  EXPECT_EQ(EvaluateExpressionOnName(L"*.c|*.h", L"x.cc"), 0);
  EXPECT_EQ(EvaluateExpressionOnName(L"!(*.o)", L"x.o"), 0);
  EXPECT_EQ(EvaluateExpressionOnName(L"(*.c", L"x.c"), -1);
  EXPECT_TRUE(IsValidExpression(L"*"));
  EXPECT_TRUE(IsValidExpression(L"%owner=root&%perm=rw"));
}

TEST_F(ExpressionTest, BareNameIsAZeroedEntry) {
  // The bare-name entry has size 0, no attributes and uid 0, so "%owner=root" matches and
  // "%attrib>DHRS" doesn't. The '?' wildcard matches a single character.
  EXPECT_EQ(EvaluateExpressionOnName(L"%size=0", L"a"), 1);
  EXPECT_EQ(EvaluateExpressionOnName(L"%attrib>DHRS", L"a"), 0);
  EXPECT_EQ(EvaluateExpressionOnName(L"%owner=root", L"a"), 1);
  EXPECT_EQ(EvaluateExpressionOnName(L"te?t", L"test"), 1);
}

// The rule looks at the mode bits of one class only, chosen by who owns the
// entry; root gets no exception.
TEST_F(ExpressionTest, PermissionUsesTheClassTheProcessFallsIn) {
  const uid_t me = geteuid();
  const uid_t someoneElse = me + 4242;
  const gid_t myGroup = getegid();
  // Called with 0, getgroups returns the number of supplementary groups; the second call fills the
  // vector and is clamped at 0 on failure. The foreign gid is then stepped up from 54321 until it
  // is neither the effective gid nor one of those groups.
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  groups.resize(static_cast<size_t>(std::max(0, getgroups(static_cast<int>(groups.size()), groups.data()))));
  gid_t foreignGroup = 54321;
  while (foreignGroup == myGroup || std::find(groups.begin(), groups.end(), foreignGroup) != groups.end()) {
    ++foreignGroup;
  }

  struct PermCase {
    const wchar_t* expression;
    uint16_t mode;
    uid_t uid;
    gid_t gid;
    int expected;
  };
  // The chosen class's bits are first masked with the letters given, then compared. With owner
  // bits rw-, "=rw" masks to rw and matches, "=rwx" doesn't, and "<rwx" holds because rw is below
  // rwx. Letter order and repeats don't matter, as "wr" and "rr" show.
  const PermCase cases[] = {
      // Owned by the process (uid 0 when the tests run as root): owner bits.
      {L"%perm=r", 0100640, me, foreignGroup, 1},
      {L"%perm=rw", 0100640, me, foreignGroup, 1},
      {L"%perm=x", 0100647, me, foreignGroup, 0},
      {L"%perm=rwx", 0100640, me, foreignGroup, 0},
      {L"%perm<rwx", 0100640, me, foreignGroup, 1},
      {L"%perm!=rw", 0100640, me, foreignGroup, 0},
      {L"%perm>r", 0100777, me, foreignGroup, 0},  // the access is cut to the given bits
      {L"%perm=wr", 0100600, me, foreignGroup, 1},
      {L"%perm=rr", 0100400, me, foreignGroup, 1},
      // Someone else's, in the process's group: group bits, even if others may.
      {L"%perm=r", 0100604, someoneElse, myGroup, 0},
      {L"%perm=x", 0100010, someoneElse, myGroup, 1},
      // Someone else's, in a foreign group: other bits.
      {L"%perm=r", 0100604, someoneElse, foreignGroup, 1},
      {L"%perm=w", 0100660, someoneElse, foreignGroup, 0},
  };
  for (const PermCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Estring(Westring(c.expression)).c_str() << " mode " << std::oct << c.mode
                                    << std::dec << " uid " << c.uid << " gid " << c.gid);
    Sample s = OwnedBy(c.uid, c.gid);
    s.mode = c.mode;
    EntryPtr e = MakeEntry(s, Noon());
    EXPECT_EQ(CExpression(c.expression).Evaluate(*e, Noon()), c.expected);
  }
}

TEST_F(ExpressionTest, OneParsedExpressionServesManyEntries) {
  // '&' binds before '|', so this reads as (*.c and over 1k) or a directory. "src" matches only
  // through the directory arm, and main.c at 10 bytes fails the size test. Evaluating the small
  // entry again at the end shows that no state carries over between evaluations.
  CExpression filter(L"*.c&%size>1k|%attrib=D");
  ASSERT_TRUE(filter.IsValid());
  EntryPtr small = MakeEntry(Sized(10), Noon());
  EntryPtr large = MakeEntry(Sized(5000), Noon());
  Sample dir = Named(L"src");
  dir.attributes = kAttrDirectory;
  EntryPtr directory = MakeEntry(dir, Noon());
  EXPECT_EQ(filter.Evaluate(*small, Noon()), 0);
  EXPECT_EQ(filter.Evaluate(*large, Noon()), 1);
  EXPECT_EQ(filter.Evaluate(*directory, Noon()), 1);
  EXPECT_EQ(filter.Evaluate(*small, Noon()), 0);
}

}  // namespace
