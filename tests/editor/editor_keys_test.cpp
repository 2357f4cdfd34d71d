// Editing by keys and the mouse on the headless console: moving, typing,
// the line limit, undo and redo (also across closing and opening the file
// again), blocks, the clipboard, search and replace, and the status line.

#include <string>
#include <vector>

#include "tests/editor/editor_test_support.h"

using namespace VKEditor;

namespace {

// Key codes with no KC_ name here; each is queued like any other key, and the tests below name
// them by what the editor does with them.
constexpr KeyCode kShiftF7 = 0x3005A, kAltBackspace = 0x1000E, kRedo = 0x3000E;
constexpr KeyCode kCtrlA = 0x01, kCtrlC = 0x03, kCtrlD = 0x04, kCtrlQ = 0x11, kCtrlV = 0x16, kCtrlW = 0x17,
                  kCtrlX = 0x18, kCtrlY = 0x19;
constexpr KeyCode kCtrlShiftU = 0x20015, kCtrlShiftL = 0x2000C;
constexpr KeyCode kAltLeft = 0x1009B, kAltRight = 0x1009D, kAltBracket = 0x1001A, kAltL = 0x10026,
                  kAltI = 0x10017, kAltPeriod = 0x10034, kAlt4 = 0x1007B;
// Or'ed into a key code, as in KC_RIGHT | kShift, to make the shifted key that marks while it
// moves.
constexpr KeyCode kShift = kShiftFlag;

// ---------------------------------------------------------------- movement

struct MoveCase {
  const char* name;
  std::vector<KeyCode> keys;  // pressed from line 1, character 2
  bool briefWordRight;
  // Where the cursor must end, as {line, ch}, both counted from 0.
  TTextPos cursor;
  // BlockStart and BlockEnd are compared only when a block is expected and present, so a missing
  // block fails once, on the HasBlock check.
  TTextPos blockStart;  // {-1, -1}: no block
  TTextPos blockEnd;
};

// "  alpha beta", "gamma", "", "\tdelta(x)" and 40 lines "line N".
std::string MoveText() {
  std::string text = "  alpha beta\ngamma\n\n\tdelta(x)\n";
  for (int i = 5; i <= 44; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class EditorMoves : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMoves, PutTheCursorAndTheBlockWhereTheyBelong) {
  const MoveCase& c = GetParam();
  // A global setting, so each case sets it before opening; it decides whether Ctrl+Right stops at
  // the end of the next word (true) or at the start of the one after.
  g_settings.briefWordRight = c.briefWordRight;
  OpenWith("move.txt", MoveText());
  // Every case starts from {1, 2}, inside "gamma"; for example END then RIGHT goes to {1, 5} and
  // then to {2, 0}.
  Keys({KC_DOWN, KC_RIGHT, KC_RIGHT});
  Keys(c.keys);
  Run();
  EXPECT_EQ(Ed().Cursor().line, c.cursor.line);
  EXPECT_EQ(Ed().Cursor().ch, c.cursor.ch);
  // A block is expected exactly when the case's blockStart line is not -1.
  EXPECT_EQ(Ed().HasBlock(), c.blockStart.line >= 0);
  if (c.blockStart.line >= 0 && Ed().HasBlock()) {
    EXPECT_EQ(Ed().BlockStart(), c.blockStart);
    EXPECT_EQ(Ed().BlockEnd(), c.blockEnd);
  }
  // Moving and marking never change the text.
  EXPECT_FALSE(Ed().IsModified());
}

// Marks a case that expects no block.
const TTextPos kNone{-1, -1};

INSTANTIATE_TEST_SUITE_P(
    Table, EditorMoves,
    ::testing::Values(
        MoveCase{"RightAtTheEndGoesToTheNextLine", {KC_END, KC_RIGHT}, true, {2, 0}, kNone, kNone},
        MoveCase{"LeftAtTheStartGoesToThePreviousEnd", {KC_HOME, KC_LEFT}, true, {0, 12}, kNone, kNone},
        MoveCase{"UpKeepsTheColumn", {KC_UP}, true, {0, 2}, kNone, kNone},
        MoveCase{"DownOverATabKeepsTheColumnItCan", {KC_DOWN, KC_DOWN}, true, {3, 0}, kNone, kNone},
        MoveCase{"WordRightBriefToTheEndOfTheNextWord", {KC_UP, KC_CTRL_RIGHT}, true, {0, 7}, kNone, kNone},
        MoveCase{"WordRightToTheStartOfTheNextWord", {KC_UP, KC_CTRL_RIGHT}, false, {0, 8}, kNone, kNone},
        MoveCase{"WordLeftToTheStartOfTheWord", {KC_UP, KC_END, KC_CTRL_LEFT}, true, {0, 8}, kNone, kNone},
        MoveCase{"WordLeftAtTheStartActsAsLeft", {KC_HOME, KC_CTRL_LEFT}, true, {0, 12}, kNone, kNone},
        MoveCase{"CtrlHomeToTheTopOfTheScreen", {KC_DOWN, KC_CTRL_HOME}, true, {0, 0}, kNone, kNone},
        MoveCase{"CtrlEndToTheLastLineOnTheScreen", {KC_CTRL_END}, true, {22, 7}, kNone, kNone},
        MoveCase{"CtrlPageDownToTheEndOfTheFile", {KC_CTRL_PGDN}, true, {44, 0}, kNone, kNone},
        MoveCase{"CtrlPageUpToTheStartOfTheFile", {KC_CTRL_PGDN, KC_CTRL_PGUP}, true, {0, 0}, kNone, kNone},
        MoveCase{"PageDownByTheTextHeightLessTwo", {KC_PGDN}, true, {22, 2}, kNone, kNone},
        MoveCase{"PageDownNearTheEndActsAsCtrlEnd", {KC_PGDN, KC_PGDN}, true, {44, 0}, kNone, kNone},
        MoveCase{"PageUpStopsAtTheFirstLine", {KC_PGUP}, true, {0, 2}, kNone, kNone},
        MoveCase{"ShiftRightMarks", {KC_RIGHT | kShift, KC_RIGHT | kShift}, true, {1, 4}, {1, 2}, {1, 4}},
        MoveCase{"ShiftLeftMarksBackwards", {KC_LEFT | kShift, KC_UP | kShift}, true, {0, 1}, {0, 1}, {1, 2}},
        MoveCase{"ShiftBackOverTheStartShrinksTheBlock", {KC_END | kShift, KC_LEFT | kShift}, true, {1, 4},
                 {1, 2}, {1, 4}},
        MoveCase{"AMoveWithoutShiftDropsTheBlock", {KC_END | kShift, KC_HOME}, true, {1, 0}, kNone, kNone},
        MoveCase{"ShiftCtrlEndMarksToTheScreensEnd", {KC_CTRL_END | kShift}, true, {22, 7}, {1, 2}, {22, 7}}),
    [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- typing

TEST_F(EditorTest, TypingInsertsOrOverwritesAndTabsGoToTheNextStop) {
  OpenWith("type.txt", "abc\n");
  Type(L"x");
  Key(KC_TAB);
  Run();
  EXPECT_EQ(Text(), L"x\tabc\n");
  // 'x' fills column 0 and the tab runs to the next stop, so the cursor stands at column 8.
  EXPECT_EQ(Ed().CursorColumn(), 8);
  // Insert switches to overstrike and the second Insert switches back, so "AB" overwrites 'a' and
  // 'b' and the grey keys insert "+-*" before 'c'.
  Keys({KC_INSERT});
  Type(L"AB");
  Keys({KC_INSERT, KC_GREY_PLUS, KC_GREY_MINUS, KC_GREY_STAR});
  Run();
  EXPECT_EQ(Text(), L"x\tAB+-*c\n") << "overstrike replaced 'a' and 'b'";
  // Typing over a marked block replaces it.
  Keys({KC_HOME | kShift});
  Type(L"z");
  Run();
  EXPECT_EQ(Text(), L"zc\n");
}

TEST_F(EditorTest, CtrlQInsertsTheNextKeyLiterally) {
  OpenWith("literal.txt", "\n");
  Key(kCtrlQ);
  Run();
  EXPECT_NE(TextRow(-1).find(L'"'), std::wstring::npos) << "the status line shows the pending Ctrl+Q";
  Key(kCtrlA);
  // The first Ctrl+Q makes Ctrl+A insert the character 0x01, the second makes Esc insert 0x1b
  // instead of leaving.
  Keys({kCtrlQ, KC_ESC});
  Run();
  EXPECT_EQ(Text(), L"\x01\x1b\n");
  EXPECT_FALSE(Ed().HasEnded()) << "Esc after Ctrl+Q is a character";
}

TEST_F(EditorTest, TypingIntoAFullLineChangesNothing) {
  const std::string full(CLineBuffer::kMaxLineLength, 'x');
  OpenWith("full.txt", full + "\nshort\n");
  // Beeps are counted from here, so the two refused keys must add exactly two.
  const int beeps = device_->beeps;
  // Typing at the start and then at the end of the full line are both refused, and the text stays
  // unmodified.
  Type(L"y");
  Keys({KC_END});
  Type(L"z");
  Run();
  EXPECT_EQ(Ed().Lines().Length(0), CLineBuffer::kMaxLineLength);
  EXPECT_FALSE(Ed().IsModified());
  EXPECT_EQ(device_->beeps, beeps + 2);
  // A paste that would make it longer is refused whole; a new line is not.
  device_->clipboard = Westring(L"pasted");
  Keys({kCtrlV, KC_ENTER});
  Run();
  EXPECT_EQ(Ed().Lines().Length(0), CLineBuffer::kMaxLineLength);
  // The paste is refused, but Enter at the end of the full line adds a line, so the three loaded
  // lines become four.
  EXPECT_EQ(Ed().Lines().Count(), 4);
}

TEST_F(EditorTest, EnterKeepsTheIndentationWithAutoIndent) {
  OpenWith("indent.txt", "    if (x) {\n\n");
  Keys({KC_DOWN});
  Key(KC_ENTER);
  Run();
  EXPECT_EQ(Text(), L"    if (x) {\n\n\n") << "AutoIndent is off";
  Keys({kAltI, KC_UP, KC_UP, KC_END, KC_ENTER});
  Type(L"y;");
  Run();
  EXPECT_EQ(Text(), L"    if (x) {\n    y;\n\n\n");
  EXPECT_NE(TextRow(-1).find(L" UI* "), std::wstring::npos) << TextRow(-1);
  // From an empty line the nearest line above with text decides.
  Keys({KC_DOWN, KC_ENTER});
  Type(L"z");
  Run();
  EXPECT_EQ(Text(), L"    if (x) {\n    y;\n\n    z\n\n");
}

// ---------------------------------------------------------------- undo

TEST_F(EditorTest, UndoWithTheCursorElsewhereFirstOnlyMovesTheCursor) {
  OpenWith("undo.txt", "one\ntwo\nthree\n");
  Keys({KC_DOWN, KC_END});
  Type(L"!");
  // The cursor leaves the change for the end of the file, so the first undo only moves it back to
  // {1, 4} and the text keeps the "!".
  Keys({KC_CTRL_PGDN, kAltBackspace});
  Run();
  EXPECT_EQ(Text(), L"one\ntwo!\nthree\n");
  EXPECT_EQ(Ed().Cursor(), (TTextPos{1, 4}));
  Key(kAltBackspace);
  Run();
  EXPECT_EQ(Text(), L"one\ntwo\nthree\n");
  EXPECT_EQ(Ed().Cursor(), (TTextPos{1, 3}));
  // Redo puts back the change the second undo took away.
  Key(kRedo);
  Run();
  EXPECT_EQ(Text(), L"one\ntwo!\nthree\n");
}

TEST_F(EditorTest, UndoDownToTheLoadedOrSavedTextClearsTheStar) {
  OpenWith("star.txt", "text\n");
  // True while the status line shows the star of modified text.
  auto star = [this] { return TextRow(-1).find(L" * ") != std::wstring::npos; };
  Type(L"ab");
  Run();
  EXPECT_TRUE(star());
  // Each typed character is its own change, so two undos bring back the loaded text and the star
  // goes away.
  Keys({kAltBackspace, kAltBackspace});
  Run();
  EXPECT_FALSE(star()) << TextRow(-1);
  EXPECT_FALSE(Ed().IsModified());
  Key(kRedo);
  Run();
  EXPECT_TRUE(star());
  // Once saved, the saved text is the one undo and redo return to.
  ASSERT_TRUE(Ed().Save());
  Run();
  EXPECT_FALSE(star());
  Key(kAltBackspace);
  Run();
  EXPECT_TRUE(star());
  Key(kRedo);
  Run();
  EXPECT_FALSE(star());
  // A new change after an undo forgets what could be redone.
  Keys({kAltBackspace});
  Type(L"z");
  Key(kRedo);
  Run();
  EXPECT_EQ(Ed().RedoCount(), 0);
  EXPECT_EQ(Text(), L"ztext\n");
}

TEST_F(EditorTest, TheThousandAndFirstChangeDropsTheOldestUndo) {
  OpenWith("many.txt", "\n");
  // One character per change makes 1001 changes; the stack keeps 1000, so the first, the 'a', is
  // dropped.
  for (int i = 0; i < 1001; ++i) Key(KeyCode(L'a' + i % 26));
  Run();
  EXPECT_EQ(Ed().UndoCount(), 1000);
  // The five undos beyond the 1000 kept changes do nothing; the text keeps the 'a' and differs
  // from the loaded "\n", so it stays modified.
  for (int i = 0; i < 1005; ++i) Key(kAltBackspace);
  Run();
  EXPECT_EQ(Text(), L"a\n") << "the first change can no longer be taken back";
  EXPECT_TRUE(Ed().IsModified());
  EXPECT_EQ(Ed().RedoCount(), 1000);
}

TEST_F(EditorTest, TheHistoryAndViewSurviveClosingAndOpeningAgain) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
  OpenWith("again.txt", text);
  Keys({KC_PGDN, KC_DOWN, KC_END});
  Type(L" edited");
  Key(0x60031, 0, kShiftNumLock);  // Ctrl+Shift+keypad 1: bookmark 1 here
  Key(KC_F2);
  Run();
  const TTextPos cursor = Ed().Cursor();
  const int top = Ed().TopLine();
  // Close writes the per-file memory that the reopened editor reads back.
  Close();

  ASSERT_TRUE(OpenFile("again.txt"));
  EXPECT_EQ(Ed().Cursor(), cursor);
  EXPECT_EQ(Ed().TopLine(), top);
  EXPECT_EQ(Ed().UndoCount(), 7);
  EXPECT_EQ(Ed().Bookmark(1), cursor);
  Key(KC_CTRL_PGUP);
  Key(0x40031, 0, kShiftNumLock);  // Ctrl+keypad 1, Num Lock on: to the bookmark
  Run();
  EXPECT_EQ(Ed().Cursor(), cursor);
  Keys({kAltBackspace, kAltBackspace});
  Run();
  EXPECT_EQ(std::wstring(Ed().Lines().Text(cursor.line)), L"line 23 edit");
  EXPECT_TRUE(Ed().IsModified());
  // Left modified, nothing is remembered: the history goes with the text.
  Keys({KC_ESC, 'd'});
  EXPECT_TRUE(Run());
  Close();
  ASSERT_TRUE(OpenFile("again.txt"));
  EXPECT_EQ(Ed().UndoCount(), 0) << "left modified, the history is not stored";
  Close();

  // A file changed by someone else since starts without a history.
  dir_.Put("again.txt", "other text\n");
  ASSERT_TRUE(OpenFile("again.txt"));
  EXPECT_EQ(Ed().UndoCount(), 0);
}

// ---------------------------------------------------------------- blocks

TEST_F(EditorTest, BlockCommandsChangeWhatIsMarked) {
  OpenWith("block.txt", "Alpha beta\ngamma\ndelta\n");
  // Ctrl+A marks the whole text, so the case change reaches every line.
  Keys({kCtrlA, kCtrlShiftU});
  Run();
  EXPECT_EQ(Text(), L"ALPHA BETA\nGAMMA\nDELTA\n");
  Key(kCtrlShiftL);
  Run();
  EXPECT_EQ(Text(), L"alpha beta\ngamma\ndelta\n");
  EXPECT_TRUE(Ed().HasBlock()) << "the block stays marked";
  g_settings.indentWidth = 2;
  Keys({KC_CTRL_PGUP, KC_DOWN | kShift, KC_DOWN | kShift, kAltRight});
  Run();
  EXPECT_EQ(Text(), L"  alpha beta\n  gamma\ndelta\n") << "a block ending at column 0 leaves that line";
  // The first Alt+Left takes the two spaces away again; the second finds none and changes nothing.
  Keys({kAltLeft, kAltLeft});
  Run();
  EXPECT_EQ(Text(), L"alpha beta\ngamma\ndelta\n");
  Keys({KC_CTRL_PGUP, kCtrlY, kCtrlD});
  Run();
  EXPECT_EQ(Text(), L"gamma\ngamma\ndelta\n");
  Keys({KC_CTRL_PGDN, kCtrlY});
  Run();
  EXPECT_EQ(Text(), L"gamma\ngamma\ndelta\n") << "the empty last line stays";
}

TEST_F(EditorTest, TheClipboardIsSharedWithTheWindow) {
  OpenWith("clip.txt", "one two\nthree\n");
  // Three Shift+Rights from {0, 0} mark "one", and Ctrl+C puts it on the device clipboard.
  Keys({KC_RIGHT | kShift, KC_RIGHT | kShift, KC_RIGHT | kShift, kCtrlC});
  Run();
  EXPECT_EQ(std::wstring(device_->clipboard.c_str()), L"one");
  Keys({KC_END, kCtrlV});
  Run();
  EXPECT_EQ(Text(), L"one twoone\nthree\n");
  // Text another program put there, in lines of any ending.
  device_->clipboard = Westring(L"x\r\ny\rz");
  Keys({KC_CTRL_PGDN, kCtrlV});
  Run();
  EXPECT_EQ(Text(), L"one twoone\nthree\nx\ny\nz");
  EXPECT_EQ(std::wstring(ClipboardAsOneLine().c_str()), L"x y z");
  // Cut, and the word under the cursor.
  Keys({KC_CTRL_PGUP, KC_END | kShift, kCtrlX});
  Run();
  EXPECT_EQ(Text(), L"\nthree\nx\ny\nz");
  EXPECT_EQ(std::wstring(device_->clipboard.c_str()), L"one twoone");
  // Down and Right put the cursor at {1, 1}, inside "three", and Ctrl+W copies that whole word.
  Keys({KC_DOWN, KC_RIGHT, kCtrlW});
  Run();
  EXPECT_EQ(std::wstring(device_->clipboard.c_str()), L"three");
}

TEST_F(EditorTest, TheMouseMovesMarksAndScrolls) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "word" + std::to_string(i) + " other\n";
  OpenWith("mouse.txt", text);
  Mouse(TConsoleEvent::kButtonPress, 1, 3, 2);
  Mouse(TConsoleEvent::kButtonRelease, 1, 3, 2);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{1, 3}));
  Mouse(TConsoleEvent::kButtonPress, 1, 2, 3);
  Mouse(TConsoleEvent::kMotion, 1, 8, 4);
  Mouse(TConsoleEvent::kButtonRelease, 1, 8, 4);
  Run();
  EXPECT_EQ(Ed().BlockStart(), (TTextPos{2, 2}));
  EXPECT_EQ(Ed().BlockEnd(), (TTextPos{3, 8}));
  Mouse(TConsoleEvent::kDoubleClick, 1, 8, 5);
  Run();
  EXPECT_EQ(Ed().BlockStart(), (TTextPos{4, 6}));
  EXPECT_EQ(Ed().BlockEnd(), (TTextPos{4, 11}));
  Mouse(TConsoleEvent::kWheel, -1, 10, 10);
  Run();
  EXPECT_EQ(Ed().TopLine(), 3);
  // A click on the key bar is its key: F2 saves.
  Type(L"#");
  Mouse(TConsoleEvent::kButtonPress, 1, 9, 24);
  Run();
  EXPECT_FALSE(Ed().IsModified());
}

