// The user menu: which file F2 and Shift+F2 read, the menu window drawn and
// driven by keys on a headless console, and entries run on real files
// through the command runner.

#include "usermenu/user_menu.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "settings/app_paths.h"
#include "tests/usermenu/command_test_support.h"

namespace {

// Key code this file sends for Ctrl+F10, the key a "CF10" entry answers; like other codes at or
// above 0x10000 it is queued with no character.
constexpr KeyCode kCtrlF10 = 0x10067;

// Each test gets its own HOME and a menus_ directory kept apart from both panels. The shared menu
// file is reset when each test starts and ends, so a path set by one test never reaches the next.
class UserMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // getenv gives null when HOME is unset; that case is saved as an empty string, so TearDown
    // sets HOME to empty rather than unsetting it.
    oldHome_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home_.Path().c_str(), 1);
    SetSharedMenuFile(Westring());
  }
  void TearDown() override {
    // Hooks set by the tests capture the fixture and test locals, so the hook is dropped before
    // those go away.
    SetIdleHook(nullptr);
    SetSharedMenuFile(Westring());
    setenv("HOME", oldHome_.c_str(), 1);
    // The panel pair is destroyed here, before CommandTest::TearDown runs, rather than with the
    // fixture's members after it.
    panels_.reset();
    CommandTest::TearDown();
  }

  // Writes the text as vk.mnu in the left directory and parses it with no current file, the way
  // the window tests build their menus.
  std::unique_ptr<MenuStore> Menu(const std::string& text) {
    WriteFile(leftDir_ / "vk.mnu", text);
    return ReadMenuFile(WideOf(leftDir_ / "vk.mnu"), nullptr);
  }
  // The screen as it is when the menu first waits for a key.
  void WatchScreen() {
    // Cleared here and filled only on the first idle call, so later redraws, such as the one after
    // a key, never replace the first picture.
    shown_.clear();
    SetIdleHook([this] {
      if (shown_.empty()) shown_ = Screen();
    });
  }
  // Keys must be queued before the call, because Drive feeds them to ChooseMenuEntry as it waits.
  // A null result means the menu was left without a choice.
  const MenuEntry* Choose(const MenuStore& menu) {
    return Drive([&] { return ChooseMenuEntry(menu); });
  }

  // The left side is made active, so entries run with leftDir_ as their directory, and their
  // output files are looked for there.
  void OpenPanels() {
    panels_ = std::make_unique<CPanelPair>();
    ASSERT_TRUE(panels_->ChangeTo(0, leftDir_.Wide()));
    ASSERT_TRUE(panels_->ChangeTo(1, rightDir_.Wide()));
    panels_->SetActiveSide(0);
    panels_->SaveUserScreen();
  }
  void RunEntry(const std::string& text, const std::wstring& cursor = L"") {
    // The menu goes into menus_, outside the panel's directory, so it is never among the files a
    // test tags or lists. The last argument to RunMenuEntry supplies the string "> ".
    auto menu = ReadMenuFile(WideOf(Write("run.mnu", text)), nullptr);
    ASSERT_TRUE(menu && menu->Count() == 1);
    // With no name given, the cursor stays where reading the panel left it.
    if (!cursor.empty()) CursorOn(panels_->Active(), cursor);
    Drive([&] { RunMenuEntry(*panels_, *menu->At(0), [] { return Westring(L"> "); }); });
  }
  std::string Write(const std::string& name, const std::string& text) {
    WriteFile(menus_ / name, text);
    return menus_ / name;
  }

  TempDir home_, menus_;
  std::string oldHome_;
  std::vector<std::wstring> shown_;
  std::unique_ptr<CPanelPair> panels_;
};

TEST_F(UserMenuTest, TheDirectoryMenuIsSearchedUpwardsThenTheMainMenu) {
  leftDir_.Dir("a");
  leftDir_.Dir("a/b");
  leftDir_.Dir("a/b/c");
  WriteFile(leftDir_ / "a/vk.mnu", "x:X\n");
  const Westring main = UserDataFile("mnu");
  WriteFile(Utf8(main), "m:Main\n");
  // The search from a/b/c climbs past b and c, which hold no menu, to a/vk.mnu. Passing true skips
  // the directory menu and gives the main one.
  EXPECT_EQ(Utf8(FindMenuFile(WideOf(leftDir_ / "a/b/c"), false)), leftDir_ / "a/vk.mnu");
  EXPECT_EQ(Utf8(FindMenuFile(WideOf(leftDir_ / "a"), false)), leftDir_ / "a/vk.mnu");
  EXPECT_EQ(Utf8(FindMenuFile(WideOf(leftDir_ / "a/b/c"), true)), Utf8(main));
  // rightDir_ and its parents hold no vk.mnu, so the main menu is the result.
  EXPECT_EQ(Utf8(FindMenuFile(rightDir_.Wide(), false)), Utf8(main));
  // Inside an archive the search starts in the directory that holds it.
  EXPECT_EQ(Utf8(FindMenuFile(WideOf(leftDir_ / "a/b/t.zip/inner"), false)), leftDir_ / "a/vk.mnu");
}

