// The history dialogs on a headless console: keys are queued first, the
// dialog runs until it closes, and every screen it waited on is kept for
// the checks.

#include "shell/history_dialogs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panels/directory_history.h"
#include "shell/history.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialog.h"
#include "ui/string_field.h"

namespace {

// Key codes the dialogs are driven with besides the KC_ constants; every one of them is 0x10000 or
// above, so the loops that queue keys pass no character with them.
constexpr KeyCode kAltEnter = 0x1001C, kShiftF7 = 0x3005A, kAltF7 = 0x1006E, kAltDown = 0x100A0;
// Corner characters FrameOn looks for: a frame's top row holds kTopLeft and then kTopRight, and
// its left column ends in kBottomLeft.
constexpr wchar_t kTopLeft = 0x2554, kTopRight = 0x2557, kBottomLeft = 0x255A;


// Position and size of a dialog frame as read off a screen; when FrameOn finds no top corner, left
// and top stay -1 and the size stays 0, so a missing frame never equals an expected one.
struct Frame {
  int left = -1, top = -1, width = 0, height = 0;
  bool operator==(const Frame& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};
// Lets gtest print a Frame as "left,top widthxheight" when an EXPECT_EQ on frames fails.
std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << f.left << "," << f.top << " " << f.width << "x" << f.height;
}

// Runs the dialogs on UiTest's headless console. A test queues its keys, calls Begin, runs one
// dialog and then checks what screens_ and ranDry_ collected.
class HistoryDialogs : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Both histories are shared by the whole process, so each test starts from empty lists and not
    // from what an earlier test left.
    History().Clear();
    DirectoryHistory().Clear();
    // Every wait of a dialog leaves its screen here; a wait with nothing
    // queued would last for ever, so it ends the dialog and is reported.
    SetIdleHook([this] {
      screens_.push_back(Snapshot());
      if (console_.Queue().IsEmpty()) {
        ranDry_ = true;
        Terminate();
      }
    });
  }
  // Resets the idle hook and the StringField history opener and recorder to null, so no hook set
  // during a test is still in place for the next one.
  void TearDown() override {
    SetIdleHook(nullptr);
    StringField::SetHistoryOpener(nullptr);
    StringField::SetHistoryRecorder(nullptr);
    History().Clear();
    DirectoryHistory().Clear();
    UiTest::TearDown();
  }

  // Replaces the command history with the given commands, oldest first; the last one becomes the
  // newest, which the dialog selects when it opens.
  void Commands(const std::vector<const wchar_t*>& commands) {
    History().Clear();
    for (const wchar_t* c : commands) History().AddCommand(Westring(c));
  }
  // Clears only what the previous run collected; keys already queued stay queued, which is why
  // AFieldPicksFromItsHistory can call it after Keys.
  void Begin() {
    screens_.clear();
    ranDry_ = false;
  }

  const Cell& CellOf(const std::vector<Cell>& screen, int column, int line) const {
    return screen[size_t(line) * size_t(console_.Columns()) + size_t(column)];
  }
  // One character per cell, so the result always has Columns characters, trailing blanks included.
  std::wstring Text(const std::vector<Cell>& screen, int line) const {
    std::wstring text;
    for (int c = 0; c < console_.Columns(); ++c) text += CellOf(screen, c, line).ch;
    return text;
  }
  // Looks through every screen kept since Begin, one line at a time, so a text that wraps onto the
  // next line is not found.
  bool Seen(const wchar_t* text) const {
    for (const auto& screen : screens_)
      for (int l = 0; l < console_.Lines(); ++l)
        if (Text(screen, l).find(text) != std::wstring::npos) return true;
    return false;
  }
  // The first double frame of a screen.
  Frame FrameOn(const std::vector<Cell>& screen) const {
    // The first line holding kTopLeft gives left and top, and the first kTopRight to the right of
    // it gives the width; corners at columns 35 and 44 give a width of 10. Once top is set, the
    // loop stops.
    Frame f;
    for (int l = 0; l < console_.Lines() && f.top < 0; ++l) {
      const std::wstring row = Text(screen, l);
      const size_t left = row.find(kTopLeft);
      if (left == std::wstring::npos) continue;
      f.left = int(left);
      f.top = l;
      f.width = int(row.find(kTopRight, left)) - f.left + 1;
    }
    // The height runs from the top row to the last kBottomLeft in the frame's left column,
    // counting both corner rows; with no top corner this loop does not run and the height stays 0.
    for (int l = f.top + 1; f.top >= 0 && l < console_.Lines(); ++l)
      if (CellOf(screen, f.left, l).ch == kBottomLeft) f.height = l - f.top + 1;
    return f;
  }

  // One console snapshot per idle wait, in order; front() is the first screen the dialog drew
  // before it waited.
  std::vector<std::vector<Cell>> screens_;
  // Set when a wait found the queue empty, meaning the dialog wanted more keys than the case had
  // queued.
  bool ranDry_ = false;
};

