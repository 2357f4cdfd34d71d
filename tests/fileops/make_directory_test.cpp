// Make Directory: the typed name made into a path, the directory made, and
// the messages for names that are taken.

#include "fileops/make_directory.h"

#include <gtest/gtest.h>

#include "core/utf8.h"
#include "settings/environment.h"
#include "tests/fileops/panel_command_test_support.h"

namespace {

class MakeDirectoryTest : public PanelCommandTest {
 protected:
  // The name and Enter are typed before the command runs through Drive.
  PanelCommandResult Make(const wchar_t* typed) {
    Type(typed);
    Key(KC_ENTER);
    return Drive([&] { return MakeDirectory(left_); });
  }
  // The full path under left/ as std::wstring, for comparison with a question's detail.
  std::wstring Left(const std::string& relative) const { return W("left/" + relative).c_str(); }
};

TEST_F(MakeDirectoryTest, TheTypedNameBecomesAPath) {
  // The variable is removed at the end so it does not leak into other tests.
  ProcessEnvironment().Set(Estring("VKL_TEST_DIRECTORY"), Estring("from-env"));
  Panel panel;
  panel.directory = Westring(L"/data/work");
  struct Case {
    const char* name;
    const wchar_t* typed;
    const wchar_t* fileSystem;
    const wchar_t* path;
  } const cases[] = {
      {"a name in the directory", L"New Dir", L"ext4", L"/data/work/New Dir"},
      {"a relative path", L"a/../b/./c/", L"ext4", L"/data/work/b/c"},
      {"an absolute path", L"/srv/x", L"ext4", L"/srv/x"},
      {"a backslash is part of the name", L"back\\slash", L"ext4", L"/data/work/back\\slash"},
      {"a variable", L"$VKL_TEST_DIRECTORY/sub", L"ext4", L"/data/work/from-env/sub"},
      {"a case-filtered file system: upper case", L"new/dir", L"vfat", L"/data/work/new/DIR"},
  };
  // With caseFilter "vfat", a panel reporting vfat gets only its last component upper-cased:
  // "new/dir" becomes "new/DIR".
  g_settings.caseFilter = Westring(L"vfat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.fileSystemType = Westring(c.fileSystem);
    Westring path;
    ASSERT_TRUE(NewDirectoryPath(Westring(c.typed), panel, path));
    EXPECT_EQ(std::wstring(path.c_str()), c.path);
  }
  Westring path;
  // Four levels up from /data/work goes past the root, so no path is produced.
  EXPECT_FALSE(NewDirectoryPath(Westring(L"../../../.."), panel, path));
  ProcessEnvironment().Remove(Estring("VKL_TEST_DIRECTORY"));
}

TEST_F(MakeDirectoryTest, TheDirectoryIsMadeAndBecomesTheCursorsTarget) {
  ReadPanels();
  // cursorPath names the new directory. After the panel is reread, the cursor can be placed on it
  // by that path.
  const PanelCommandResult result = Make(L"fresh");
  EXPECT_TRUE(result.ran);
  EXPECT_TRUE(S_ISDIR(Stat("left/fresh").st_mode));
  EXPECT_EQ(std::wstring(result.cursorPath.c_str()), Left("fresh"));
  ReReadPanel(left_, 20);
  EXPECT_TRUE(PlaceCursorOnPath(left_, result.cursorPath));
  EXPECT_EQ(CurrentName(left_), L"fresh");
  EXPECT_TRUE(asked_.empty());
}

TEST_F(MakeDirectoryTest, ATakenNameIsReported) {
  MakeDir("left/dir");
  Write("left/file", "x");
  struct Case {
    const wchar_t* typed;
    const wchar_t* message;
  } const cases[] = {
      {L"dir", L"Directory already exists"},
      {L"file", L"File already exists named"},
  };
  ReadPanels();
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.typed));
    asked_.clear();
    // Each message is answered OK. The command reports ran false, and the question's detail is the
    // full path of the taken name.
    Answer({kAnswerOk});
    EXPECT_FALSE(Make(c.typed).ran);
    ASSERT_EQ(Messages(), std::vector<std::wstring>{c.message});
    EXPECT_EQ(asked_[0].detail, Left(Utf8(c.typed)));
  }
  EXPECT_EQ(Read("left/file"), "x");
}

TEST_F(MakeDirectoryTest, AMissingParentGetsTheErrorQuestion) {
  ReadPanels();
  Answer({kAnswerOk});
  // Missing parents are not created, and the failure comes back as "File not found".
  EXPECT_FALSE(Make(L"no/such/parent").ran);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"File not found"});
}

TEST_F(MakeDirectoryTest, EscAndAnEmptyNameMakeNothing) {
  ReadPanels();
  // Esc and an empty name each end without creating anything in left.
  Key(KC_ESC);
  EXPECT_FALSE(Drive([&] { return MakeDirectory(left_); }).ran);
  EXPECT_FALSE(Make(L"").ran);
  EXPECT_TRUE(std::filesystem::is_empty(P("left")));
}

}  // namespace