TEST_F(UserMenuTest, TheSharedDefaultIsCopiedForTheUserOnFirstUse) {
  // With no shared default set and no user menu yet, there is nothing to find.
  EXPECT_TRUE(FindMenuFile(rightDir_.Wide(), true).IsEmpty());
  WriteFile(menus_ / "shared.mnu", "d:Default\n");
  SetSharedMenuFile(WideOf(menus_ / "shared.mnu"));
  const std::string own = Utf8(UserDataFile("mnu"));
  // The first lookup after a shared file is set copies it into the user's data file and returns
  // that copy's path.
  EXPECT_EQ(Utf8(FindMenuFile(rightDir_.Wide(), true)), own);
  EXPECT_EQ(ReadFile(own), "d:Default\n");
  // The user's own version is kept from then on.
  WriteFile(own, "m:Mine\n");
  EXPECT_EQ(Utf8(FindMenuFile(rightDir_.Wide(), false)), own);
  EXPECT_EQ(ReadFile(own), "m:Mine\n");
  // Where the copy cannot be written, the shipped menu serves.
  unlink(own.c_str());
  // The data directory is made read-only. The check below is skipped where writing still succeeds,
  // as it does for root.
  chmod(Utf8(UserDataDirectory()).c_str(), 0500);
  if (access(Utf8(UserDataDirectory()).c_str(), W_OK) != 0) {
    EXPECT_EQ(Utf8(FindMenuFile(rightDir_.Wide(), true)), menus_ / "shared.mnu");
  }
  // Restores write permission so the temporary home can be removed afterwards.
  chmod(Utf8(UserDataDirectory()).c_str(), 0700);
}

TEST_F(UserMenuTest, TheShippedMainMenuReadsWhole) {
  leftDir_.File("x.tar.gz");
  ReadPanels();
  CursorOn(left_, L"x.tar.gz");
  // The callback receives a message and a file name for any problem met while reading. Any call
  // fails the test, so the shipped menu must parse without one.
  auto menu = ReadMenuFile(Westring(VKL_SOURCE_DIR "/data/vk.mnu"), left_.Current(), [](const Westring& m, const Westring& f) {
    ADD_FAILURE() << Utf8(m) << " " << Utf8(f);
  });
  ASSERT_TRUE(menu);
  EXPECT_GE(menu->Count(), 10);
  int withSubmenu = 0, unpack = 0;
  for (int i = 0; i < menu->Count(); ++i) {
    const MenuEntry& e = *menu->At(i);
    // Every entry kept must either open a submenu or carry at least one command line.
    EXPECT_TRUE(e.submenu || e.commands.Count() > 0) << Utf8(e.title);
    if (e.submenu) ++withSubmenu;
    if (e.key == 'X') ++unpack;
  }
  EXPECT_EQ(withSubmenu, 1);
  EXPECT_EQ(unpack, 1);  // the tar entry only: the cursor is on a .tar.gz
}

TEST_F(UserMenuTest, TheWindowShowsKeysTitlesAndSubmenuMarks) {
  auto menu = Menu("x:Extract\nCF10:Build all\nG:Git\n{\ns:Status\n}\n");
  WatchScreen();
  // Esc is queued first, so the window draws, the idle hook records it, and then the menu closes
  // with no choice.
  Key(KC_ESC);
  EXPECT_EQ(Choose(*menu), nullptr);
  ASSERT_FALSE(shown_.empty());
  // "CF10" is the longest key text: 5 columns of key, then the title.
  const std::vector<std::wstring> lines = {L"x    Extract", L"CF10 Build all", L"G    Git"};
  int top = -1;
  size_t column = 0;
  for (int l = 0; l < int(shown_.size()); ++l) {
    column = shown_[size_t(l)].find(L"x    Extract");
    if (column != std::wstring::npos) {
      top = l;
      break;
    }
  }
  ASSERT_GE(top, 1);
  // The longest line, "CF10 Build all", and the frame.
  const size_t width = 14 + 2;
  EXPECT_EQ(shown_[size_t(top - 1)].substr(column - 1, width), L"╔═ User  Menu ═╗");
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(shown_[size_t(top) + i].substr(column, lines[i].size()), lines[i]);
  // "G Git" has a submenu. Its mark sits at column + 16 - 3 = column + 13, the last of the 14 text
  // columns.
  EXPECT_EQ(shown_[size_t(top) + 2][column + width - 3], L'>');
  // Three entries, so the bottom frame follows on the fourth row.
  EXPECT_EQ(shown_[size_t(top) + 3][column - 1], L'╚');
}

