/*
 * Checks how CPathParts splits a path into components, with the root kept as its own "/" part, and
 * how NormalisePath resolves a path against a base directory. Repeated and trailing slashes leave
 * no empty parts. "." and ".." stay as plain names when split. Join rebuilds text from a prefix of
 * the parts. CommonCount is checked in both argument orders because its answer must not depend on
 * which side is asked.
 */
#include "panels/path_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each component into a vector so that a whole split can be compared with EXPECT_EQ and
// printed on failure.
std::vector<std::wstring> Parts(const CPathParts& parts) {
  std::vector<std::wstring> out;
  out.reserve(size_t(parts.Count()));
  for (int i = 0; i < parts.Count(); ++i) out.emplace_back(parts.At(i)->c_str());
  return out;
}

TEST(PathParts, SplitAndJoin) {
  struct Case {
    const wchar_t* path;
    std::vector<std::wstring> parts;
    const wchar_t* joined;
  } cases[] = {
      {L"/", {L"/"}, L"/"},
      {L"/usr/lib", {L"/", L"usr", L"lib"}, L"/usr/lib"},
      {L"//usr///lib//", {L"/", L"usr", L"lib"}, L"/usr/lib"},
      {L"a/b/", {L"a", L"b"}, L"a/b"},
      {L"", {}, L""},
      {L"/./..", {L"/", L".", L".."}, L"/./.."},  // nothing is interpreted
      {L"/a b/ c ", {L"/", L"a b", L" c "}, L"/a b/ c "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    CPathParts parts{Westring(c.path)};
    EXPECT_EQ(Parts(parts), c.parts);
    EXPECT_STREQ(parts.Join().c_str(), c.joined);
  }
  // Join(n) joins the first n parts. With 4 parts here, 0 gives the empty string, 1 only the root,
  // and 99 is treated as all of them.
  CPathParts parts{Westring(L"/usr/lib/x")};
  EXPECT_STREQ(parts.Join(0).c_str(), L"");
  EXPECT_STREQ(parts.Join(1).c_str(), L"/");
  EXPECT_STREQ(parts.Join(2).c_str(), L"/usr");
  EXPECT_STREQ(parts.Join(99).c_str(), L"/usr/lib/x");
}

// The root counts as a component, so "/a/b" and "/a/b/c" share "/", "a" and "b" for 3. A relative
// and an absolute path share nothing.
TEST(PathParts, CommonLeadingComponentsCompareWithCase) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int common;
  } cases[] = {
      {L"/a/b/c", L"/a/b/c", 4},
      {L"/a/b", L"/a/b/c", 3},
      {L"/a/b/c", L"/a/B/c", 2},
      {L"/ab", L"/a", 1},  // whole components, not characters
      {L"/x", L"x", 0},
      {L"", L"/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(CPathParts(Westring(c.a)).CommonCount(CPathParts(Westring(c.b))), c.common);
    EXPECT_EQ(CPathParts(Westring(c.b)).CommonCount(CPathParts(Westring(c.a))), c.common);
  }
}

// A relative path is appended to base, with "." dropped and each ".." removing one component but
// never climbing above "/". An absolute path ignores base entirely.
TEST(PathParts, NormaliseForChangeDirectory) {
  struct Case {
    const wchar_t* base;
    const wchar_t* path;
    const wchar_t* normalised;
  } cases[] = {
      {L"/home/u", L"", L"/home/u"},
      {L"/home/u", L"docs", L"/home/u/docs"},
      {L"/home/u", L"./docs/", L"/home/u/docs"},
      {L"/home/u", L"..", L"/home"},
      {L"/home/u", L"../../../..", L"/"},
      {L"/home/u", L"a/../../b", L"/home/b"},
      {L"/home/u", L"/usr//lib/./x/../y/", L"/usr/lib/y"},
      {L"/home/u", L"/", L"/"},
      {L"/home/u", L"///", L"/"},
      {L"/home/u", L"...", L"/home/u/..."},  // three dots are a name
      {L"/home/u", L".hidden/..x", L"/home/u/.hidden/..x"},
      {L"/", L"..", L"/"},
      {L"/", L"tmp", L"/tmp"},
      {L"//home//u//", L".", L"/home/u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base '" << c.base << "' path '" << c.path << "'");
    EXPECT_STREQ(NormalisePath(Westring(c.base), Westring(c.path)).c_str(), c.normalised);
  }
}

}  // namespace
