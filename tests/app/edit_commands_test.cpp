// The editing commands of the panels: F4 on the file under the cursor (the
// internal editor, or the Editor setting and [Editor Associations] that
// run another program instead), Alt+F4 with the Alternate Editor, F4 on a
// member of an archive, which is written back, and Shift+F4 on a name
// typed in.

#include "app/edit_commands.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "archive/archive_support.h"
#include "core/utf8.h"
#include "editor/file_status_store.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tests/ui/step_script.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr KeyCode kAltF4 = 0x1006B, kShiftF4 = 0x30057, kShiftF10 = 0x3005D;

class EditCommands : public UiTest {
 protected:
  using Step = StepScript::Step;

  void SetUp() override {
    UiTest::SetUp();
    InstallArchiveSupport();
    InstallEditCommands();
    FileStatuses().Clear();
    dir_.Put("a.txt", "first file\n");
    dir_.Put("-n", "a name like an option\n");
    dir_.Dir("b.dir");
    panels_ = std::make_unique<CPanelPair>();
    ASSERT_TRUE(panels_->ChangeTo(0, dir_.Wide()));
    ASSERT_TRUE(panels_->ChangeTo(1, dir_.Wide()));
    panels_->SaveUserScreen();
  }
  void TearDown() override {
    panels_.reset();
    FileStatuses().Clear();
    // Running a command moved into the panel's directory, which goes.
    ASSERT_EQ(chdir("/"), 0);
    UiTest::TearDown();
  }

  Panel& Active() { return panels_->Active(); }
  void CursorOn(const wchar_t* name) {
    const int index = FindEntryExact(Active(), name);
    ASSERT_GE(index, 0) << Utf8(name);
    SetPanelCursor(Active(), index);
  }
  bool OnScreen(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }
  // The editor's status line names this file.
  bool Editing(const std::string& name) const {
    const std::wstring tail(FromUtf8(Estring(("/" + name + " ").c_str())).c_str());
    return Row(0).rfind(L"Edit: ", 0) == 0 && Row(0).find(tail) != std::wstring::npos;
  }
  // A command of the settings that writes the argument it got into seen.
  Westring Recorder(const std::string& seen) const {
    return FromUtf8(Estring(("sh -c 'printf %s \"$0\" > " + (dir_ / seen) + "'").c_str()));
  }

  // Runs the command bound to key with the steps; each step runs when the
  // program waits for input with nothing queued.
  bool Command(KeyCode key, std::vector<Step> steps) {
    script_.Set(std::move(steps));
    const bool handled = HandleEditCommand(*panels_, key);
    EXPECT_EQ(script_.Left(), 0u) << "steps left unused";
    return handled;
  }

  TempDir dir_;
  std::unique_ptr<CPanelPair> panels_;

 private:
  StepScript script_{console_};
};

TEST_F(EditCommands, F4EditsAndSavesTheFileUnderTheCursor) {
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(KC_F4, {[&] {
                                EXPECT_TRUE(Editing("a.txt")) << Utf8(Row(0));
                                EXPECT_EQ(Row(1).substr(0, 10), L"first file");
                                Type(L"new ");
                                Key(KC_F2);
                                Key(KC_ESC);
                              }}));
  EXPECT_EQ(dir_.Get("a.txt"), "new first file\n");
  // A directory is nothing to edit.
  CursorOn(L"b.dir");
  EXPECT_TRUE(Command(KC_F4, {}));
}

TEST_F(EditCommands, EditorSettingsAndAssociationsRunAProgramWithTheFullPath) {
  // The program gets the file as one argument, whatever its name: sh -c
  // takes it as $0.
  g_settings.editor = Recorder("seen");
  CursorOn(L"-n");
  EXPECT_TRUE(Command(KC_F4, {}));
  EXPECT_EQ(dir_.Get("seen"), dir_ / "-n");

  // An editor association comes before the Editor setting; its command
  // gets the name as its placeholders give it, run in the panel's
  // directory.
  g_settings.associations[kEditorAssociations] = {Association{Westring(L"*.txt"), Recorder("associated")}};
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(KC_F4, {}));
  EXPECT_EQ(dir_.Get("associated"), "a.txt");
  g_settings.associations[kEditorAssociations] = AssociationSet();

  // Alt+F4 runs the Alternate Editor, and the internal editor when there
  // is none.
  g_settings.editor2 = Recorder("seen2");
  EXPECT_TRUE(Command(kAltF4, {}));
  EXPECT_EQ(dir_.Get("seen2"), dir_ / "a.txt");
  g_settings.editor2.Clear();
  EXPECT_TRUE(Command(kAltF4, {[&] {
                                 EXPECT_TRUE(Editing("a.txt")) << Utf8(Row(0));
                                 Key(KC_ESC);
                               }}));
  g_settings.editor.Clear();
}

TEST_F(EditCommands, F4InsideAnArchiveWritesTheChangedMemberBack) {
  dir_.Dir("packed");
  dir_.Put("packed/inside.txt", "text inside\n");
  ASSERT_EQ(system(("cd '" + (dir_ / "packed") + "' && zip -q ../t.zip inside.txt").c_str()), 0);
  ASSERT_TRUE(panels_->ChangeTo(panels_->ActiveSide(), dir_.Wide("t.zip")));
  ASSERT_NE(Active().archive, nullptr);
  CursorOn(L"inside.txt");
  EXPECT_TRUE(Command(KC_F4, {[&] {
                                EXPECT_TRUE(Editing("inside.txt")) << Utf8(Row(0));
                                Type(L"changed ");
                                Key(kShiftF10);
                              }}));
  const std::string extracted = dir_ / "out.txt";
  ASSERT_EQ(system(("unzip -p '" + (dir_ / "t.zip") + "' inside.txt > '" + extracted + "'").c_str()), 0);
  EXPECT_EQ(dir_.Get("out.txt"), "changed text inside\n");
}

TEST_F(EditCommands, ShiftF4EditsTheFileNamedInTheDialog) {
  CursorOn(L"a.txt");
  EXPECT_TRUE(Command(kShiftF4, {[&] {
                                   EXPECT_TRUE(OnScreen(L"Edit the file:"));
                                   // The field holds the entry's name: it
                                   // is replaced.
                                   for (int i = 0; i < 5; ++i) Key(KC_BACKSPACE);
                                   Type(L"new file.txt");
                                   Key(KC_ENTER);
                                 },
                                 [&] {
                                   EXPECT_TRUE(OnScreen(L"File does not exist, Create?"));
                                   Key('y');
                                 },
                                 [&] {
                                   EXPECT_TRUE(Editing("new file.txt")) << Utf8(Row(0));
                                   Type(L"typed");
                                   Key(kShiftF10);
                                 }}));
  EXPECT_EQ(dir_.Get("new file.txt"), "typed");
  // Esc in the dialog edits nothing.
  EXPECT_TRUE(Command(kShiftF4, {[&] { Key(KC_ESC); }}));
}

}  // namespace
