// Message boxes and the one-key question built on them: answers by keys
// and clicks, the layout, and the screen put back afterwards.

#include "ui/message_box.h"

#include <errno.h>

#include "tests/ui/ui_test_support.h"
#include "ui/question_box.h"

namespace {

// Fixture that keeps the first screen drawn while a box waits, so the box's layout and colours can
// be checked after the call returns and the screen is put back.
class MessageBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The box is on the screen while it waits: keep what it looked like.
    // A box still waiting when the queued input is used up would wait for
    // ever; termination ends it, and the test fails on ranOut_.
    SetIdleHook([this] {
      // An empty queue here means the box has used every queued event and would wait forever; the
      // termination request ends it, and the flag lets RanOut report it. The capture below still
      // runs in the same call, so such a box is recorded too.
      if (console_.Queue().IsEmpty()) {
        ranOut_ = true;
        Terminate();
      }
      // Only the first idle call of a box fills the copy, so it holds the box as first drawn;
      // Forget empties it for the next box.
      if (shown_.empty()) {
        for (int l = 0; l < console_.Lines(); ++l) shown_.push_back(Row(l));
        for (int l = 0; l < console_.Lines(); ++l)
          for (int c = 0; c < console_.Columns(); ++c) shownAttrs_.push_back(console_.CellAt(c, l).attr);
      }
    });
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    UiTest::TearDown();
  }
  int LineWith(const wchar_t* text) const {
    for (size_t l = 0; l < shown_.size(); ++l)
      if (shown_[l].find(text) != std::wstring::npos) return int(l);
    return -1;
  }
  Attribute ShownAttr(int column, int line) const { return shownAttrs_[size_t(line) * 80 + size_t(column)]; }
  // Whether a box waited for input that was not queued, and starts afresh.
  bool RanOut() {
    // Clears the flag as it reads it, so each case is judged on its own box.
    const bool ranOut = ranOut_;
    ranOut_ = false;
    return ranOut;
  }
  void Forget() {
    shown_.clear();
    shownAttrs_.clear();
  }

  std::vector<std::wstring> shown_;
  std::vector<Attribute> shownAttrs_;
  bool ranOut_ = false;
};

constexpr KeyCode KC_ALT_L = 0x10026;