// ---------------------------------------------------------------- finding

TEST_F(EditorTest, SearchMarksTheMatchAndRepeats) {
  OpenWith("find.txt", "a Needle\nneedles needle\nend needle\n");
  Key(KC_F7);
  Type(L"needle");
  Key(KC_ENTER);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{0, 2}));
  EXPECT_EQ(Ed().BlockEnd(), (TTextPos{0, 8}));
  // Shift+F7 repeats the search from the cursor and stops on "needles" at {1, 0}, a match inside a
  // longer word.
  Key(kShiftF7);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{1, 0}));
  // Alt+. : the word under (or just before) the cursor, whole words only.
  Keys({KC_END, kAltPeriod});
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{2, 4}));
  // Nothing further: the message, and the cursor stays.
  Keys({kShiftF7, KC_ENTER});
  bool told = false;
  // The look runs while the message waits for its key, the only time the text is on the screen.
  Watch([&] {
    if (OnScreen(L"String not found")) told = true;
  });
  Run();
  EXPECT_TRUE(told);
  EXPECT_EQ(Ed().Cursor(), (TTextPos{2, 4}));
}

TEST_F(EditorTest, ReplaceAsksAtEachMatchAndCounts) {
  OpenWith("replace.txt", "cat cat\ncat dog cat\n");
  Key(KC_F8);
  Type(L"cat");
  Key(KC_TAB);
  Type(L"cow");
  Key(KC_ENTER);
  // Replace, Skip, Replace, then All for the rest; the count at the end.
  Keys({'r', 's', 'r', 'a', KC_ENTER});
  bool asked = false, counted = false;
  Watch([&] {
    if (OnScreen(L" String Found ")) asked = true;
    if (OnScreen(L"3 replacements")) counted = true;
  });
  Run();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(counted) << Screen();
  EXPECT_EQ(Text(), L"cow cat\ncow dog cow\n");
  // One undo takes back what All replaced.
  Keys({kAltBackspace, kAltBackspace});
  Run();
  EXPECT_EQ(Text(), L"cow cat\ncow dog cat\n");
}

