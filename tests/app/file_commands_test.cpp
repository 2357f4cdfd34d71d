// The file commands as the main loop calls them: keys and menu codes on a
// pair of panels over a real temporary tree, the panels re-read afterwards
// and the cursor put on what the command made.

#include "app/file_commands.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/panel_pair.h"
#include "core/utf8.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/date_format.h"
#include "panels/reread.h"
#include "panels/selection.h"
#include "tests/fileops/fileops_test_support.h"
#include "tests/support/text.h"
#include "ui/menu_bar.h"

namespace {

constexpr KeyCode kShiftF5 = 0x30058, kShiftF6 = 0x30059, kShiftF8 = 0x3005B;
constexpr KeyCode kCtrlA = 0x01, kCtrlC = 0x03;

class FileCommandsTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    TReReadHooks hooks;
    // A break is never requested, so a re-read always runs to the end. The old hooks and the date
    // format are saved for TearDown.
    hooks.breakRequested = [] { return false; };
    savedHooks_ = SetReReadHooks(hooks);
    savedFormat_ = CurrentDateFormat();
    MakeDir("left");
    MakeDir("right");
    panels_.At(0).directory = W("left");
    panels_.At(1).directory = W("right");
  }
  void TearDown() override {
    SetDateFormat(savedFormat_);
    SetReReadHooks(savedHooks_);
    FileOpsTest::TearDown();
  }

  Panel& Left() { return panels_.At(0); }
  Panel& Right() { return panels_.At(1); }
  void ReadPanels() { panels_.ReReadBoth(); }
  void PutCursorOn(Panel& panel, const wchar_t* name) {
    const int index = FindEntryExact(panel, name);
    ASSERT_GE(index, 0);
    SetPanelCursor(panel, index);
  }
  void Tag(Panel& panel, std::initializer_list<const wchar_t*> names) {
    // FindEntryExact returns a negative index for a missing name, so every name passed must exist.
    for (const wchar_t* name : names) SetEntryTag(panel, FindEntryExact(panel, name), true);
  }
  // Gives an empty string when the panel has no current entry.
  static std::wstring CurrentName(const Panel& panel) {
    const entry* e = panel.Current();
    return e ? std::wstring(e->name) : std::wstring();
  }
  void Keys(const std::vector<KeyCode>& keys) {
    // Codes below 0x10000 are sent as their own character as well, and the others with none.
    for (KeyCode key : keys) Key(key, key < 0x10000 ? wchar_t(key) : 0);
  }

  // HandleFileCommand with the keys queued before (ConsoleTest::Drive).
  bool Command(KeyCode key) { return Drive([&] { return HandleFileCommand(panels_, key, MouseEvent()); }); }

  CPanelPair panels_;
  TReReadHooks savedHooks_;
  DateFormat savedFormat_;
};

TEST_F(FileCommandsTest, OtherKeysAndHiddenPanelsAreLeftToTheRest) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(Left(), L"a.txt");
  // These keys are not file commands. A hidden panel gets no F5 or Ctrl+C, and a panel showing
  // information gets no F8, so a.txt survives.
  for (KeyCode key : {KC_F3, KC_F4, KeyCode(L'a'), KeyCode(0x02), KC_F9}) EXPECT_FALSE(Command(key)) << std::hex << key;
  Left().shown = false;
  EXPECT_FALSE(Command(KC_F5));
  EXPECT_FALSE(Command(kCtrlC));
  Left().shown = true;
  Left().content = kPanelShowsInfo;
  EXPECT_FALSE(Command(KC_F8));
  EXPECT_TRUE(Exists("left/a.txt"));
}

TEST_F(FileCommandsTest, F5CopiesTheTaggedFilesAndBothPanelsShowTheResult) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  Write("left/c.txt", "c");
  ReadPanels();
  // Only a.txt and b.txt are tagged, so c.txt is not copied. After the copy no tags remain.
  Tag(Left(), {L"a.txt", L"b.txt"});
  Key(KC_ENTER);
  EXPECT_TRUE(Command(KC_F5));
  EXPECT_GE(FindEntryExact(Right(), L"a.txt"), 0);
  EXPECT_GE(FindEntryExact(Right(), L"b.txt"), 0);
  EXPECT_LT(FindEntryExact(Right(), L"c.txt"), 0);
  EXPECT_EQ(Left().taggedCount, 0);
}

TEST_F(FileCommandsTest, TheCursorLandsOnWhatTheCommandMade) {
  Write("left/m.txt", "m");
  // Several names sit in the right panel, and the cursor starts on "..", so landing on the copy
  // has to be the command's doing.
  for (const char* name : {"a", "b", "c", "x", "y"}) Write(std::string("right/") + name, name);
  struct Case {
    const char* name;
    KeyCode key;
    const wchar_t* typed;
    Panel* panel;
    const wchar_t* cursor;
  } const cases[] = {
      {"F5 of one file: the other panel, on the copy", KC_F5, nullptr, &Right(), L"m.txt"},
      {"Shift+F5 beside itself", kShiftF5, L"copy of m.txt", &Left(), L"copy of m.txt"},
      {"Shift+F6 renames in place", kShiftF6, L"renamed.txt", &Left(), L"renamed.txt"},
      {"F7 makes a directory", KC_F7, L"new dir", &Left(), L"new dir"},
      {"F7 of a path below: its first directory", KC_F7, L"new dir/inner", &Left(), L"new dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadPanels();
    // The cases share one tree. After the rename, m.txt is gone and renamed.txt is the entry to
    // start on.
    PutCursorOn(Left(), FindEntryExact(Left(), L"renamed.txt") >= 0 ? L"renamed.txt" : L"m.txt");
    PutCursorOn(Right(), L"..");
    // Typed text fills the dialog's field before Enter. F5 types nothing and so keeps the offered
    // target.
    if (c.typed) Type(c.typed);
    Key(KC_ENTER);
    EXPECT_TRUE(Command(c.key));
    EXPECT_EQ(CurrentName(*c.panel), c.cursor);
  }
}

TEST_F(FileCommandsTest, F6MovesToTheOtherPanel) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(Left(), L"a.txt");
  Key(KC_ENTER);
  EXPECT_TRUE(Command(KC_F6));
  EXPECT_LT(FindEntryExact(Left(), L"a.txt"), 0);
  EXPECT_EQ(CurrentName(Right()), L"a.txt");
}