// Oldest first, so "vi notes" is selected when the dialog opens; "LS /tmp" differs from "ls -l"
// only in case, which the searches rely on.
const std::vector<const wchar_t*> kCommands = {L"make", L"ls -l", L"grep foo x", L"LS /tmp", L"vi notes"};

TEST_F(HistoryDialogs, CommandHistoryKeys) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    CommandHistoryResult result;
    std::wstring command;
    bool separate;
  } const cases[] = {
      {"Enter runs the newest", {KC_ENTER}, kCommandHistoryRun, L"vi notes", false},
      {"Enter runs the one selected", {KC_UP, KC_UP, KC_ENTER}, kCommandHistoryRun, L"grep foo x", false},
      {"Alt+Enter runs it in a terminal of its own", {KC_UP, kAltEnter}, kCommandHistoryRun, L"LS /tmp", true},
      {"Ctrl+Enter puts it on the command line", {KC_HOME, KC_CTRL_ENTER}, kCommandHistoryToCommandLine, L"make",
       false},
      {"Esc does nothing", {KC_UP, KC_ESC}, kCommandHistoryNothing, L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commands(kCommands);
    Begin();
    Keys(c.keys);
    Westring command;
    // Starts as the opposite of the expected flag, so the check below only passes if the dialog
    // itself wrote the flag.
    bool separate = !c.separate;
    EXPECT_EQ(RunCommandHistoryDialog(command, separate), c.result);
    EXPECT_EQ(Wide(command), c.command);
    EXPECT_EQ(separate, c.separate);
    // Every case has to close the dialog with its own keys; a wait with nothing queued would set
    // this flag.
    EXPECT_FALSE(ranDry_);
  }
}

// Each case queues three groups: the keys that open the search, the text typed into the search
// field, and the keys that follow. In the not-found cases, one more Enter is queued than the
// search itself needs.
TEST_F(HistoryDialogs, CommandHistorySearch) {
  struct Case {
    const char* name;
    std::vector<std::vector<KeyCode>> keys;
    std::wstring command;
    bool notFound;
  } const cases[] = {
      {"F7 searches from the selected command towards older ones, ignoring case",
       {{KC_F7}, {L'l', L's', L' ', L'/'}, {KC_ENTER, KC_ENTER}}, L"LS /tmp", false},
      {"F7 takes the selected command itself", {{KC_F7}, {L'V', L'i'}, {KC_ENTER, KC_ENTER}}, L"vi notes", false},
      {"Shift+F7 goes on towards older ones", {{KC_F7}, {L'l', L's'}, {KC_ENTER, kShiftF7, KC_ENTER}}, L"ls -l",
       false},
      {"Alt+F7 comes back towards newer ones",
       {{KC_F7}, {L'l', L's'}, {KC_ENTER, kShiftF7, kAltF7, KC_ENTER}}, L"LS /tmp", false},
      {"Alt+F7 starts after the selected command",
       {{KC_HOME, KC_F7}, {L'e'}, {KC_ENTER, kAltF7, KC_ENTER}}, L"grep foo x", false},
      {"nothing found leaves the selection", {{KC_UP, KC_F7}, {L'z', L'z'}, {KC_ENTER, KC_ENTER, KC_ENTER}},
       L"LS /tmp", true},
      {"Shift+F7 at the oldest finds nothing",
       {{KC_F7}, {L'm', L'a'}, {KC_ENTER, kShiftF7, KC_ENTER, KC_ENTER}}, L"make", true},
      {"Esc in the search dialog searches nothing", {{KC_F7}, {L'l', L's'}, {KC_ESC, KC_ENTER}}, L"vi notes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commands(kCommands);
    Begin();
    // The search field starts with the text of the last search: the
    // typing replaces it.
    for (const auto& group : c.keys)
      for (KeyCode key : group) Key(key, key < 0x10000 ? wchar_t(key) : 0);
    Westring command;
    bool separate = false;
    // Every case ends by running the selected command, so the expected command is where the
    // selection stood at the end.
    EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryRun);
    EXPECT_EQ(Wide(command), c.command);
    // Cases that find nothing must show the not-found text; cases that do find something must
    // never show it.
    EXPECT_EQ(Seen(L"String not found"), c.notFound);
    EXPECT_TRUE(Seen(L"Search:"));
    EXPECT_FALSE(ranDry_);
  }
}

