/*
 * Builds and runs the Directory Compare dialog over its own copy of TCompareOptions. The radio
 * buttons, the check boxes and the mask field all write into options_. Ask reruns the dialog until
 * it is cancelled or confirmed with a mask that parses, so Options holds the user's choices only
 * after Ask has returned true.
 */
#include "sync/compare_dialog.h"

#include <algorithm>

#include "panels/expression.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kHelpTopic = 12;
constexpr int kMaxMask = 512;

// Pulls a rule into 0..3, the four button values of each group: 7 becomes 3 and -1 becomes 0.
int Clamp(int rule) { return std::max(0, std::min(3, rule)); }

}  // namespace

CCompareDlg::CCompareDlg(const TCompareOptions& options, bool contentsShown)
    : Dialog(kWidth, kHeight, Colour(kColourMessages), Westring(L" Directory Compare ")),
      options_(options),
      contentsShown_(contentsShown) {
  // A value from a hand-edited settings file that names no button would
  // leave every button of its group empty.
  options_.time = Clamp(options_.time);
  options_.size = Clamp(options_.size);
  // Without the box the user could not turn off a stored true, so the choice is forced off.
  if (!contentsShown_) options_.contents = false;

  Add<StaticText>(1, 0, Westring(L"Date/Time"));
  Add<RadioButton>(2, 1, kNewGroup, Westring(L"_Ignore Date"), &options_.time, int(kCompareIgnoreDate));
  Add<RadioButton>(2, 2, kSameGroup, Westring(L"Tag _Newer"), &options_.time, int(kCompareTagNewer));
  Add<RadioButton>(2, 3, kSameGroup, Westring(L"Tag Ol_der"), &options_.time, int(kCompareTagOlder));
  Add<RadioButton>(2, 4, kSameGroup, Westring(L"Tag Diff_erent"), &options_.time, int(kCompareTagDifferentDate));

  Add<StaticText>(23, 0, Westring(L"Size"));
  Add<RadioButton>(24, 1, kNewGroup, Westring(L"Ignore Si_ze"), &options_.size, int(kCompareIgnoreSize));
  Add<RadioButton>(24, 2, kSameGroup, Westring(L"Tag _Larger"), &options_.size, int(kCompareTagLarger));
  Add<RadioButton>(24, 3, kSameGroup, Westring(L"Tag S_maller"), &options_.size, int(kCompareTagSmaller));
  Add<RadioButton>(24, 4, kSameGroup, Westring(L"Tag Differen_t"), &options_.size, int(kCompareTagDifferentSize));

  Add<CheckBox>(2, 6, kNewGroup, Westring(L"Tag _Unmatched"), &options_.unmatched);
  if (contentsShown_) Add<CheckBox>(2, 7, kSameGroup, Westring(L"Compare _Contents"), &options_.contents);

  Add<StaticText>(24, 6, Westring(L"M_ask"), -1, true);
  // The field is kept so that Ask can move the focus back to it after a syntax error.
  mask_ = Add<StringField>(24, 7, kNewGroup, &options_.mask, kMaskWidth, kMaxMask);

  static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {int(KC_F1), L"Help"}, {0, nullptr}};
  AddButtons(-1, -1, kNewGroup, kButtons);
  AddExitKey(KC_F1);
}

bool CCompareDlg::Ask() {
  for (;;) {
    // The same dialog runs again after Help or an error, so each round starts from result 0.
    SetResult(0);
    const int result = Run();
    if (result == 27) return false;
    if (result == int(KC_F1)) {
      ShowHelpTopic(kHelpTopic);
      continue;
    }
    // Copies the edited field texts into options_, so the check below sees what was typed.
    CommitAll();
    Westring trimmed = options_.mask;
    trimmed.Trim();
    // A blank mask is accepted unchecked, because Mask in compare_directories.cpp also treats it
    // as every entry. Only non-blank text has to parse, and it is parsed untrimmed.
    if (!trimmed.IsEmpty() && !IsValidExpression(options_.mask)) {
      MessageBox(Westring(L"Error"), Westring(L"Syntax error in expression"), kAnswersOk, kMessageError);
      SetFocus(mask_->Index());
      continue;
    }
    return true;
  }
}