TEST_F(FileCommandsTest, F8OfATreeWantsYesTyped) {
  // Installs the tree-deletion dialog. The tree is deleted for "yes" but kept for "YE".
  g_fileOpsPrompts.confirmTree = ShowTreeDeletionDialog;
  struct Case {
    const wchar_t* typed;
    bool deleted;
  } const cases[] = {{L"yes", true}, {L"YE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.typed));
    // The tree is written again for each case, since the first case deletes it.
    Write("left/tree/inner/file", "x");
    ReadPanels();
    PutCursorOn(Left(), L"tree");
    Key(KC_ENTER);
    Type(c.typed);
    Key(KC_ENTER);
    EXPECT_TRUE(Command(KC_F8));
    EXPECT_EQ(!Exists("left/tree"), c.deleted);
    EXPECT_EQ(FindEntryExact(Left(), L"tree") < 0, c.deleted);
  }
}

TEST_F(FileCommandsTest, ShiftF8DeletesTheEntryUnderTheCursorOnly) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  ReadPanels();
  Tag(Left(), {L"b.txt"});
  PutCursorOn(Left(), L"a.txt");
  Key(KC_ENTER);
  // Shift+F8 ignores the tags: only a.txt goes, and b.txt stays tagged.
  EXPECT_TRUE(Command(kShiftF8));
  EXPECT_FALSE(Exists("left/a.txt"));
  EXPECT_TRUE(Exists("left/b.txt"));
  EXPECT_EQ(Left().taggedCount, 1);
}

TEST_F(FileCommandsTest, CtrlACtrlCAndTheDateMenuEntryReachTheirCommands) {
  Write("left/file.txt", "x", 0644);
  ReadPanels();
  PutCursorOn(Left(), L"file.txt");
  // "700" and Enter answer the Ctrl+A dialog, which gives the file mode 0700.
  Keys({L'7', L'0', L'0', KC_ENTER});
  EXPECT_TRUE(Command(kCtrlA));
  EXPECT_EQ(Stat("left/file.txt").st_mode & 07777, mode_t(0700));

  // With this setting the test expects "FILE.TXT", and the cursor follows the renamed entry.
  g_settings.caseMod = Estring("uu");
  Key(KC_ENTER);
  EXPECT_TRUE(Command(kCtrlC));
  EXPECT_EQ(CurrentName(Left()), L"FILE.TXT");

  DateFormat format;
  format.order = kDateOrderYearMonthDay;
  // With year-month-day order, the typed "1999" fills the year. The year is checked in local time.
  SetDateFormat(format);
  Type(L"1999");
  Key(KC_ENTER);
  EXPECT_TRUE(Command(menucmd::kFileDateTime));
  struct tm local {};
  const time_t t = Stat("left/FILE.TXT").st_mtime;
  localtime_r(&t, &local);
  EXPECT_EQ(local.tm_year + 1900, 1999);
}

TEST_F(FileCommandsTest, ACancelledCommandLeavesThePanelsAlone) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(Left(), L"a.txt");
  // This file is written after the read, so it shows only if a cancelled command re-reads the
  // panel.
  Write("left/appeared-later.txt", "x");
  for (KeyCode key : {KC_F5, KC_F6, KC_F7, KC_F8, kCtrlA, kCtrlC, menucmd::kFileDateTime}) {
    SCOPED_TRACE(testing::Message() << std::hex << key);
    Key(KC_ESC);
    // Each command still counts as handled after Esc cancels it.
    EXPECT_TRUE(Command(key));
    EXPECT_LT(FindEntryExact(Left(), L"appeared-later.txt"), 0) << "re-read after a cancel";
  }
}

TEST_F(FileCommandsTest, TheMainLoopAndTheFilesMenuReachTheCommands) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  StartupOptions options;
  options.settingsFile = W("vk.ini");
  options.leftDirectory = W("left");
  options.rightDirectory = W("right");
  // A full application, started with these directories, runs passes of its main loop.
  CApplication application(options, Estring("vk"));
  ASSERT_TRUE(application.StartUp());
  ASSERT_TRUE(application.RunOnePass(0));
  // The copy's check for Esc between entries takes what is queued after
  // its keys, so every command is queued and run on its own.
  auto run = [&](const std::vector<KeyCode>& keys) {
    Keys(keys);
    // Runs passes until the queue is empty or RunOnePass returns false.
    while (!console_.Queue().IsEmpty() && application.RunOnePass(0)) {
    }
  };
  Panel& left = application.Panels().At(0);
  SetPanelCursor(left, FindEntryExact(left, L"a.txt"));
  run({KC_F5, KC_ENTER});
  EXPECT_EQ(Read("right/a.txt"), "a");

  SetPanelCursor(left, FindEntryExact(left, L"b.txt"));
  // F9 opens the menu bar, and 'f' then 'c' pick Files and Copy.
  run({KC_F9, L'f', L'c', KC_ENTER});  // Files, Copy
  EXPECT_EQ(Read("right/b.txt"), "b");
  EXPECT_GE(FindEntryExact(application.Panels().At(1), L"b.txt"), 0);
  application.ShutDown();
}

}  // namespace