TEST_F(EditorTest, GotoLineBracketsAndTabWidth) {
  std::string text = "f(a[1], {b});\n";
  for (int i = 0; i < 30; ++i) text += "x\n";
  OpenWith("goto.txt", text);
  // The cursor at {0, 0} is on 'f', not a bracket, so it stays.
  Key(kAltBracket);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{0, 0})) << "no bracket under the cursor";
  // The '(' at ch 1 matches the ')' at ch 11, past the inner brackets; a second Alt+[ jumps back
  // from ')' to '('.
  Keys({KC_RIGHT, kAltBracket});
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{0, 11}));
  Key(kAltBracket);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{0, 1}));
  // " Goto Line ": a number out of range keeps the dialog open.
  Key(kAltL);
  // The text has 32 lines, so 99 is out of range, the dialog stays, and the two Backspaces clear
  // the field for "20".
  Type(L"99");
  Keys({KC_ENTER, KC_BACKSPACE, KC_BACKSPACE});
  Type(L"20");
  Key(KC_ENTER);
  Run();
  EXPECT_EQ(Ed().Cursor(), (TTextPos{19, 0}));
  EXPECT_EQ(Ed().TopLine(), 14) << "the line stands on the sixth row";
  Keys({KC_CTRL_PGUP, kAlt4, KC_END});
  Run();
  EXPECT_EQ(g_settings.tabWidth, 4);
}

// ---------------------------------------------------------------- status line

TEST_F(EditorTest, TheStatusLineTellsThePositionAndTheCharacter) {
  // The two bytes are one UTF-8 character, code 228 (xE4), followed by 'z' and a CR LF break.
  OpenWith("status.txt", "\xc3\xa4z\r\n");
  Run();
  const std::wstring row = TextRow(-1);
  // rfind from position 0 returns 0 only when the row starts with "Edit: ".
  EXPECT_EQ(row.rfind(L"Edit: ", 0), 0u);
  EXPECT_NE(row.find(L"     Line 1     Col 1    228 xE4     UTF-8"), std::wstring::npos) << row;
  Keys({KC_END, 0x10016});  // Alt+U: LF
  Run();
  // After End the cursor is past both characters, column 3, and the status line shows EOL in place
  // of a character code.
  EXPECT_NE(TextRow(-1).find(L" U *  Line 1     Col 3    EOL         UTF-8"), std::wstring::npos) << TextRow(-1);
}

}  // namespace