// The first run searches for "grep" and leaves with Esc; the next two runs show that the search
// text is still there when the dialog is opened again.
TEST_F(HistoryDialogs, TheSearchTextIsKeptForTheNextVisit) {
  Commands(kCommands);
  Begin();
  Keys({KC_F7});
  Type(L"grep");
  Keys({KC_ENTER, KC_ESC});
  Westring command;
  bool separate = false;
  EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryNothing);
  // Shift+F7 repeats it without asking; F7 offers it in the field.
  Begin();
  // Shift+F7 with no search dialog repeats "grep" from the newest command towards older ones and
  // lands on "grep foo x".
  Keys({kShiftF7, KC_ENTER});
  EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryRun);
  EXPECT_EQ(Wide(command), L"grep foo x");
  // Shows that the repeat never opened the search dialog.
  EXPECT_FALSE(Seen(L"Search:"));
  Begin();
  Keys({KC_F7, KC_ENTER, KC_ESC});
  EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryNothing);
  bool offered = false;
  // The search field is taken to be the line below "Search:"; "grep" followed by 50 blanks can
  // only match a field that holds exactly the kept text, not the list entry "grep foo x".
  for (const auto& screen : screens_)
    for (int l = 0; l + 1 < console_.Lines(); ++l)
      if (Text(screen, l).find(L"Search:") != std::wstring::npos)
        offered = offered || Text(screen, l + 1).find(L"grep" + std::wstring(50, L' ')) != std::wstring::npos;
  EXPECT_TRUE(offered);
  EXPECT_FALSE(ranDry_);
}

// The history is loaded from a real file, so each case checks both the list in memory and the
// bytes left in the file after Del and the answer to its question.
TEST_F(HistoryDialogs, DelRemovesACommandFromTheHistoryAndTheFile) {
  const TempDir directory;
  const std::string file = directory / "vk.hst";
  // Reads the whole file byte for byte, so line ends are compared exactly.
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  // In "the selection stays in its place", removing "ls -l" leaves the selection on index 1, which
  // is now "vi notes", so the second Del removes that one and only "make" is left.
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<std::wstring> left;
    std::string fileAfter;
  } const cases[] = {
      {"y removes it", {KC_UP, KC_DELETE, L'y', KC_ESC}, {L"make", L"vi notes"}, "make\r\nvi notes\r\n"},
      {"n keeps it", {KC_UP, KC_DELETE, L'n', KC_ESC}, {L"make", L"ls -l", L"vi notes"},
       "make\r\nls -l\r\nvi notes\r\n"},
      {"Esc keeps it", {KC_DELETE, KC_ESC, KC_ESC}, {L"make", L"ls -l", L"vi notes"}, "make\r\nls -l\r\nvi notes\r\n"},
      {"the selection stays in its place", {KC_UP, KC_DELETE, L'y', KC_DELETE, L'y', KC_ESC}, {L"make"},
       "make\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each case rewrites the same three lines, so no case sees what an earlier one removed.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << "make\r\nls -l\r\nvi notes\r\n";
    }
    // The limits of 500 commands and 20 field entries are far above three lines, so the load
    // itself leaves the file alone.
    History().Load(Westring(file.c_str()), 500, 20);
    Begin();
    for (KeyCode key : c.keys) Key(key, key < 0x10000 ? wchar_t(key) : 0);
    Westring command;
    bool separate = false;
    EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryNothing);
    std::vector<std::wstring> left;
    left.reserve(size_t(History().Commands().Count()));
    for (int i = 0; i < History().Commands().Count(); ++i) left.push_back(Wide(*History().Commands().At(i)));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(read(), c.fileAfter);
    EXPECT_TRUE(Seen(L"Remove command from history?"));
    EXPECT_FALSE(ranDry_);
  }
  History().Clear();
}

TEST_F(HistoryDialogs, RemovingTheLastCommandClosesTheList) {
  Commands({L"only"});
  Begin();
  Key(KC_DELETE);
  // Only Del and y are queued: with its only command gone, the dialog has to close by itself, or
  // ranDry_ would be set.
  Key(L'y', L'y');
  Westring command;
  bool separate = false;
  EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryNothing);
  EXPECT_EQ(History().Commands().Count(), 0);
  EXPECT_FALSE(ranDry_);
}

