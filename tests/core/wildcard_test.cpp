#include "core/wildcard.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

const WildcardCase kCases[] = {
    // Plain characters and case.
    {"*.c", "MAIN.C", true},
    {"abc", "ABC", true},
    {"abc", "abcd", false},
    {"", "", true},
    {"", "a", false},
    // '?'
    {"?", "", false},
    {"?", "x", true},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    // '*'
    {"*", "", true},
    {"*", "anything", true},
    {"a*", "a", true},
    {"*a", "banana", true},
    {"*an*na", "banana", true},
    {"*.tar.gz", "x.tar.gz.bak", false},
    {"**x", "abx", true},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXcYYb", false},
    // Sets.
    {"[abc]", "B", true},
    {"[abc]", "d", false},
    {"[^a-c]x", "dx", true},
    {"[^a-c]x", "Bx", false},
    {"[a-c]", "", false},
    {"[^a-c]", "", false},
    {"[a-z^m]", "n", true},    // a later '^' toggles for the members after it
    {"[a-z^m]", "m", false},
    {"[^a-z^m]", "m", true},
    {"[^a-z^m]", "k", false},
    {"[^a-z^m]", "1", true},
    {"[x-]", "~", true},       // '-' before ']' ranges up to 255
    {"[x-]", "w", false},
    {"[-c]", "!", true},       // '-' with nothing before ranges from 0
    {"[-c]", "d", false},
    {"[-]", "q", true},        // both: anything
    {"[]", "a", false},        // an empty set
    {"[^]", "a", true},
    {"d[0-9]", "D7", true},
    {"d[0-9]", "d", false},
    {"[abc", "[abc", true},    // no ']' later: '[' is literal
    {"[abc", "a", false},
    {"x[", "x[", true},
    // Braces.
    {"{foo,bar}.txt", "BAR.txt", true},
    {"{foo,bar}.txt", "baz.txt", false},
    {"{a,ab}c", "abc", true},         // the first alternative fails later, the next one wins
    {"{,x}y", "y", true},             // an empty alternative
    {"{?b,[xy]z}", "Yz", true},
    {"{a,b}*", "bcd", true},
    {"{foo", "{foo", true},           // no '}': '{' is literal
    {"{foo", "foo", false},
    {"*.{c,h}", "x.H", true},
    {"*.{c,h}", "x.cpp", false},
};

TEST(MatchWildcard, NarrowPatterns) {
  for (const WildcardCase& c : kCases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches) << "'" << c.pattern << "' / '" << c.name << "'";
  }
}

TEST(MatchWildcard, WidePatternsFollowTheSameRules) {
  for (const WildcardCase& c : kCases) {
    EXPECT_EQ(MatchWildcard(Westring(c.pattern), Westring(c.name)), c.matches)
        << "'" << c.pattern << "' / '" << c.name << "'";
  }
}

const WildcardCase kWideOnlyCases[] = {
    {"\xD0\xB4\xD0\xBE\xD0\xBC*", "\xD0\x94\xD0\x9E\xD0\x9C.txt", true},   // Cyrillic case folding
    {"[\xCE\xB1-\xCF\x89]", "\xCE\xA3", true},                              // Greek range, capital sigma
    {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},
    {"?", "\xF0\x90\x90\x80", true},                                        // one plane-1 character
    {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", true},                         // U+10428 / U+10400
};

TEST(MatchWildcard, WideFoldsThroughCaseTable) {
  for (const WildcardCase& c : kWideOnlyCases) {
    EXPECT_EQ(MatchWildcard(Westring(c.pattern), Westring(c.name)), c.matches)
        << "'" << c.pattern << "' / '" << c.name << "'";
  }
}

TEST(MatchWildcard, ManyStarsStayQuick) {
  // Consecutive stars collapse, so this finishes at once.
  EXPECT_FALSE(MatchWildcard("**********************************b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
}

}  // namespace