TEST_F(UserMenuTest, KeysChooseEntriesAtOnce) {
  auto menu = Menu("a:First\nx:Extract\nCF10:Build\nF3:View\n7:Seven\n");
  const struct {
    KeyCode key;
    const char* title;
  } cases[] = {
      {'x', "Extract"}, {'X', "Extract"}, {kCtrlF10, "Build"}, {KC_F3, "View"}, {'7', "Seven"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // 'X' still chooses the "x" entry, so letters match in either case. Each pass queues one key,
    // and Choose returns as soon as that key names an entry.
    Key(c.key, c.key < 0x10000 ? wchar_t(c.key) : 0);
    const MenuEntry* chosen = Choose(*menu);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Utf8(chosen->title), c.title);
  }
  // Enter takes the entry under the bar; keys that name no entry do nothing.
  Key('q', 'q');
  Key(KC_DOWN);
  Key(KC_DOWN);
  Key(KC_ENTER);
  const MenuEntry* chosen = Choose(*menu);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(Utf8(chosen->title), "Build");
}

TEST_F(UserMenuTest, SubmenusOpenBesideTheirParent) {
  auto menu = Menu("a:First\ng:Git\n{\ns:Status\nl:Log\n}\nz:Last\n");
  WatchScreen();
  // 'g' opens Git's submenu and 'l' chooses from it without going back to the parent.
  Key('g', 'g');
  Key('l', 'l');
  const MenuEntry* chosen = Choose(*menu);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(Utf8(chosen->title), "Log");

  // Esc in the submenu goes back to the parent.
  Key('g', 'g');
  Key(KC_ESC);
  Key('z', 'z');
  chosen = Choose(*menu);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(Utf8(chosen->title), "Last");

  // The submenu lies right of the parent's frame, its first line beside "g".
  std::vector<std::wstring> withSubmenu;
  // Runs at every idle; only the first screen showing "s Status" is kept.
  SetIdleHook([&] {
    const std::vector<std::wstring> screen = Screen();
    for (const std::wstring& row : screen)
      if (row.find(L"s Status") != std::wstring::npos && withSubmenu.empty()) withSubmenu = screen;
  });
  Key('g', 'g');
  // The first Esc closes the submenu and the second closes the main menu, so Choose returns null.
  Key(KC_ESC);
  Key(KC_ESC);
  EXPECT_EQ(Choose(*menu), nullptr);
  ASSERT_FALSE(withSubmenu.empty());
  int rows = 0;
  for (const std::wstring& row : withSubmenu) {
    const size_t parent = row.find(L"g Git");
    if (parent == std::wstring::npos) continue;
    ++rows;
    const size_t sub = row.find(L"s Status");
    ASSERT_NE(sub, std::wstring::npos);
    // Past the parent's right frame line.
    EXPECT_GT(sub, row.find(L'║', parent));
  }
  // Exactly one row holds "g Git", and that same row must also hold "s Status".
  EXPECT_EQ(rows, 1);
}

TEST_F(UserMenuTest, AnEntryRunsOnTheFileUnderTheCursor) {
  const std::wstring hostile = L"it's $(touch pwned) & `id`.txt";
  leftDir_.File(Utf8(hostile));
  OpenPanels();
  // !f gives the full path and !x the name without its extension. The name's quote, $(...), & and
  // backticks must reach printf as one word each.
  RunEntry("r:Run\n    printf '%s\\n' !f > out.txt\n    printf '%s\\n' !x >> out.txt\n", hostile);
  EXPECT_EQ(ReadFile(leftDir_ / "out.txt"), Utf8(leftDir_.Wide()) + "/" + Utf8(hostile) + "\n" +
                                                 Utf8(std::wstring(L"it's $(touch pwned) & `id`")) + "\n");
  // No pwned file means the $(touch pwned) in the name was never executed as a command.
  EXPECT_FALSE(PathExists(leftDir_ / "pwned"));
}

TEST_F(UserMenuTest, APerFileLineRunsForEachTaggedFileInPanelOrder) {
  for (const char* name : {"c.txt", "a b.txt", "b.txt", "skip.txt"}) leftDir_.File(name);
  OpenPanels();
  Tag(panels_->Active(), {L"c.txt", L"a b.txt", L"b.txt"});
  // The panel sorts the names, so !t lines run for "a b.txt", b.txt, c.txt in that order, not in
  // tagging order. The !f line runs once, for the untagged cursor file skip.txt.
  RunEntry("e:Each\n    printf '%s\\n' !t >> log.txt\n    printf 'once %s\\n' !f >> log.txt\n", L"skip.txt");
  EXPECT_EQ(ReadFile(leftDir_ / "log.txt"), "a b.txt\nb.txt\nc.txt\nonce " + (leftDir_ / "skip.txt") + "\n");
}