// With an empty history, the dialog returns without drawing or waiting: no screen is kept and the
// queued Enter is still there.
TEST_F(HistoryDialogs, AnEmptyCommandHistoryShowsNothing) {
  Begin();
  Key(KC_ENTER);
  Westring command;
  bool separate = false;
  EXPECT_EQ(RunCommandHistoryDialog(command, separate), kCommandHistoryNothing);
  EXPECT_TRUE(screens_.empty());
  EXPECT_EQ(console_.Queue().Count(), 1);
}

// Width example: for {"ls", "pwd"} the longest command is 3, raised to 8, already even, plus 2
// gives 10, and left 35 centres it in 80 columns. Nine characters are rounded up to 10, giving 12
// and left 34. A 200-character command is cut to 80 - 6 = 74.
TEST_F(HistoryDialogs, CommandHistorySize) {
  const std::wstring wide(200, L'w');
  std::vector<std::wstring> many;
  many.reserve(30);
  for (int i = 0; i < 30; ++i) many.push_back(L"cmd" + std::to_wstring(i));
  struct Case {
    const char* name;
    std::vector<std::wstring> commands;
    Frame frame;
  } const cases[] = {
      // Width: the longest command, at least 8, made even, plus 2.
      {"short commands are 8 wide", {L"ls", L"pwd"}, {35, 10, 10, 4}},
      {"an odd length is rounded up", {L"123456789"}, {34, 11, 12, 3}},
      {"an even length stays", {L"1234567890"}, {34, 11, 12, 3}},
      {"at most the screen width less 6", {wide}, {3, 11, 74, 3}},
      {"at most the screen height less 6", many, {35, 2, 10, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History().Clear();
    for (const auto& command : c.commands) History().AddCommand(Westring(command.c_str()));
    Begin();
    Key(KC_ESC);
    Westring command;
    bool separate = false;
    // Only the first screen matters here, so the result of the run is not checked.
    RunCommandHistoryDialog(command, separate);
    ASSERT_FALSE(screens_.empty());
    const std::vector<Cell>& screen = screens_.front();
    const Frame frame = FrameOn(screen);
    EXPECT_EQ(frame, c.frame);
    // In the narrowest frame the title loses its closing blank.
    EXPECT_NE(Text(screen, frame.top).find(L" History"), std::wstring::npos);
    // The corner cell's attribute shows that the frame is drawn in the menu colour.
    EXPECT_EQ(CellOf(screen, frame.left, frame.top).attr, Colour(kColourMenu));
    // The newest command is selected: the last row of the list.
    const Cell& selected = CellOf(screen, frame.left + 1, frame.top + frame.height - 2);
    EXPECT_EQ(selected.attr, Colour(kColourMenuHighlight));
    // Only the first three characters are compared, because the 200-character command is cut to
    // the frame.
    EXPECT_EQ(Text(screen, frame.top + frame.height - 2).substr(size_t(frame.left + 1), 3),
              c.commands.back().substr(0, 3));
  }
}

// Paths are recorded oldest first, so "/usr/share" is the newest and is selected when the dialog
// opens.
TEST_F(HistoryDialogs, DirectoryHistory) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::wstring path;
  } const cases[] = {
      {"Enter returns the newest", {KC_ENTER}, L"/usr/share"},
      {"or the one selected", {KC_UP, KC_ENTER}, L"/tmp"},
      {"Esc returns nothing", {KC_UP, KC_ESC}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectoryHistory().Clear();
    for (const wchar_t* p : {L"/home", L"/tmp", L"/usr/share"}) DirectoryHistory().Record(Westring(p));
    Begin();
    Keys(c.keys);
    EXPECT_EQ(Wide(RunDirectoryHistoryDialog()), c.path);
    EXPECT_TRUE(Seen(L" Directory History "));
    EXPECT_FALSE(ranDry_);
  }
}

// Width examples: two short paths still get 21 + 2 = 23 and left 28; a 30-character path gives 32
// and left 24; a 101-character path is cut to 74 + 2 = 76 and left 2. The 40 paths give 22 rows,
// top 1.
TEST_F(HistoryDialogs, DirectoryHistorySize) {
  const std::wstring longPath = L"/" + std::wstring(100, L'p');
  std::vector<std::wstring> many;
  many.reserve(40);
  for (int i = 0; i < 40; ++i) many.push_back(L"/d" + std::to_wstring(i));
  struct Case {
    const char* name;
    std::vector<std::wstring> paths;
    Frame frame;
  } const cases[] = {
      {"at least 21 wide", {L"/a", L"/b"}, {28, 10, 23, 4}},
      {"as wide as the longest path", {L"/a/" + std::wstring(27, L'x')}, {24, 11, 32, 3}},
      {"at most the screen width less 6, plus 2", {longPath}, {2, 11, 76, 3}},
      {"at most the screen height less 5, plus 2", many, {28, 1, 23, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectoryHistory().Clear();
    for (const auto& p : c.paths) DirectoryHistory().Record(Westring(p.c_str()));
    Begin();
    Key(KC_ESC);
    RunDirectoryHistoryDialog();
    ASSERT_FALSE(screens_.empty());
    EXPECT_EQ(FrameOn(screens_.front()), c.frame);
  }
}

// An empty directory history returns an empty path without drawing a screen.
TEST_F(HistoryDialogs, AnEmptyDirectoryHistoryShowsNothing) {
  Begin();
  Key(KC_ENTER);
  EXPECT_TRUE(RunDirectoryHistoryDialog().IsEmpty());
  EXPECT_TRUE(screens_.empty());
}

// List 3 holds three entries, with "*.txt" the newest. Alt+Down or a click at column 11 opens it;
// that column is just right of the 10-wide field at column 1. List 5 is empty and kNoHistory has
// no list, so those cases queue no keys.
TEST_F(HistoryDialogs, AFieldPicksFromItsHistory) {
  InstallFieldHistories();
  struct Case {
    const char* name;
    int kind;
    bool click;
    std::vector<KeyCode> keys;
    std::wstring text;
    bool listShown;
  } const cases[] = {
      {"Alt+Down shows the list on the newest", 3, false, {KC_ENTER}, L"*.txt", true},
      {"an older entry", 3, false, {KC_UP, KC_ENTER}, L"*.cpp", true},
      {"Esc keeps the text", 3, false, {KC_UP, KC_ESC}, L"typed", true},
      {"a click right of the field", 3, true, {KC_HOME, KC_ENTER}, L"*.h", true},
      {"a list with nothing in it", 5, false, {}, L"typed", false},
      {"a field without a history", StringField::kNoHistory, false, {}, L"typed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History().Clear();
    for (const wchar_t* e : {L"*.h", L"*.cpp", L"*.txt"}) History().AddFieldEntry(Westring(e), 3);
    Westring variable(L"typed");
    Dialog dialog(-1, -1, 40, 6, 0x70);
    // The field's kind picks which history list it opens and records into.
    StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &variable, 10, 100, c.kind);
    if (c.click) {
      Click(dialog, 11, 1);
    } else {
      Key(kAltDown);
    }
    Keys(c.keys);
    Begin();
    // The field's own dialog polls: it returns once the queue is empty.
    SetIdleHook([this] { screens_.push_back(Snapshot()); });
    dialog.Run(0);
    EXPECT_EQ(Wide(field->Text()), c.text);
    // "*.cpp" appears only in the list, never in the field, so seeing it tells whether the list
    // was drawn.
    EXPECT_EQ(Seen(L"*.cpp"), c.listShown);
  }
}

// CommitAll records each field's text into the list of its kind. "b" replaces "B" because entries
// are compared ignoring case, and an empty text or kNoHistory adds nothing.
TEST_F(HistoryDialogs, ACommittedFieldAddsItsEntry) {
  InstallFieldHistories();
  struct Case {
    const char* name;
    int kind;
    const wchar_t* text;
    std::vector<std::wstring> list;
  } const cases[] = {
      {"a new entry goes last", 2, L"new", {L"a", L"B", L"new"}},
      {"an entry equal ignoring case moves last", 2, L"b", {L"a", L"b"}},
      {"an empty text is not kept", 2, L"", {L"a", L"B"}},
      {"a field without a history keeps nothing", StringField::kNoHistory, L"new", {L"a", L"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History().Clear();
    History().AddFieldEntry(Westring(L"a"), 2);
    History().AddFieldEntry(Westring(L"B"), 2);
    Westring variable(c.text);
    Dialog dialog(-1, -1, 40, 6, 0x70);
    dialog.Add<StringField>(1, 1, kNewGroup, &variable, 10, 100, c.kind);
    // No keys and no Run: committing is enough to record the entry.
    dialog.CommitAll();
    std::vector<std::wstring> list;
    list.reserve(size_t(History().Field(2)->Count()));
    for (int i = 0; i < History().Field(2)->Count(); ++i) list.push_back(Wide(*History().Field(2)->At(i)));
    EXPECT_EQ(list, c.list);
  }
}

}  // namespace
