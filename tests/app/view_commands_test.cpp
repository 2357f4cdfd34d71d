// The viewing commands of the panels: F3 on the file under the cursor with
// Alt+Up and Alt+Down stepping through the panel, the Viewer settings that
// run another program instead, and Shift+F3 on a name typed in.

#include "app/view_commands.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "archive/archive_support.h"
#include "core/utf8.h"
#include "editor/file_status_store.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "tests/support/text.h"
#include "tests/ui/step_script.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr KeyCode kAltF3 = 0x1006A, kShiftF3 = 0x30056, kAltUp = 0x10098, kAltDown = 0x100A0;


class ViewCommands : public UiTest {
 protected:
  using Step = StepScript::Step;

  void SetUp() override {
    UiTest::SetUp();
    InstallArchiveSupport();
    FileStatuses().Clear();
    char pattern[] = "/tmp/vkl-view-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Write("a.txt", "first file\n");
    ASSERT_EQ(mkdir((dir_ + "/b.dir").c_str(), 0755), 0);
    Write("c.txt", "second file\n");
    Write("-n", "a name like an option\n");
    panels_ = std::make_unique<CPanelPair>();
    ASSERT_TRUE(panels_->ChangeTo(0, Path()));
    ASSERT_TRUE(panels_->ChangeTo(1, Path()));
    panels_->SaveUserScreen();
  }
  void TearDown() override {
    panels_.reset();
    FileStatuses().Clear();
    // Running a command moved into the panel's directory, which goes.
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    UiTest::TearDown();
  }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Westring Path(const std::string& rest = "") { return PathFromBytes((dir_ + rest).c_str()); }
  Panel& Active() { return panels_->Active(); }
  void CursorOn(const wchar_t* name) {
    const int index = FindEntryExact(Active(), name);
    ASSERT_GE(index, 0);
    SetPanelCursor(Active(), index);
  }
  std::wstring Current() { return Active().Current() ? std::wstring(Active().Current()->name) : std::wstring(); }
  bool OnScreen(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }
  // The file the viewer's status line names (short names are shown whole).
  Westring StatusFileName() const {
    std::wstring status = Row(0).substr(6);
    status = status.substr(0, status.find(L"  "));
    return Westring(status.c_str());
  }
  // The viewer's status line names this file.
  bool Viewing(const char* name) const { return Row(0).find(Wide("/" + std::string(name) + " ")) != std::wstring::npos; }
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  // Runs the command bound to key with the steps; each step runs when the
  // program waits for input with nothing queued.
  bool Command(KeyCode key, std::vector<Step> steps) {
    script_.Set(std::move(steps));
    const bool handled = HandleViewCommand(*panels_, key, MouseEvent());
    EXPECT_EQ(script_.Left(), 0u) << "steps left unused";
    return handled;
  }

  std::string dir_;
  std::unique_ptr<CPanelPair> panels_;

 private:
  StepScript script_{console_};
};

TEST_F(ViewCommands, F3StepsThroughThePanelsFiles) {
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(KC_F3, {[&] {
                                EXPECT_TRUE(Viewing("a.txt")) << Utf8(Row(0));
                                EXPECT_EQ(Row(1).substr(0, 10), L"first file");
                                Key(kAltDown);
                              },
                              [&] {
                                // The directory between is passed over.
                                EXPECT_TRUE(Viewing("c.txt")) << Utf8(Row(0));
                                Key(kAltDown);
                              },
                              [&] {
                                // "No more files" came and went: the same
                                // file again.
                                EXPECT_TRUE(Viewing("c.txt"));
                                Key(KC_ESC);
                              }}));
  EXPECT_EQ(Current(), L"c.txt");
  EXPECT_TRUE(Command(KC_F3, {[&] { Key(kAltUp); },
                              [&] {
                                EXPECT_TRUE(Viewing("a.txt"));
                                Key(kAltUp);
                              },
                              [&] {
                                // "-n" sorts before "a.txt".
                                EXPECT_TRUE(Viewing("-n"));
                                Key(KC_F10);
                              }}));
  EXPECT_EQ(Current(), L"-n");
}

TEST_F(ViewCommands, F3OnADirectoryIsLeftToTheSizeCount) {
  CursorOn(L"b.dir");
  EXPECT_FALSE(Command(KC_F3, {}));
}

TEST_F(ViewCommands, ViewerSettingsRunAProgramWithTheFullPath) {
  // The program gets the file as one argument, whatever its name: sh -c
  // takes it as $0.
  const std::string seen = dir_ + "/seen";
  g_settings.viewer = FromUtf8(Estring(("sh -c 'printf %s \"$0\" > " + seen + "'").c_str()));
  CursorOn(L"-n");
  EXPECT_TRUE(Command(KC_F3, {}));
  EXPECT_EQ(Read("seen"), dir_ + "/-n");

  g_settings.viewer2 = FromUtf8(Estring(("sh -c 'printf %s \"$0\" > " + seen + "2'").c_str()));
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(kAltF3, {}));
  EXPECT_EQ(Read("seen2"), dir_ + "/a.txt");

  // No alternate viewer: the internal one.
  g_settings.viewer2.Clear();
  EXPECT_TRUE(Command(kAltF3, {[&] {
                                 EXPECT_TRUE(Viewing("a.txt"));
                                 Key(KC_ESC);
                               }}));
}

// Inside an archive, F3 views the member, extracted to a temporary file
// that goes afterwards.
TEST_F(ViewCommands, F3InsideAnArchiveViewsTheMember) {
  ASSERT_EQ(mkdir((dir_ + "/packed").c_str(), 0755), 0);
  std::ofstream(dir_ + "/packed/inside.txt") << "text inside the archive\n";
  ASSERT_EQ(system(("cd '" + dir_ + "/packed' && zip -q ../t.zip inside.txt").c_str()), 0);
  ASSERT_TRUE(panels_->ChangeTo(panels_->ActiveSide(), Path("/t.zip")));
  ASSERT_NE(Active().archive, nullptr);
  CursorOn(L"inside.txt");
  Westring viewed;
  EXPECT_TRUE(Command(KC_F3, {[&] {
                                EXPECT_TRUE(Viewing("inside.txt")) << Utf8(Row(0));
                                EXPECT_EQ(Row(1).substr(0, 23), L"text inside the archive");
                                viewed = StatusFileName();
                                Key(KC_ESC);
                              }}));
  ASSERT_TRUE(viewed.Right(11).EqualsExact(L"/inside.txt") && viewed[0] == L'/') << Utf8(viewed.c_str());
  struct stat st;
  EXPECT_NE(stat(ToUtf8(viewed).c_str(), &st), 0) << "the extracted copy is left behind";
}

TEST_F(ViewCommands, ShiftF3ViewsTheFileNamedInTheDialog) {
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(kShiftF3, {[&] {
                                   EXPECT_TRUE(OnScreen(L"View the file:"));
                                   EXPECT_TRUE(OnScreen(L"a.txt"));
                                   // The field holds the name: it is
                                   // replaced.
                                   for (int i = 0; i < 5; ++i) Key(KC_BACKSPACE);
                                   Type(L"c.txt");
                                   Key(KC_ENTER);
                                 },
                                 [&] {
                                   EXPECT_TRUE(Viewing("c.txt")) << Utf8(Row(0));
                                   Key(KC_ESC);
                                 }}));
  // Esc in the dialog views nothing.
  EXPECT_TRUE(Command(kShiftF3, {[&] { Key(KC_ESC); }}));
}

}  // namespace
