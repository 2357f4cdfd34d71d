// Symbolic link creation: the relative text as a table, real links that
// resolve to their targets (also from a directory reached through a link),
// the file-error question with Retry, and the Ctrl+Shift+F5 dialog driven
// by keys on real panels.

#include "shell/symlink.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "core/utf8.h"
#include "settings/settings.h"
#include "tests/fileops/panel_command_test_support.h"
#include "ui/message_box.h"

namespace {

// Space toggles the check box; Shift+Home marks the field's text so typing replaces it.
constexpr KeyCode kSpace = 0x20, kShiftHome = 0x30047;

// RelativeLinkText walks from the link's directory up to the shared ancestor, one ".." per level,
// then down to the target. The same directory gives ".".
TEST(RelativeLink, OneDotDotPerLevelUpToTheCommonDirectory) {
  struct Case {
    const wchar_t* linkDirectory;
    const wchar_t* target;
    const wchar_t* text;
  } cases[] = {
      {L"/a/b", L"/a/c/f", L"../c/f"},
      {L"/a", L"/a/f", L"f"},
      {L"/a/b/c", L"/x/y", L"../../../x/y"},
      {L"/", L"/usr/bin", L"usr/bin"},
      {L"/usr/bin", L"/", L"../.."},
      {L"/a/b", L"/a", L".."},
      {L"/a/b", L"/a/b", L"."},
      // Components are compared whole, not as text.
      {L"/a/b/c", L"/a/bc/d", L"../../bc/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToUtf8(Westring(c.linkDirectory)).c_str()) + " -> " +
                 ToUtf8(Westring(c.target)).c_str());
    EXPECT_EQ(std::wstring(RelativeLinkText(Westring(c.linkDirectory), Westring(c.target)).c_str()), c.text);
  }
}

// One file is named in quotes; more files are given as a count.
TEST(RelativeLink, ThePromptNamesTheFileOrTheCount) {
  struct Case {
    int count;
    const wchar_t* name;
    const wchar_t* prompt;
  } cases[] = {
      {1, L"notes.txt", L"Make symbolic link to \"notes.txt\" as"},
      {2, L"a", L"Make symbolic links to 2 files in"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::wstring(LinkPrompt(c.count, Westring(c.name)).c_str()), c.prompt);
  // A long name keeps its start and its end in 45 characters.
  const std::wstring prompt =
      LinkPrompt(1, Westring(L"a-name-that-is-far-longer-than-forty-five-characters.txt")).c_str();
  // The quoted part lies between the first and last '"'; a long name keeps its start and end
  // within 45 characters.
  const size_t open = prompt.find(L'"'), close = prompt.rfind(L'"');
  ASSERT_NE(open, close);
  const std::wstring quoted = prompt.substr(open + 1, close - open - 1);
  EXPECT_EQ(quoted.size(), 45u);
  EXPECT_EQ(quoted.substr(0, 6), L"a-name");
  EXPECT_EQ(quoted.substr(quoted.size() - 14), L"characters.txt");
}

class SymlinkTest : public PanelCommandTest {
 protected:
  std::string LinkText(const std::string& relative) const {
    char buffer[PATH_MAX];
    // readlink does not terminate the text, so its length n is used; "(no link)" marks a failure.
    const ssize_t n = readlink(P(relative).c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string("(no link)") : std::string(buffer, size_t(n));
  }
  // Runs MakeLinks from the left panel to the right directory while the queued keys drive its
  // dialog.
  bool MakeLinksDriven() {
    bool made = false;
    Drive([&] {
      made = MakeLinks(left_, right_.directory);
      return PanelCommandResult();
    });
    return made;
  }
};

TEST_F(SymlinkTest, LinksPointToTheirTargetsAbsoluteOrRelative) {
  Write("left/file", "data");
  MakeDir("right/sub");
  struct Case {
    const char* link;
    bool relative;
    std::string text;
  } cases[] = {
      {"right/abs", false, P("left/file")},
      {"right/rel", true, "../left/file"},
      {"right/sub/rel", true, "../../left/file"},
      {"left/beside", true, "file"},
  };
  // The stored text shows absolute or relative form, and reading through the link proves it
  // resolves.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_TRUE(MakeOneLink(W(c.link), W("left/file"), c.relative));
    EXPECT_EQ(LinkText(c.link), c.text);
    EXPECT_EQ(Read(c.link), "data");
  }
  EXPECT_TRUE(asked_.empty());
}

TEST_F(SymlinkTest, ARelativeLinkInADirectoryReachedThroughALinkStillFindsItsTarget) {
  Write("left/file", "data");
  MakeDir("deep/er");
  Link(P("deep/er"), "alias");
  // "alias" points to deep/er, so the link lands in deep/er. Its text counts levels from that real
  // directory, giving "../../left/file".
  ASSERT_TRUE(MakeOneLink(W("alias/link"), W("left/file"), true));
  EXPECT_EQ(LinkText("deep/er/link"), "../../left/file");
  EXPECT_EQ(Read("alias/link"), "data");
}

TEST_F(SymlinkTest, AFailureAsksAndRetryTriesAgain) {
  Write("left/file", "data");
  Write("right/taken", "in the way");
  Answer({kAnswerRetry});
  // Removing the blocking file on the answer lets the retried attempt succeed; the question names
  // the link path.
  onAnswer_ = [this](int) { unlink(P("right/taken").c_str()); };
  EXPECT_TRUE(MakeOneLink(W("right/taken"), W("left/file"), false));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].detail, std::wstring(W("right/taken").c_str()));
  EXPECT_EQ(Read("right/taken"), "data");
}