// Each case queues its keys and runs one box, which must end on those keys alone, without the idle
// termination, and must leave no key in the queue.
TEST_F(MessageBoxTest, Answers) {
  struct Case {
    const char* name;
    const TButtonDef* answers;
    std::vector<std::pair<KeyCode, wchar_t>> keys;
    int answer;
  } const cases[] = {
      {"Enter chooses the first", kAnswersOk, {{KC_ENTER, 0}}, kAnswerOk},
      {"Esc cancels", kAnswersOk, {{KC_ESC, 0}}, kAnswerCancel},
      {"the first letter of a plain label", kAnswersOk, {{L'o', L'o'}}, kAnswerOk},
      {"Right then Enter", kAnswersOkCancel, {{KC_RIGHT, 0}, {KC_ENTER, 0}}, kAnswerCancel},
      {"Left wraps to the last", kAnswersRetrySkipCancel, {{KC_LEFT, 0}, {KC_ENTER, 0}}, kAnswerCancel},
      {"Tab moves along", kAnswersRetrySkipCancel, {{KC_TAB, 0}, {KC_ENTER, 0}}, kAnswerSkip},
      {"Shift+Tab moves back", kAnswersRetrySkipCancel, {{KC_SHIFT_TAB, 0}, {KC_ENTER, 0}}, kAnswerCancel},
      {"Space chooses the focused button", kAnswersRetrySkipCancel, {{KC_DOWN, 0}, {L' ', L' '}}, kAnswerSkip},
      {"r", kAnswersRetrySkipCancel, {{L'r', L'r'}}, kAnswerRetry},
      {"upper case S", kAnswersRetrySkipCancel, {{L'S', L'S'}}, kAnswerSkip},
      {"o belongs to _OK", kAnswersOkCancelSkipAllNoneAllOlder, {{L'o', L'o'}}, kAnswerOk},
      {"a chooses All", kAnswersOkCancelSkipAllNoneAllOlder, {{L'a', L'a'}}, kAnswerAll},
      {"l chooses All Older", kAnswersOkCancelSkipAllNoneAllOlder, {{L'l', L'l'}}, kAnswerAllOlder},
      {"Alt+L as well", kAnswersOkCancelSkipAllNoneAllOlder, {{KC_ALT_L, L'l'}}, kAnswerAllOlder},
      {"n chooses None", kAnswersOkCancelSkipAllNone, {{L'n', L'n'}}, kAnswerNone},
      {"c chooses Cancel", kAnswersOkCancelSkipAllNone, {{L'c', L'c'}}, kAnswerCancel},
      {"a letter of no button does nothing", kAnswersYesNo, {{L'x', L'x'}, {KC_F1, 0}, {L'N', L'N'}}, kAnswerNo},
      {"y", kAnswersYesNo, {{L'y', L'y'}}, kAnswerYes},
      {"termination cancels", kAnswersYesNo, {{KC_TERMINATE, 0}}, kAnswerCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key whose code is at or above kExtended and which also carries a character is sent with
    // kShiftAlt; every other key is sent with no shift state.
    for (const auto& k : c.keys) Key(k.first, k.second, k.first >= kExtended && k.second ? kShiftAlt : 0);
    EXPECT_EQ(MessageBox(Westring(L"Title"), Westring(L"Message"), c.answers), c.answer);
    EXPECT_FALSE(RanOut());
    EXPECT_EQ(console_.Queue().Count(), 0);
  }
}

TEST_F(MessageBoxTest, Mouse) {
  // The Yes/No box of "Message": 21 columns wide, 5 high, centred.
  const int left = (80 - 21) / 2, top = (25 - 5) / 2;
  const int buttons = left + 1 + (19 - 15) / 2, buttonLine = top + 3;
  struct Case {
    const char* name;
    int type1, button1, column1, line1;
    int type2, button2, column2, line2;
    int answer;
  } const cases[] = {
      {"a click outside cancels", TConsoleEvent::kButtonPress, 1, 0, 0, TConsoleEvent::kButtonRelease, 1, 0, 0,
       kAnswerCancel},
      {"a click on No", TConsoleEvent::kButtonPress, 1, buttons + 10, buttonLine, TConsoleEvent::kButtonRelease, 1,
       buttons + 10, buttonLine, kAnswerNo},
      {"a right click chooses the first", TConsoleEvent::kButtonPress, 2, 3, 3, TConsoleEvent::kButtonRelease, 2, 3, 3,
       kAnswerYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(c.type1, c.button1, c.column1, c.line1);
    Mouse(c.type2, c.button2, c.column2, c.line2);
    EXPECT_EQ(MessageBox(Westring(L"T"), Westring(L"Message"), kAnswersYesNo), c.answer);
    EXPECT_FALSE(RanOut());
  }
}

TEST_F(MessageBoxTest, LayoutAndColours) {
  FillPattern();
  const std::vector<Cell> before = Snapshot();
  // Enter answers the box; the layout is checked on the captured copy, since the live screen is
  // back to the pattern by then.
  Key(KC_ENTER);
  MessageBox(Westring(L"Copy"), Westring(L"The file exists\nOverwrite it?"), Westring(L"/tmp/name.txt"),
             kAnswersOkCancelSkipAllNoneAllOlder);
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_FALSE(RanOut());
  // 62 columns of buttons and two columns of margin: 68 wide, centred.
  const int left = (80 - 68) / 2, top = (25 - 7) / 2;
  EXPECT_EQ(shown_[size_t(top)].substr(size_t(left), 3), L"\x2554\x2550\x2550");
  EXPECT_NE(shown_[size_t(top)].find(L" Copy "), std::wstring::npos);
  EXPECT_EQ(LineWith(L"The file exists"), top + 1);
  EXPECT_EQ(LineWith(L"Overwrite it?"), top + 2);
  EXPECT_EQ(LineWith(L"/tmp/name.txt"), top + 3);
  // The button row starts after the frame and a two-column margin, which with the 62 columns of
  // buttons and the same margin and frame on the right makes 68.
  EXPECT_EQ(shown_[size_t(top + 5)].substr(size_t(left + 3), 62),
            L"[ OK ]  [ Cancel ]  [ Skip ]  [ All ]  [ None ]  [ All Older ]");
  EXPECT_EQ(ShownAttr(left + 1, top + 1), Colour(kColourMessages));

  // Forget and Esc set up a second box; its first text line is the system message for the error
  // number, and the path goes on the line under it.
  Forget();
  Key(KC_ESC);
  ErrorBox(ENOENT, Westring(L"/a/rather/long/directory/name/that/goes/on/and/on/and/on/until/it/no/longer/fits/x.txt"));
  const int line = LineWith(L"No such file or directory");
  ASSERT_GE(line, 0);
  const std::wstring detail = shown_[size_t(line) + 1];
  EXPECT_NE(detail.find(L"/a/rather/long/dir"), std::wstring::npos);
  // The path is too long for the box, so it is cut in the middle with three dots, keeping its
  // start and the end with the file name.
  EXPECT_NE(detail.find(L"/name/tha...d/on/until/it/no/longer/fits/x.txt"), std::wstring::npos);
  const int column = int(detail.find(L"/a/rather"));
  EXPECT_EQ(ShownAttr(column, line + 1), Colour(kColourErrors));
}

// Text that fits is unchanged; otherwise width minus three characters are kept beside the dots,
// the odd one at the end: abcdefghij at 7 gives ab...ij, and at 8 gives ab...hij. Width 3 leaves
// no room for the dots and keeps the first three characters.
TEST_F(MessageBoxTest, ShortenMiddle) {
  struct Case {
    const wchar_t* text;
    int width;
    const wchar_t* shortened;
  } const cases[] = {
      {L"abc", 5, L"abc"},         {L"abcde", 5, L"abcde"}, {L"abcdefghij", 7, L"ab...ij"},
      {L"abcdefghij", 8, L"ab...hij"}, {L"abcdefghij", 3, L"abc"},  {L"abc", 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const Westring result = ShortenMiddle(Westring(c.text), c.width);
    EXPECT_EQ(std::wstring(result.c_str()), std::wstring(c.shortened));
  }
}

// Yes and No come back as lower case y and n however they were chosen, and any other key, Esc and
// termination included, comes back as it came; text ending in a question mark gets Yes and No in
// the message colour, other text gets OK in the error colour.
TEST_F(MessageBoxTest, AskQuestionReturnsTheKeyItsCallersWant) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::vector<std::pair<KeyCode, wchar_t>> keys;
    bool terminate;
    KeyCode result;
  } const cases[] = {
      {"y", L"Quit?", {{L'y', L'y'}}, false, L'y'},
      {"Y", L"Quit?", {{L'Y', L'Y'}}, false, L'y'},
      {"Enter on Yes", L"Quit?", {{KC_ENTER, 0}}, false, L'y'},
      {"n", L"Quit?", {{L'n', L'n'}}, false, L'n'},
      {"Enter on No", L"Quit?", {{KC_RIGHT, 0}, {KC_ENTER, 0}}, false, L'n'},
      {"Esc", L"Quit?", {{KC_ESC, 0}}, false, KC_ESC},
      {"another key returns itself", L"Quit?", {{KC_F10, 0}}, false, KC_F10},
      {"Space is just a key", L"Quit?", {{L' ', L' '}}, false, L' '},
      {"a letter of no button", L"Quit?", {{L'q', L'q'}}, false, L'q'},
      {"termination", L"Quit?", {}, true, KC_TERMINATE},
      {"a report ends with Enter", L"Incorrect protocol version", {{KC_ENTER, 0}}, false, KC_ENTER},
      {"or any key", L"Incorrect protocol version", {{L'x', L'x'}}, false, L'x'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    FillPattern();
    const std::vector<Cell> before = Snapshot();
    for (const auto& k : c.keys) Key(k.first, k.second);
    if (c.terminate) Terminate();
    EXPECT_EQ(AskQuestion(Westring(L"Quit"), Westring(c.text)), c.result);
    EXPECT_FALSE(RanOut());
    EXPECT_TRUE(Snapshot() == before);
    const int line = LineWith(c.text);
    ASSERT_GE(line, 0);
    const bool question = c.text[wcslen(c.text) - 1] == L'?';
    // The button row is two lines under the text, past the blank line.
    EXPECT_NE(shown_[size_t(line + 2)].find(question ? L"[ Yes ]  [ No ]" : L"[ OK ]"), std::wstring::npos);
    const int column = int(shown_[size_t(line)].find(c.text));
    EXPECT_EQ(ShownAttr(column, line), Colour(question ? kColourMessages : kColourErrors));
  }
}

}  // namespace
