// The main loop's keys for the user menu, the associations and the
// archive command: F2, Shift+F2, Enter on a file, Shift+F7, and the
// Commands menu's Edit User Menu and Edit Associations, driven on a
// headless console.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"
#include "archive/compress_command.h"
#include "settings/app_paths.h"
#include "settings/environment.h"
#include "shell/program_lookup.h"
#include "tests/usermenu/command_test_support.h"
#include "ui/menu_bar.h"
#include "usermenu/associations.h"
#include "usermenu/menu_editing.h"
#include "usermenu/user_menu.h"

namespace {

constexpr KeyCode kShiftF2 = 0x30055, kShiftF7 = 0x3005A;

class UserMenuKeys : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    oldHome_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home_.Path().c_str(), 1);
    SetSharedMenuFile(Westring());
    options_.settingsFile = WideOf(home_ / "vk.ini");
    options_.leftDirectory = leftDir_.Wide();
    options_.rightDirectory = rightDir_.Wide();
  }
  void TearDown() override {
    app_.reset();
    g_editFileHook = nullptr;
    SetSharedMenuFile(Westring());
    setenv("HOME", oldHome_.c_str(), 1);
    CommandTest::TearDown();
  }

  void Start(const std::string& settings = "") {
    if (!settings.empty()) WriteFile(home_ / "vk.ini", settings);
    app_ = std::make_unique<CApplication>(options_, Estring("vk"));
    ASSERT_TRUE(app_->StartUp());
    ASSERT_TRUE(app_->RunOnePass(0));
  }
  Panel& Active() { return app_->Panels().Active(); }
  // Passes of the loop until every queued key is taken. Keys queued while
  // a command runs would go to it, so only the keys up to a command are
  // queued at a time.
  void Press(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) Key(key, key < 0x10000 ? wchar_t(key) : 0);
    Drive([&] {
      while (!console_.Queue().IsEmpty() && app_->RunOnePass(0)) {
      }
    });
  }

  TempDir home_;
  std::string oldHome_;
  StartupOptions options_;
  std::unique_ptr<CApplication> app_;
};

TEST_F(UserMenuKeys, EnterRunsTheAssociationBeforeAProgram) {
  leftDir_.File("b c.note");
  WriteFile(leftDir_ / "prog.sh", "#!/bin/sh\necho program > program.txt\n");
  chmod((leftDir_ / "prog.sh").c_str(), 0755);
  WriteFile(leftDir_ / "script.note", "#!/bin/sh\necho wrong > wrong.txt\n");
  chmod((leftDir_ / "script.note").c_str(), 0755);
  Start("[Associations]\n*.note: printf '%s\\n' > ran.txt\n");
  CursorOn(Active(), L"b c.note");
  Press({KC_ENTER});
  EXPECT_EQ(ReadFile(leftDir_ / "ran.txt"), "b c.note\n");

  // An executable file that an association matches: the association.
  CursorOn(Active(), L"script.note");
  Press({KC_ENTER});
  EXPECT_EQ(ReadFile(leftDir_ / "ran.txt"), "script.note\n");
  EXPECT_FALSE(PathExists(leftDir_ / "wrong.txt"));

  // No association: the program runs.
  CursorOn(Active(), L"prog.sh");
  Press({KC_ENTER});
  EXPECT_EQ(ReadFile(leftDir_ / "program.txt"), "program\n");
}

TEST_F(UserMenuKeys, F4RunsTheEditorAssociation) {
  leftDir_.File("b c.note");
  Start("[Editor Associations]\n*.note: printf '%s\\n' !f > edited.txt\n");
  CursorOn(Active(), L"b c.note");
  Press({KC_F4});
  EXPECT_EQ(ReadFile(leftDir_ / "edited.txt"), leftDir_ / "b c.note\n");
}

