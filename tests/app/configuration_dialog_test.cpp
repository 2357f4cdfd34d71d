// Options > Configuration on a headless console.

#include "app/configuration_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/console_test.h"

namespace {

class ConfigurationDialogTest : public ConsoleTest {
 protected:
  void Key(KeyCode code) {
    TConsoleEvent e;
    e.key = int32_t(code);
    e.character = code < 0x10000 ? int32_t(code) : 0;
    console_.PutEvent(e);
  }
  void Type(const wchar_t* text) {
    for (; *text; ++text) Key(KeyCode(*text));
  }
};

TEST_F(ConfigurationDialogTest, OkKeepsTheEdits) {
  Settings settings;
  // The Viewer field has the focus first; its text is replaced by typing.
  Type(L"less");
  Key(KC_TAB);
  Key(KC_TAB);
  Type(L"vi");
  Key(KC_ENTER);
  EXPECT_TRUE(RunConfigurationDialog(settings));
  EXPECT_TRUE(settings.viewer.EqualsExact(L"less"));
  EXPECT_TRUE(settings.editor.EqualsExact(L"vi"));
  EXPECT_TRUE(settings.viewer2.EqualsExact(L"pager"));
}

TEST_F(ConfigurationDialogTest, CancelRestoresEverything) {
  const struct {
    const char* name;
    KeyCode ending;
  } cases[] = {{"Esc", KC_ESC}, {"the window closing", KC_TERMINATE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.lines = 30;
    Type(L"less");
    // To the Lines field: ten text fields, then four check boxes.
    for (int i = 0; i < 14; ++i) Key(KC_TAB);
    Type(L"99");  // a number field stores at once; Cancel must undo it
    Key(c.ending);
    EXPECT_FALSE(RunConfigurationDialog(settings));
    EXPECT_TRUE(settings.viewer.IsEmpty());
    EXPECT_EQ(settings.lines, 30);
    console_.Queue().Clear();
  }
}

TEST_F(ConfigurationDialogTest, TimeModeRadioButtonsAndCheckBoxes) {
  Settings settings;
  for (int i = 0; i < 10; ++i) Key(KC_TAB);  // to Auto Save
  Key(L' ');
  for (int i = 0; i < 7; ++i) Key(KC_TAB);  // past the check boxes and numbers to Time Mode
  Key(KC_DOWN);
  Key(KC_ENTER);
  EXPECT_TRUE(RunConfigurationDialog(settings));
  EXPECT_TRUE(settings.autoSave);
  EXPECT_EQ(settings.timeMode, 24);
}

}  // namespace
