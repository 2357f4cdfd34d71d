// The modal loop: results, focus moves by keys and groups, hot keys, mouse
// routing and the focus hooks.

#include "ui/dialog.h"

#include <utility>

#include "tests/ui/ui_test_support.h"
#include "ui/check_box.h"
#include "ui/exit_key.h"
#include "ui/push_button.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

using DialogTest = UiTest;

// A key with the character it typed (Alt+letter carries one).
using KeyEvent = std::pair<KeyCode, wchar_t>;

// The Alt codes are sent in HotKeys together with their letter as the character. In
// GetDialogEventConvertsConsoleEvents one of them is fed straight to the console, and its letter
// must survive the conversion.
constexpr KeyCode KC_ALT_A = 0x1001E, KC_ALT_E = 0x10012;

// Both ways out return 27, the cancel code, and a dialog with no elements needs no setup for it.
// F3, x and Tab are queued first and must be swallowed; if any of them ended the loop, Run would
// give a result other than 27.
TEST_F(DialogTest, EmptyDialogEndsWithCancel) {
  struct Case {
    const char* name;
    bool terminate;
  } const cases[] = {{"Esc", false}, {"the window closes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog(-1, -1, 30, 6, 0x70);
    // Keys that mean nothing here do not end it.
    Keys({KC_F3, L'x', KC_TAB});
    if (c.terminate) {
      Terminate();
    } else {
      Key(KC_ESC);
    }
    EXPECT_EQ(dialog.Run(0), 27);
  }
}

// With the focus on the field, Enter falls to the dialog. It returns 13 while the default result
// is 0, and the default result otherwise. A focused push button keeps Enter for itself and returns
// its own code, so the third case gets 5 though the default is 77.
TEST_F(DialogTest, EnterGivesTheDefaultResult) {
  struct Case {
    const char* name;
    int defaultResult;
    int focus;
    int result;
  } const cases[] = {
      {"no default: 13", 0, 0, 13},
      {"the default result", 77, 0, 77},
      {"a focused button gives its own code", 77, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring text;
    Dialog dialog(-1, -1, 40, 8, 0x70);
    dialog.Add<StringField>(1, 1, kNewGroup, &text, 20, 100);
    dialog.Add<PushButton>(1, 3, kNewGroup, Westring(L"Five"), 5);
    dialog.SetDefaultResult(c.defaultResult);
    // Index 0 is the field and 1 the button, in the order of the Add calls.
    dialog.SetFocus(c.focus);
    Key(KC_ENTER);
    EXPECT_EQ(dialog.Run(0), c.result);
  }
}

// 0: a field; 1-3: radio buttons; 4: a check box; 5-6: two buttons.
class FocusDialog {
 public:
  // dialog_ is declared after text_, choice_ and check_, so it is built after them and destroyed
  // before them. Its elements hold their addresses for their whole life. The initialiser list
  // follows the same order.
  explicit FocusDialog(int choice) : choice_(choice), dialog_(-1, -1, 60, 12, 0x70) {
    dialog_.Add<StringField>(1, 0, kNewGroup, &text_, 20, 100);
    dialog_.Add<RadioButton>(1, 2, kNewGroup, Westring(L"One"), &choice_, 0);
    dialog_.Add<RadioButton>(1, 3, kSameGroup, Westring(L"Two"), &choice_, 1);
    dialog_.Add<RadioButton>(1, 4, kSameGroup, Westring(L"Three"), &choice_, 2);
    dialog_.Add<CheckBox>(30, 2, kNewGroup, Westring(L"Check"), &check_);
    // The kButtons entries up to the terminator become one row, elements 5 and 6. As
    // HotKeyLabelsShowWithoutTheMark shows, column -1 centres the row and a negative line counts
    // back from the bottom of the client area.
    dialog_.AddButtons(-1, -1, kNewGroup, kButtons);
  }
  Dialog& Get() { return dialog_; }
  int Choice() const { return choice_; }

 private:
  // The {0, nullptr} entry ends the list. No case here presses a button, so 100 and 101 are never
  // returned.
  static constexpr TButtonDef kButtons[] = {{100, L"OK"}, {101, L"Cancel"}, {0, nullptr}};
  Westring text_;
  int choice_;
  bool check_ = false;
  Dialog dialog_;
};

// Each radio button reached by Down or Up also becomes the choice, and the arrows wrap inside a
// group. Worked case {Tab, Down, Tab, Shift+Tab}: Tab lands on 1 with choice 0, Down moves to 2
// and sets choice 1, and Tab goes on to the check box 4. Shift+Tab then returns to 2, the member
// focused last, not the group's first member 1. Four Tabs visit field, radio group, check box and
// buttons, and wrap to 0.
TEST_F(DialogTest, KeysMoveTheFocusThroughGroups) {
  struct Case {
    const char* name;
    int choice;
    std::vector<KeyCode> keys;
    int focus;
    int choiceAfter;
  } const cases[] = {
      {"starts on the first element", 0, {}, 0, 0},
      {"Tab enters the radio group at the chosen button", 0, {KC_TAB}, 1, 0},
      {"... also when the choice is not the first", 2, {KC_TAB}, 3, 2},
      {"Down from the second focuses and selects the third", 0, {KC_TAB, KC_DOWN, KC_DOWN}, 3, 2},
      {"Down again wraps to the first of the group", 0, {KC_TAB, KC_DOWN, KC_DOWN, KC_DOWN}, 1, 0},
      {"Up wraps too", 0, {KC_TAB, KC_UP}, 3, 2},
      {"Tab leaves the group", 0, {KC_TAB, KC_DOWN, KC_TAB}, 4, 1},
      {"Shift+Tab comes back to the member focused last", 0, {KC_TAB, KC_DOWN, KC_TAB, KC_SHIFT_TAB}, 2, 1},
      {"Tab from the last group wraps to the first", 0, {KC_TAB, KC_TAB, KC_TAB, KC_TAB}, 0, 0},
      {"Shift+Tab from the first group goes to the last", 0, {KC_SHIFT_TAB}, 5, 0},
      {"Right moves along the buttons", 0, {KC_SHIFT_TAB, KC_RIGHT}, 6, 0},
      {"the button row remembers its focus", 0, {KC_SHIFT_TAB, KC_RIGHT, KC_TAB, KC_SHIFT_TAB}, 6, 0},
      {"arrows in a group of one stay", 0, {KC_TAB, KC_TAB, KC_UP, KC_DOWN}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog per case, since each group remembers its last focused member across moves.
    FocusDialog dialog(c.choice);
    Keys(c.keys);
    // Run(0) works through the queued keys and returns 0 when none of them ends the dialog. The
    // dialog stays alive, so its focus can be read afterwards.
    EXPECT_EQ(dialog.Get().Run(0), 0);
    EXPECT_EQ(dialog.Get().Focus(), c.focus);
    EXPECT_EQ(dialog.Choice(), c.choiceAfter);
  }
}

// The keys go to A, then Right to B, then Tab back round to the field (there are only two groups),
// then Tab into the button group again. An ordinary group returns to B (2), while
// kNewGroupFocusFirst on A's group sends the focus to A (1).
TEST_F(DialogTest, TabIntoAFocusFirstGroupLandsOnItsLeader) {
  struct Case {
    const char* name;
    int group;
    int focus;
  } const cases[] = {
      {"an ordinary group returns to the member focused last", kNewGroup, 2},
      {"a focus-first group always starts at its leader", kNewGroupFocusFirst, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring text;
    Dialog dialog(-1, -1, 40, 8, 0x70);
    dialog.Add<StringField>(1, 0, kNewGroup, &text, 20, 100);
    // c.group on the first button sets the kind of the whole group, which B joins with kSameGroup.
    dialog.Add<PushButton>(1, 2, c.group, Westring(L"A"), 1);
    dialog.Add<PushButton>(10, 2, kSameGroup, Westring(L"B"), 2);
    Keys({KC_TAB, KC_RIGHT, KC_TAB, KC_TAB});
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(dialog.Focus(), c.focus);
  }
}

// Element 1 is disabled on its own, 2 and 3 form a group with no enabled member, and 6 sits
// disabled between 5 and 7. So Tab from 0 passes 1, 2 and 3 to reach 4, and a focus put on 1 by
// SetFocus also moves forward to 4. Shift+Tab from 0 wraps to the group 5 to 7 and stops at its
// leader 5.
TEST_F(DialogTest, DisabledElementsAreNeverFocused) {
  struct Case {
    const char* name;
    int startFocus;
    std::vector<KeyCode> keys;
    int focus;
  } const cases[] = {
      {"Tab skips a disabled element and an all-disabled group", 0, {KC_TAB}, 4},
      {"Shift+Tab skips them backwards", 4, {KC_SHIFT_TAB}, 0},
      {"Shift+Tab from the first wraps to the last group", 0, {KC_SHIFT_TAB}, 5},
      {"focus put on a disabled element moves on", 1, {}, 4},
      {"a disabled group member is skipped by the arrows", 5, {KC_RIGHT}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring text;
    bool check = false;
    Dialog dialog(-1, -1, 60, 12, 0x70);
    dialog.Add<StringField>(1, 0, kNewGroup, &text, 20, 100);                                  // 0
    dialog.Add<CheckBox>(1, 2, kNewGroup, Westring(L"Off"), &check)->SetEnabled(false);        // 1
    dialog.Add<PushButton>(1, 4, kNewGroup, Westring(L"A"), 1)->SetEnabled(false);             // 2
    dialog.Add<PushButton>(10, 4, kSameGroup, Westring(L"_B"), 2)->SetEnabled(false);          // 3
    dialog.Add<PushButton>(1, 6, kNewGroup, Westring(L"C"), 3);                                // 4
    dialog.Add<PushButton>(1, 8, kNewGroup, Westring(L"D"), 4);                                // 5
    dialog.Add<PushButton>(10, 8, kSameGroup, Westring(L"E"), 5)->SetEnabled(false);           // 6
    dialog.Add<PushButton>(20, 8, kSameGroup, Westring(L"F"), 6);                              // 7
    dialog.SetFocus(c.startFocus);
    Keys(c.keys);
    // Neither the mouse nor its hot key reaches a disabled element.
    Click(dialog, 2, 2);
    Click(dialog, 2, 4);
    Type(L"b");
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(dialog.Focus(), c.focus);
    EXPECT_FALSE(check);
  }
}

// Elements: 0 the field, 1 the check box _Hidden, 2 _All, 3 Non_e. While the field has the focus a
// hot letter needs Alt, since a plain letter is typed into the field. With a button focused the
// plain letter works, in either case. A check box's letter moves the focus to 1 and toggles the
// box without ending the dialog. A button's letter returns the button's code and leaves the focus
// where it was.
TEST_F(DialogTest, HotKeys) {
  struct Case {
    const char* name;
    int focus;
    std::vector<KeyEvent> keys;
    int result;
    int focusAfter;
    bool hidden;
  } const cases[] = {
      {"Alt+A activates _All from a field", 0, {{KC_ALT_A, L'a'}}, 200, 0, false},
      {"Alt+E finds the letter after the mark inside the label", 0, {{KC_ALT_E, L'e'}}, 201, 0, false},
      {"a plain letter goes to the field", 0, {{L'a', L'a'}}, 0, 0, false},
      {"a plain letter activates when the focus is on a button", 3, {{L'a', L'a'}}, 200, 3, false},
      {"an upper-case letter too", 3, {{L'A', L'A'}}, 200, 3, false},
      {"a check box's letter focuses and toggles it", 3, {{L'h', L'h'}}, 0, 1, true},
      {"an exit key ends with its code", 0, {{KC_F2, 0}}, int(KC_F2), 0, false},
      {"a key nobody wants does nothing", 3, {{KC_F3, 0}, {L'q', L'q'}}, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring text;
    bool hidden = false;
    Dialog dialog(-1, -1, 60, 12, 0x70);
    dialog.Add<StringField>(1, 0, kNewGroup, &text, 20, 100);
    dialog.Add<CheckBox>(1, 2, kNewGroup, Westring(L"_Hidden"), &hidden);
    dialog.AddButtons(-1, -1, kNewGroup, std::vector<TButtonDef>{{200, L"_All"}, {201, L"Non_e"}, {0, nullptr}}.data());
    // F2 then ends the dialog with the key code itself as the result, even while the field has the
    // focus.
    dialog.AddExitKey(KC_F2);
    dialog.SetFocus(c.focus);
    // The modifier is kShiftAlt only for a code at or above kExtended that carries a character.
    // Plain letters, and F2 and F3 with character 0, are sent with none.
    for (const KeyEvent& k : c.keys) Key(k.first, k.second, k.first >= kExtended && k.second ? kShiftAlt : 0);
    EXPECT_EQ(dialog.Run(0), c.result);
    EXPECT_EQ(dialog.Focus(), c.focusAfter);
    EXPECT_EQ(hidden, c.hidden);
    // HotLetter gives the marked letter in lower case wherever the mark sits: 'a' from "_All" and
    // 'e' from "Non_e". These checks run after every case, so none of the events changes them.
    EXPECT_EQ(dialog.HotLetter(2), L'a');
    EXPECT_EQ(dialog.HotLetter(3), L'e');
  }
}

TEST_F(DialogTest, HotKeyLabelsShowWithoutTheMark) {
  Dialog dialog(-1, -1, 40, 8, 0x70);
  const TButtonDef buttons[] = {{1, L"Non_e"}, {2, L"_All"}, {0, nullptr}};
  // Each button takes its label and four columns, two apart, centred.
  EXPECT_EQ(dialog.AddButtons(-1, -2, kNewGroup, buttons), 0);
  dialog.Show();
  // The client area is 38 wide (40 less the frame), and the labels have 4 and 3 letters. So the
  // row is 8 + 2 + 7 = 17 wide, and first = (38 - 17) / 2 = 10. The second button starts 8 + 2
  // columns later, and line -2 came out as 4.
  const int first = (38 - (8 + 7 + 2)) / 2;
  EXPECT_EQ(dialog.Element(0)->Column(), first);
  EXPECT_EQ(dialog.Element(1)->Column(), first + 10);
  EXPECT_EQ(dialog.Element(1)->Line(), 4);
  // The underscores are gone: "Non_e" is drawn as None and "_All" as All.
  EXPECT_EQ(ClientText(dialog, first, 4, 17), L"[ None ]  [ All ]");
  const Attribute plain = ClientAttr(dialog, first + 10, 4);
  // first + 5 is the e in "[ None ]" and first + 12 the A in "[ All ]". Each hot letter takes
  // HotKeyAttribute of its own button's plain colour.
  EXPECT_EQ(ClientAttr(dialog, first + 5, 4), HotKeyAttribute(ClientAttr(dialog, first, 4)));
  EXPECT_EQ(ClientAttr(dialog, first + 12, 4), HotKeyAttribute(plain));
  // Without this, the two checks above would pass even if no letter were set apart.
  EXPECT_NE(HotKeyAttribute(plain), plain);
}

TEST_F(DialogTest, MouseRouting) {
  const int outsideColumn = -15, outsideLine = -5;  // client coordinates off the dialog
  struct Case {
    const char* name;
    // Events as (type, button, client column, client line).
    std::vector<std::vector<int>> events;
    int defaultResult;
    int result;
    int focus;
  } const cases[] = {
      {"a click outside cancels",
       {{TConsoleEvent::kButtonPress, 1, outsideColumn, outsideLine},
        {TConsoleEvent::kButtonRelease, 1, outsideColumn, outsideLine}}, 0, 27, 0},
      {"a click on the frame is outside the client area",
       {{TConsoleEvent::kButtonPress, 1, 3, -1}, {TConsoleEvent::kButtonRelease, 1, 3, -1}}, 0, 27, 0},
      {"a small drag between press and release still cancels",
       {{TConsoleEvent::kButtonPress, 1, outsideColumn, outsideLine},
        {TConsoleEvent::kMotion, 1, outsideColumn + 1, outsideLine},
        {TConsoleEvent::kButtonRelease, 1, outsideColumn + 1, outsideLine}}, 0, 27, 0},
      {"a release alone does not cancel", {{TConsoleEvent::kButtonRelease, 1, outsideColumn, outsideLine}}, 0, 0, 0},
      {"a press inside and release outside does not cancel",
       {{TConsoleEvent::kButtonPress, 1, 30, 3}, {TConsoleEvent::kButtonRelease, 1, outsideColumn, outsideLine}}, 0, 0, 0},
      {"a press alone does not cancel", {{TConsoleEvent::kButtonPress, 1, outsideColumn, outsideLine}}, 0, 0, 0},
      {"a right click anywhere accepts",
       {{TConsoleEvent::kButtonPress, 2, outsideColumn, outsideLine},
        {TConsoleEvent::kButtonRelease, 2, outsideColumn, outsideLine}}, 0, 13, 0},
      {"... with the default result",
       {{TConsoleEvent::kButtonPress, 2, 5, 5}, {TConsoleEvent::kButtonRelease, 2, 5, 5}}, 44, 44, 0},
      {"a right release alone does not", {{TConsoleEvent::kButtonRelease, 2, 5, 5}}, 0, 0, 0},
      {"a click on a button chooses it",
       {{TConsoleEvent::kButtonPress, 1, 11, 6}, {TConsoleEvent::kButtonRelease, 1, 11, 6}}, 0, 300, 1},
      {"pressing one button and releasing on another chooses neither",
       {{TConsoleEvent::kButtonPress, 1, 11, 6}, {TConsoleEvent::kButtonRelease, 1, 3, 6}}, 0, 0, 1},
      {"the wheel does nothing", {{TConsoleEvent::kWheel, -1, 0, 0}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool check = false;
    Dialog dialog(-1, -1, 40, 10, 0x70);
    dialog.Add<PushButton>(2, 6, kNewGroup, Westring(L"OK"), 200);
    dialog.Add<PushButton>(10, 6, kSameGroup, Westring(L"Cancel"), 300);
    dialog.Add<CheckBox>(2, 1, kNewGroup, Westring(L"Check"), &check);
    dialog.SetDefaultResult(c.defaultResult);
    // Mouse takes screen positions, so the client coordinates are offset by ClientLeft and
    // ClientTop.
    for (const std::vector<int>& e : c.events)
      Mouse(e[0], e[1], dialog.ClientLeft() + e[2], dialog.ClientTop() + e[3]);
    EXPECT_EQ(dialog.Run(0), c.result);
    EXPECT_EQ(dialog.Focus(), c.focus);
  }
}

// Vetoes moving the focus off element 0 and redirects a move to 1 onto 2.
class GuardedDialog : public Dialog {
 public:
  GuardedDialog() : Dialog(-1, -1, 50, 10, 0x70) {}
  bool veto = false;
  int changes = 0;

 protected:
  // newIndex is passed by reference: changing it sends the focus elsewhere, and returning false
  // leaves it on oldIndex. With veto set, every move away from 0 is refused.
  bool CanChangeFocus(int oldIndex, int& newIndex) override {
    if (veto && oldIndex == 0) return false;
    if (newIndex == 1) newIndex = 2;
    return true;
  }
  // Counts completed moves only: a vetoed move does not count, and a redirected one counts once.
  void FocusChanged() override { ++changes; }
};

TEST_F(DialogTest, CanChangeFocusVetoesAndRedirects) {
  struct Case {
    const char* name;
    bool veto;
    bool click;
    std::vector<KeyCode> keys;
    int focus;
    int changes;
  } const cases[] = {
      {"veto keeps the focus against keys and clicks", true, true, {KC_TAB, KC_SHIFT_TAB}, 0, 0},
      {"redirect", false, false, {KC_TAB}, 2, 1},
      {"no redirect needed", false, false, {KC_SHIFT_TAB}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring a, b;
    GuardedDialog dialog;
    dialog.veto = c.veto;
    dialog.Add<StringField>(1, 0, kNewGroup, &a, 20, 100);
    dialog.Add<StringField>(1, 1, kNewGroup, &b, 20, 100);
    dialog.Add<PushButton>(1, 3, kNewGroup, Westring(L"X"), 1);
    dialog.Add<PushButton>(1, 5, kNewGroup, Westring(L"Y"), 2);
    if (c.click) Click(dialog, 2, 3);
    Keys(c.keys);
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(dialog.Focus(), c.focus);
    EXPECT_EQ(dialog.changes, c.changes);
  }
}

// Records, for each key it is offered, whether the dialog's mutex is held.
class MutexProbe : public DialogElement {
 public:
  MutexProbe(Dialog* dialog, int column, int line) : DialogElement(dialog, column, line, kNewGroup) {}
  // Returning false leaves the key unhandled, so the loop goes on. The flag records whether the
  // calling thread owns the dialog's mutex at that moment.
  bool HandleEvent(UIEvent& event) override {
    heldWhileHandling = GetDialog()->Mutex().IsOwnedByCaller();
    return false;
  }
  int GetType() const override { return kElementStaticText; }
  bool heldWhileHandling = false;
};

// The probe is the only element, so it is offered the x. After Run the mutex is not locked at all,
// so the loop has released it before returning.
TEST_F(DialogTest, MutexIsHeldWhileAnEventIsHandled) {
  Dialog dialog(-1, -1, 30, 6, 0x70);
  MutexProbe* probe = dialog.Add<MutexProbe>(0, 0);
  Key(L'x');
  dialog.Run(0);
  EXPECT_TRUE(probe->heldWhileHandling);
  EXPECT_FALSE(dialog.Mutex().IsLocked());
}

// While the focus is on the field, OK (result 13) is drawn with marks of the same width in place
// of its brackets. Once Tab and Right move the focus to Cancel, Enter belongs to that button, and
// OK goes back to brackets.
TEST_F(DialogTest, DefaultButtonIsMarkedWhileEnterDoesNotGoToAButton) {
  Westring text;
  Dialog dialog(-1, -1, 40, 8, 0x70);
  dialog.Add<StringField>(1, 0, kNewGroup, &text, 20, 100);
  const TButtonDef buttons[] = {{13, L"OK"}, {2, L"Cancel"}, {0, nullptr}};
  const int ok = dialog.AddButtons(1, 3, kNewGroup, buttons);
  dialog.Run(0);
  EXPECT_EQ(ClientText(dialog, 1, 3, 18), L"\x25BA OK \x25C4  [ Cancel ]");
  Keys({KC_TAB, KC_RIGHT});
  dialog.Run(0);
  EXPECT_EQ(dialog.Focus(), ok + 1);
  EXPECT_EQ(ClientText(dialog, 1, 3, 18), L"[ OK ]  [ Cancel ]");
  // Column 9 is where "[ Cancel ]" starts, after "[ OK ]" at 1 to 6 and two blanks. Cancel shows
  // colour 2 with the focus, and OK shows colour 0.
  EXPECT_EQ(ClientAttr(dialog, 9, 3), dialog.GetColour(2));
  EXPECT_EQ(ClientAttr(dialog, 1, 3), dialog.GetColour(0));
}

TEST_F(DialogTest, DestructionRestoresTheScreen) {
  FillPattern();
  const std::vector<Cell> before = Snapshot();
  {
    // The inner block makes the dialog's destructor run before the last snapshot is compared.
    bool check = true;
    Dialog dialog(-1, kQuarterUp, 50, 10, 0x70, Westring(L"Options"));
    dialog.Add<CheckBox>(1, 1, kNewGroup, Westring(L"_Check"), &check);
    dialog.AddButtons(-1, -1, kNewGroup, std::vector<TButtonDef>{{1, L"OK"}, {0, nullptr}}.data());
    Key(KC_ESC);
    EXPECT_EQ(dialog.Run(0), 27);
    EXPECT_FALSE(Snapshot() == before);
  }
  EXPECT_TRUE(Snapshot() == before);
}

// Keys keep their character; a key without one, or a terminate event, reports its code as the
// character. Mouse events report -1. A right double click becomes a plain right press, and the
// wheel puts its direction, here -1, in code.
TEST_F(DialogTest, GetDialogEventConvertsConsoleEvents) {
  struct Case {
    const char* name;
    int32_t type, key, character;
    int kind;
    KeyCode code;
    long eventCharacter;
  } const cases[] = {
      {"key", TConsoleEvent::kKey, 'a', 'a', UIEvent::kKey, 'a', 'a'},
      {"Alt+letter keeps its character", TConsoleEvent::kKey, int32_t(KC_ALT_A), 'a', UIEvent::kKey, KC_ALT_A, 'a'},
      {"a key without character", TConsoleEvent::kKey, int32_t(KC_F2), 0, UIEvent::kKey, KC_F2, long(KC_F2)},
      {"termination", TConsoleEvent::kTerminate, 0, 0, UIEvent::kKey, KC_TERMINATE, long(KC_TERMINATE)},
      {"left press", TConsoleEvent::kButtonPress, 1, 0, UIEvent::kLeftPress, 0, -1},
      {"double click", TConsoleEvent::kDoubleClick, 1, 0, UIEvent::kLeftDoubleClick, 0, -1},
      {"left release", TConsoleEvent::kButtonRelease, 1, 0, UIEvent::kLeftRelease, 0, -1},
      {"drag", TConsoleEvent::kMotion, 1, 0, UIEvent::kLeftDrag, 0, -1},
      {"right press", TConsoleEvent::kButtonPress, 2, 0, UIEvent::kRightPress, 0, -1},
      {"right double click is a press", TConsoleEvent::kDoubleClick, 2, 0, UIEvent::kRightPress, 0, -1},
      {"right release", TConsoleEvent::kButtonRelease, 2, 0, UIEvent::kRightRelease, 0, -1},
      {"wheel down", TConsoleEvent::kWheel, -1, 0, UIEvent::kWheel, KeyCode(-1), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropped first: a right drag, the middle button.
    Mouse(TConsoleEvent::kMotion, 2, 1, 1);
    Mouse(TConsoleEvent::kButtonPress, 3, 1, 1);
    TConsoleEvent e;
    e.type = c.type;
    e.key = c.key;
    e.character = c.character;
    e.column = 7;
    e.line = 9;
    console_.PutEvent(e);
    UIEvent event;
    // With -1 the call returns this case's event after dropping the two queued above it. The call
    // at the end passes 0 with nothing queued and gets kTimeout.
    GetDialogEvent(event, -1);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.code, c.code);
    EXPECT_EQ(GetEventCharacter(event), c.eventCharacter);
    // The wheel case skips the position check.
    if (event.IsMouse() && event.kind != UIEvent::kWheel) {
      EXPECT_EQ(event.column, 7);
      EXPECT_EQ(event.line, 9);
    }
  }
  // A change of the modifier keys alone is no event; an empty queue times out.
  g_shiftState = kShiftShift;
  UIEvent event;
  GetDialogEvent(event, 0);
  EXPECT_EQ(event.kind, UIEvent::kTimeout);
}

}  // namespace