TEST_F(SymlinkTest, CancelGivesUp) {
  Write("left/file", "data");
  Write("right/taken", "in the way");
  Answer({kAnswerCancel});
  // Cancel returns false and leaves the blocking file as it was.
  EXPECT_FALSE(MakeOneLink(W("right/taken"), W("left/file"), false));
  EXPECT_EQ(Read("right/taken"), "in the way");
}

TEST_F(SymlinkTest, OneFileIsLinkedUnderTheNameTheFieldHolds) {
  Write("left/file", "data");
  ReadPanels();
  PutCursorOn(left_, L"file");
  // Enter accepts the field as offered, which puts a link named "file" in the right directory.
  Key(KC_ENTER);
  EXPECT_TRUE(MakeLinksDriven());
  EXPECT_EQ(LinkText("right/file"), P("left/file"));
}

TEST_F(SymlinkTest, AFieldEndingInASlashPutsTheLinkInsideUnderTheFilesName) {
  Write("left/file", "data");
  MakeDir("right/into");
  ReadPanels();
  PutCursorOn(left_, L"file");
  // A trailing slash makes the field a directory, and the link takes the source file's name inside
  // it.
  Type((std::wstring(W("right/into").c_str()) + L"/").c_str());
  Key(KC_ENTER);
  EXPECT_TRUE(MakeLinksDriven());
  EXPECT_EQ(Read("right/into/file"), "data");
}

TEST_F(SymlinkTest, TheRelativeCheckBoxStartsFromTheSettingAndGoesBackIntoIt) {
  Write("left/file", "data");
  ReadPanels();
  PutCursorOn(left_, L"file");
  ASSERT_FALSE(g_settings.relativeLinks);
  // The box starts from relativeLinks (false), Space turns it on, and the choice is written back
  // to the setting.
  Key(KC_TAB);  // to the check box
  Key(kSpace);
  Key(KC_ENTER);
  EXPECT_TRUE(MakeLinksDriven());
  EXPECT_TRUE(g_settings.relativeLinks);
  EXPECT_EQ(LinkText("right/file"), "../left/file");
}

TEST_F(SymlinkTest, SeveralFilesNeedAnExistingDirectoryAndLoseTheirTags) {
  Write("left/a", "A");
  Write("left/b", "B");
  Write("left/c", "C");
  ReadPanels();
  Tag(left_, {L"a", L"c"});
  // A destination that is no directory: the message, and the dialog stays.
  Type(L"/nonexistent/place");
  Key(KC_ENTER);
  Key(KC_ENTER);  // the message box
  Key(kShiftHome);  // the whole text marked, and replaced by typing
  Type(W("right").c_str());
  Key(KC_ENTER);
  EXPECT_TRUE(MakeLinksDriven());
  EXPECT_EQ(Read("right/a"), "A");
  EXPECT_EQ(Read("right/c"), "C");
  EXPECT_FALSE(Exists("right/b"));
  EXPECT_TRUE(TaggedNames(left_).empty());
}

TEST_F(SymlinkTest, TheFirstFailureEndsTheLoop) {
  Write("left/a", "A");
  Write("left/b", "B");
  Write("right/a", "in the way");
  ReadPanels();
  Tag(left_, {L"a", L"b"});
  // The first link fails and Skip is answered: "b" is never tried, both tags stay, and MakeLinks
  // still returns true.
  Key(KC_ENTER);
  Answer({kAnswerSkip});
  EXPECT_TRUE(MakeLinksDriven());
  EXPECT_FALSE(Exists("right/b"));
  EXPECT_EQ(TaggedNames(left_), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(SymlinkTest, EscMakesNothing) {
  Write("left/file", "data");
  ReadPanels();
  PutCursorOn(left_, L"file");
  // Esc closes the dialog, so MakeLinks returns false and makes no link.
  Key(KC_ESC);
  EXPECT_FALSE(MakeLinksDriven());
  EXPECT_FALSE(Exists("right/file"));
}

}  // namespace
