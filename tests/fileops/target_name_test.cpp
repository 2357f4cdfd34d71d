/*
 * Checks how a copy or move turns typed text into a target path, each through a table of cases run
 * by one call. The calls cover a rename mask laid over a name, a destination made absolute against
 * a base directory, and the choice between putting a source into the destination or giving it the
 * destination's name. That last choice is tested on a real tree from FileOpsTest, because whether
 * the destination is an existing directory decides it.
 */
#include "fileops/target_name.h"

#include <gtest/gtest.h>

#include <string>

#include "fileops_test_support.h"

namespace {

// Each wide character is narrowed to one char, which is enough for the ASCII text of these cases.
std::string Text(const Westring& text) { return std::string(text.c_str(), text.c_str() + text.Length()); }

// The mask is walked once from left to right. With "*.bak", "archive.tar.gz" gives "archive.bak"
// because the star stops at the first dot. With "?x*", "abc.d" gives "axbc": ? takes a, x is
// added, the star takes bc, and the name's ".d" is dropped because the mask has ended.
TEST(ApplyRenameMask, WalksTheMaskOnce) {
  const struct {
    const wchar_t* name;
    const wchar_t* mask;
    const char* expected;
  } cases[] = {
      {L"report.txt", L"*.bak", "report.bak"},
      {L"archive.tar.gz", L"*.bak", "archive.bak"},
      {L"abc.d", L"?x*", "axbc"},
      {L"report.txt", L"*.*", "report.txt"},
      {L"report.txt", L"new_*.txt", "new_report.txt"},
      {L"ab", L"????", "ab"},
      {L"noext", L"*.old", "noext.old"},
      {L"a.b.c", L"*.*.x", "a.b.x"},
      {L"report.txt", L"?.*", "r.txt"},
      {L"", L"*.bak", ".bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(Westring(c.name)) + " with " + Text(Westring(c.mask)));
    EXPECT_EQ(Text(ApplyRenameMask(c.name, c.mask)), c.expected);
  }
}

// Relative text is resolved from "/src/dir": ".." goes up one level and "..." goes up two, so
// "..." reaches "/". "..../x" would climb past the root, so it is refused, just as "/.." is.
// Backslashes count as separators and a trailing slash is kept.
TEST(NormaliseDestination, MakesAnAbsolutePathOrRefuses) {
  const struct {
    const wchar_t* text;
    bool ok;
    const char* expected;
  } cases[] = {
      {L"/a/b", true, "/a/b"},
      {L"/a/b/", true, "/a/b/"},
      {L"sub", true, "/src/dir/sub"},
      {L"", true, "/src/dir"},
      {L".", true, "/src/dir"},
      {L"./x/./y", true, "/src/dir/x/y"},
      {L"..", true, "/src"},
      {L"...", true, "/"},
      {L"..../x", false, ""},
      {L"../other/", true, "/src/other/"},
      {L"sub\\deeper\\", true, "/src/dir/sub/deeper/"},
      {L"\\abs", true, "/abs"},
      {L"/a//b", true, "/a/b"},
      {L"/..", false, ""},
      {L"/a/../..", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(Westring(c.text)));
    Westring out;
    ASSERT_EQ(NormaliseDestination(c.text, L"/src/dir", out), c.ok);
    if (c.ok) {
      EXPECT_EQ(Text(out), c.expected);
    }
  }
}

class MakeTargetNameTest : public FileOpsTest {};

TEST_F(MakeTargetNameTest, ChoosesTheTargetByTheDestination) {
  Write("src/report.txt", "x");
  MakeDir("src/data");
  MakeDir("dest");
  MakeDir("other/data");
  const struct {
    const char* source;
    const char* destination;
    const char* expected;
  } cases[] = {
      {"src/report.txt", "dest", "dest/report.txt"},         // into an existing directory
      {"src/report.txt", "dest/", "dest/report.txt"},        // the slash says "into"
      {"src/report.txt", "missing/", "missing/report.txt"},  // even when it does not exist yet
      {"src/report.txt", "dest/new.txt", "dest/new.txt"},    // a new name
      {"src/report.txt", "dest/*.bak", "dest/report.bak"},   // a mask
      {"src/report.txt", "dest/?x*", "dest/rxeport"},
      {"src/data", "other/data", "other/data"},  // a directory merges into its namesake
      {"src/data", "src/data", "src/data"},      // and into itself (refused later)
      {"src/data", "dest", "dest/data"},
      {"src/report.txt", "src/data", "src/data/report.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
    EXPECT_EQ(Text(MakeTargetName(W(c.source), W(c.destination))), P(c.expected));
  }
}

TEST_F(MakeTargetNameTest, AFileDoesNotMergeIntoADirectoryOfItsName) {
  Write("src/data", "file");
  MakeDir("other/data");
  EXPECT_EQ(Text(MakeTargetName(W("src/data"), W("other/data"))), P("other/data/data"));
}

}  // namespace