// Without a settings file, documents and images open through xdg-open when
// it is on the PATH; the name reaches it as one argument, never an option.
TEST_F(UserMenuKeys, DefaultAssociationsOpenDocumentsThroughXdgOpen) {
  if (FindProgram(Westring(L"xdg-open")).IsEmpty()) {
    Start();
    EXPECT_TRUE(g_settings.associations[kAssociations].empty());
    app_.reset();
  }

  TempDir tools;
  WriteFile(tools / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
  chmod((tools / "xdg-open").c_str(), 0755);
  struct PathBack {
    Estring old;
    ~PathBack() { ProcessEnvironment().Set(Estring("PATH"), old); }
  } const pathBack{ProcessEnvironment().Get(Estring("PATH")) ? *ProcessEnvironment().Get(Estring("PATH"))
                                                            : Estring("/usr/bin:/bin")};
  ProcessEnvironment().Set(Estring("PATH"), Estring((tools.Path() + ":").c_str()) + pathBack.old);
  leftDir_.File("-n report.PDF");
  leftDir_.File("notes.txt");
  Start();
  ASSERT_EQ(g_settings.associations[kAssociations].size(), 2u);
  EXPECT_EQ(Utf8(g_settings.associations[kAssociations][0].value), "&xdg-open");

  CursorOn(Active(), L"-n report.PDF");
  Press({KC_ENTER});
  // Started detached: it ends in its own time.
  const std::string args = tools / "xdg-open.args";
  for (int i = 0; i < 1000 && !PathExists(args); ++i) usleep(10000);
  EXPECT_EQ(ReadFile(args), "./-n report.PDF\n");

  // Text files are not among them.
  CursorOn(Active(), L"notes.txt");
  EXPECT_EQ(FindAssociation(kAssociations, *Active().Current()), nullptr);
}

TEST_F(UserMenuKeys, F2TheDirectoryMenuShiftF2TheMainMenu) {
  leftDir_.File("a file.txt");
  WriteFile(leftDir_ / "vk.mnu", "r: Run\n    printf '%s\\n' !f > menu.txt\n");
  WriteFile(Utf8(UserDataFile("mnu")), "m: Main\n    printf main > main.txt\n");
  Start();
  CursorOn(Active(), L"a file.txt");
  Press({KC_F2, 'r'});
  EXPECT_EQ(ReadFile(leftDir_ / "menu.txt"), leftDir_ / "a file.txt\n");
  Press({kShiftF2, 'm'});
  EXPECT_EQ(ReadFile(leftDir_ / "main.txt"), "main");
  // Esc closes the menu; nothing runs.
  Press({KC_F2, KC_ESC});
}

TEST_F(UserMenuKeys, ShiftF7PacksTheTaggedFiles) {
  leftDir_.File("one.txt");
  leftDir_.File("two.txt");
  SetLastCompressFormat(kArchiveZip);
  Start();
  CursorOn(Active(), L"one.txt");
  Press({KC_INSERT, KC_INSERT});  // tags one.txt and two.txt
  // The dialog's keys go with the key that opens it.
  Key(kShiftF7);
  Type(L"both.zip");
  Press({KC_ENTER});
  EXPECT_TRUE(PathExists(leftDir_ / "both.zip"));
  EXPECT_EQ(TaggedNames(Active()), std::vector<std::wstring>{});
  // The cursor lands on the new archive.
  ASSERT_NE(Active().Current(), nullptr);
  EXPECT_EQ(std::wstring(Active().Current()->name), L"both.zip");
}

TEST_F(UserMenuKeys, EditUserMenuStartsFromTheSharedDefault) {
  std::vector<std::string> edited;
  Start();
  // In place of the internal editor the program installed.
  g_editFileHook = [&](const Westring& path, int) { edited.push_back(Utf8(path)); };
  SetSharedMenuFile(Westring(VKL_SOURCE_DIR "/data/vk.mnu"));
  Press({menucmd::kEditUserMenu});
  const std::string main = Utf8(UserDataFile("mnu"));
  EXPECT_EQ(edited, std::vector<std::string>{main});
  EXPECT_EQ(ReadFile(main), ReadFile(VKL_SOURCE_DIR "/data/vk.mnu"));

  // The user's copy is never replaced.
  WriteFile(main, "m: Mine\n");
  Press({menucmd::kEditUserMenu});
  EXPECT_EQ(ReadFile(main), "m: Mine\n");

  // A directory with a menu of its own edits that one.
  WriteFile(leftDir_ / "vk.mnu", "d: Here\n");
  Press({menucmd::kEditUserMenu});
  EXPECT_EQ(edited.back(), leftDir_ / "vk.mnu");
}

TEST_F(UserMenuKeys, AnEditorSetByTheSettingsComesFirst) {
  bool internal = false;
  Start();
  g_editFileHook = [&](const Westring&, int) { internal = true; };
  g_settings.editor = Westring(L"printf '%s\\n' > edited.txt");
  WriteFile(leftDir_ / "vk.mnu", "d: Here\n");
  Press({menucmd::kEditUserMenu});
  EXPECT_FALSE(internal);
  EXPECT_EQ(ReadFile(leftDir_ / "edited.txt"), leftDir_ / "vk.mnu\n");
}

TEST_F(UserMenuKeys, EditAssociationsReadsThemAgain) {
  Start();
  g_editFileHook = [](const Westring& path, int) {
    const std::string file = Utf8(path);
    WriteFile(file, ReadFile(file) + "\r\n[Viewer Associations]\r\n*.pic: display\r\n");
  };
  ASSERT_FALSE(PathExists(home_ / "vk.ini"));
  Press({menucmd::kEditAssociations});
  // Written first, so that there was something to edit.
  EXPECT_TRUE(PathExists(home_ / "vk.ini"));
  ASSERT_EQ(g_settings.associations[kViewerAssociations].size(), 1u);
  EXPECT_EQ(Utf8(g_settings.associations[kViewerAssociations][0].value), "display");
}

}  // namespace
