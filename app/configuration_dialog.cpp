/*
 * Builds a dialog whose fields point straight at members of a Settings object, so edits land in
 * the settings themselves. RunConfigurationDialog copies the settings first and reruns the dialog
 * while F1 shows help. It then either restores the copy or commits the fields.
 */
#include "app/configuration_dialog.h"

#include "ui/check_box.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/push_button.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kTextWidth = 20, kTextMaxLength = 512;
constexpr int kHelpTopic = 30;

class CConfigurationDialog : public Dialog {
 public:
  // The label columns make each label end in column 27, just before the text fields at 28, or in
  // column 64 before the number fields at 65. The check boxes sit at 51, and each control starts
  // its own group.
  explicit CConfigurationDialog(Settings& s) : Dialog(76, 19, Colour(kColourMessages), Westring(L" Configuration ")) {
    const struct {
      int row, labelColumn;
      const wchar_t* label;
      Westring* value;
    } texts[] = {
        {1, 20, L"Viewer:", &s.viewer},
        {2, 10, L"Alternate Viewer:", &s.viewer2},
        {3, 20, L"Editor:", &s.editor},
        {4, 10, L"Alternate Editor:", &s.editor2},
        {6, 4, L"Left Startup Directory:", &s.left},
        {7, 3, L"Right Startup Directory:", &s.right},
        {9, 3, L"Separate Session Prefix:", &s.background},
        {10, 7, L"Tree Data Directory:", &s.treeDir},
        {11, 2, L"Case Filter File Systems:", &s.caseFilter},
        {12, 12, L"Path Extension:", &s.pathAppend},
    };
    for (const auto& t : texts) {
      Add<StaticText>(t.labelColumn, t.row, Westring(t.label));
      // Each text field is 20 columns wide and takes up to 512 characters.
      Add<StringField>(28, t.row, kNewGroup, t.value, kTextWidth, kTextMaxLength);
    }
    const struct {
      int row;
      const wchar_t* label;
      bool* value;
    } boxes[] = {
        {1, L"Auto Save", &s.autoSave},
        {2, L"Use X clipboard", &s.pmClip},
        {3, L"ESC Panel Switch", &s.escPanelSwitch},
        {4, L"Size Count Pause", &s.sizeCountPause},
    };
    for (const auto& b : boxes) Add<CheckBox>(51, b.row, kNewGroup, Westring(b.label), b.value);
    const struct {
      int row, labelColumn;
      const wchar_t* label;
      int* value;
    } numbers[] = {
        {6, 59, L"Lines", &s.lines},
        {7, 57, L"Columns", &s.columns},
        {8, 52, L"Scroll Delay", &s.scrollDelay},
    };
    for (const auto& n : numbers) {
      Add<StaticText>(n.labelColumn, n.row, Westring(n.label));
      Add<IntegerField>(65, n.row, kNewGroup, n.value, 3);
    }
    Add<StaticText>(50, 10, Westring(L"Time Mode"));
    // The two radio buttons share one group and write 12 or 24 into timeMode.
    Add<RadioButton>(61, 10, kNewGroup, Westring(L"12 HR"), &s.timeMode, 12);
    Add<RadioButton>(61, 11, kSameGroup, Westring(L"24 HR"), &s.timeMode, 24);
    // The buttons end Run with 13, 27 or the F1 code. AddExitKey makes the F1 key itself end Run
    // just as the Help button does.
    Add<PushButton>(23, 16, kNewGroup, Westring(L"_OK"), 13);
    Add<PushButton>(31, 16, kSameGroup, Westring(L"Cancel"), 27);
    Add<PushButton>(43, 16, kSameGroup, Westring(L"Help"), int(KC_F1));
    AddExitKey(KC_F1);
  }
};

}  // namespace

bool RunConfigurationDialog(Settings& settings) {
  // Cancel restores everything, including what a field committed early.
  const Settings before = settings;
  CConfigurationDialog dialog(settings);
  int result;
  while ((result = dialog.Run()) == int(KC_F1)) {
    // Help does not close the dialog: the result is cleared, the topic is shown, and Run is
    // entered again on the same dialog.
    dialog.SetResult(0);
    ShowHelpTopic(kHelpTopic);
  }
  // Only 27 cancels; any other result commits the fields.
  if (result == 27) {
    settings = before;
    return false;
  }
  dialog.CommitAll();
  return true;
}