TEST_F(UserMenuTest, WithoutTagsAPerFileLineRunsForTheCurrentFile) {
  leftDir_.File("only.txt");
  OpenPanels();
  // With nothing tagged, !t gives the cursor file's bare name, without its directory.
  RunEntry("e:Each\n    printf '%s\\n' !t > log.txt\n", L"only.txt");
  EXPECT_EQ(ReadFile(leftDir_ / "log.txt"), "only.txt\n");
}

TEST_F(UserMenuTest, ALongListRunsAgainForTheFilesThatDidNotFit) {
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    char name[64];
    // 35-character names, 50 of them, so about 1,800 bytes of names in all.
    snprintf(name, sizeof name, "quite-a-long-name-for-a-file-%02d.txt", i);
    leftDir_.File(name);
    expected += std::string(name) + "\n";
  }
  OpenPanels();
  for (int i = 0; i < panels_->Active().entries.Count(); ++i) SetEntryTag(panels_->Active(), i, true);
  // The !l line is repeated until every name has been passed, so all.txt gets all 50 names in
  // order. The line without !l still runs once.
  RunEntry("l:List\n    printf '%s\\n' !l >> all.txt\n    echo run >> runs.txt\n");
  EXPECT_EQ(ReadFile(leftDir_ / "all.txt"), expected);
  EXPECT_EQ(ReadFile(leftDir_ / "runs.txt"), "run\n");
}

TEST_F(UserMenuTest, AFailingLineStopsTheRest) {
  OpenPanels();
  // false exits non-zero, so touch after never runs while touch before already has.
  RunEntry("f:Fail\n    touch before\n    false\n    touch after\n");
  EXPECT_TRUE(PathExists(leftDir_ / "before"));
  EXPECT_FALSE(PathExists(leftDir_ / "after"));
}

TEST_F(UserMenuTest, EscAtAPromptRunsNothing) {
  OpenPanels();
  // Keys queued before a command runs would go to that command: the answer
  // is queued when the question waits for it.
  auto answerWith = [this](const std::function<void()>& keys) {
    // The hook is copied into the idle mechanism, so the flag is shared through a pointer. That
    // lets only the first idle, the prompt's wait, answer.
    auto given = std::make_shared<bool>(false);
    SetIdleHook([this, keys, given] {
      if (*given) return;
      *given = true;
      keys();
    });
  };
  answerWith([this] { Key(KC_ESC); });
  // touch first runs before the !i prompt appears; Esc at the prompt drops that line and every
  // line after it.
  RunEntry("p:Prompt\n    touch first\n    touch !i\"Name:\"\n    touch never\n");
  EXPECT_TRUE(PathExists(leftDir_ / "first"));
  EXPECT_FALSE(PathExists(leftDir_ / "never"));

  answerWith([this] {
    Type(L"typed name");
    Key(KC_ENTER);
  });
  // The typed answer, with its space, becomes one argument, so touch creates "typed name".
  RunEntry("p:Prompt\n    touch !i\"Name:\"\n");
  EXPECT_TRUE(PathExists(leftDir_ / "typed name"));
  // Leaves no hook that could answer a later wait.
  SetIdleHook(nullptr);
}

TEST_F(UserMenuTest, F2ReadsTheDirectoryMenuAndRunsTheChosenEntry) {
  leftDir_.File("data.txt");
  WriteFile(leftDir_ / "vk.mnu", "t@*.txt:Text\n    printf '%s\\n' !f > chosen.txt\nx:Other\n    touch other\n");
  OpenPanels();
  CursorOn(panels_->Active(), L"data.txt");
  Key('t', 't');
  // false means the directory menu: leftDir_/vk.mnu is found and 't' runs Text with the cursor on
  // data.txt. The Other entry never runs.
  Drive([&] { RunUserMenu(*panels_, false, [] { return Westring(L"> "); }); });
  EXPECT_EQ(ReadFile(leftDir_ / "chosen.txt"), leftDir_ / "data.txt\n");
  EXPECT_FALSE(PathExists(leftDir_ / "other"));

  // Shift+F2: the main menu, even here.
  WriteFile(Utf8(UserDataFile("mnu")), "m:Main\n    touch main-ran\n");
  Key('m', 'm');
  // true reads the user's main menu even though leftDir_ has its own vk.mnu. The command still
  // runs in the active panel's directory.
  Drive([&] { RunUserMenu(*panels_, true, [] { return Westring(L"> "); }); });
  EXPECT_TRUE(PathExists(leftDir_ / "main-ran"));
}

}  // namespace
