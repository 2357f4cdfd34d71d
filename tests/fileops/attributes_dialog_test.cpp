// File Attributes: the permission grid driven by its keys, three-state
// boxes for tagged entries, owner and group.

#include "fileops/attributes_dialog.h"

#include <gtest/gtest.h>

#include "tests/fileops/panel_command_test_support.h"

namespace {

// Fixture for File Attributes. Keys are queued first with Key, Keys or Type, and Change then runs
// ChangeAttributes on the left panel, which reads them; so every case queues its keys and Enter
// before calling Change.
class AttributesTest : public PanelCommandTest {
 protected:
  PanelCommandResult Change() {
    return Drive([&] { return ChangeAttributes(left_); });
  }
  // The mask keeps the nine permission bits plus set-user-ID, set-group-ID and sticky, and drops
  // the file-type bits, so a regular file with st_mode 0100644 compares as 0644.
  mode_t Mode(const std::string& relative) const { return Stat(relative).st_mode & 07777; }
  // Each code below 0x10000 is also sent as its own character, so '5' arrives as key '5' with text
  // L'5'. Codes at or above 0x10000 go with character 0.
  void Keys(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) Key(key, key < 0x10000 ? wchar_t(key) : 0);
  }
};

// Rows 0, 1 and 2 are the User, Group and Other rows, so the bit shifts down by three per row.
// Columns 0 to 2 give read, write and execute. Column 3 holds the row's special bit: 04000 for
// User, 02000 for Group, 01000 for Other.
TEST_F(AttributesTest, TheModeBitsOfTheGrid) {
  struct Case {
    int row, column;
    mode_t bit;
  } const cases[] = {
      {0, 0, 0400}, {0, 1, 0200},  {0, 2, 0100}, {0, 3, 04000}, {1, 0, 040},
      {1, 2, 010},  {1, 3, 02000}, {2, 0, 04},   {2, 1, 02},    {2, 3, 01000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(PermissionBit(c.row, c.column), c.bit);
  }
}

// Worked example: a file at 0644 with Tab and '5' moves focus to the Group row and sets it to r-x,
// giving 0654. Space after Right toggles the User row's write box, so 0644 becomes 0444. 'X' on
// the Group row turns group execute on and copies that column value to all three rows, so 0644
// becomes 0755.
TEST_F(AttributesTest, KeysOfOneEntry) {
  struct Case {
    const char* name;
    mode_t start;
    std::vector<KeyCode> keys;
    mode_t result;
  } const cases[] = {
      {"5 on the Group row gives r-x", 0644, {KC_TAB, '5'}, 0654},
      {"digits move on to the next row", 0600, {'7', '5', '5'}, 0755},
      {"0 clears the row", 0777, {'0'}, 0077},
      {"x steps the focused row's box", 0644, {'x'}, 0744},
      {"X gives the column's new value to every row", 0644, {KC_TAB, 'X'}, 0755},
      {"S on the Other row: sticky for everyone's S column", 0755, {KC_TAB, KC_TAB, 'S'}, 07755},
      {"s on the User row: set-user-ID", 0755, {'s'}, 04755},
      {"Space on a box toggles it", 0644, {KC_RIGHT, L' '}, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("left/file", "x", c.start);
    ReadPanels();
    PutCursorOn(left_, L"file");
    Keys(c.keys);
    Key(KC_ENTER);
    EXPECT_TRUE(Change().ran);
    // std::oct makes a failure print the actual mode in octal, matching how the cases are written.
    EXPECT_EQ(Mode("left/file"), c.result) << std::oct << Mode("left/file");
  }
}

// With several entries tagged, each box starts in the unchanged state and cycles on, off,
// unchanged. Each file keeps the bits the user left alone. One 'x' adds owner execute only where
// it is missing (0600 becomes 0700, while 0755 already has it). Two presses remove it (0755
// becomes 0655). A digit on the Other row sets the whole row: '4' on 0755 gives 0754.
TEST_F(AttributesTest, TaggedEntriesKeepWhatIsLeftUnchanged) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    mode_t first, second;  // from 0600 and 0755
  } const cases[] = {
      {"nothing touched", {}, 0600, 0755},       {"x once: on", {'x'}, 0700, 0755},
      {"x twice: off", {'x', 'x'}, 0600, 0655},  {"x three times: unchanged again", {'x', 'x', 'x'}, 0600, 0755},
      {"X: on in every row", {'X'}, 0711, 0755}, {"a digit sets the row", {KC_TAB, KC_TAB, '4'}, 0604, 0754},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("left/first", "1", 0600);
    Write("left/second", "2", 0755);
    // Left untagged so the last check shows the change reaches only tagged entries.
    Write("left/untagged", "3", 0640);
    ReadPanels();
    Tag(left_, {L"first", L"second"});
    Keys(c.keys);
    Key(KC_ENTER);
    Change();
    EXPECT_EQ(Mode("left/first"), c.first) << std::oct << Mode("left/first");
    EXPECT_EQ(Mode("left/second"), c.second) << std::oct << Mode("left/second");
    EXPECT_EQ(Mode("left/untagged"), mode_t(0640));
  }
}

// Three Tabs reach the owner field and four reach the group field. A name that does not resolve
// raises a message whose detail is the typed text, and the owner stays 0.
TEST_F(AttributesTest, OwnerAndGroupAreCheckedByName) {
  Write("left/file", "x", 0644);
  ReadPanels();
  PutCursorOn(left_, L"file");
  struct Case {
    const char* name;
    int tabs;
    const wchar_t* typed;
    const wchar_t* message;
  } const cases[] = {
      {"an unknown user", 3, L"no-such-user-vkl", L"Invalid user"},
      {"an unknown group", 4, L"no-such-group-vkl", L"Invalid group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    for (int i = 0; i < c.tabs; ++i) Key(KC_TAB);
    Type(c.typed);
    Key(KC_ENTER);
    Key(KC_ESC);  // the dialog stays after the message
    // OK acknowledges the "Invalid user" or "Invalid group" message. The Esc queued before it then
    // closes the dialog that is still open.
    Answer({kAnswerOk});
    Change();
    ASSERT_EQ(Messages(), std::vector<std::wstring>{c.message});
    EXPECT_EQ(asked_[0].detail, c.typed);
    EXPECT_EQ(Stat("left/file").st_uid, 0u);
  }
  {
    SCOPED_TRACE("a known user");
    for (int i = 0; i < 3; ++i) Key(KC_TAB);
    Type(L"nobody");
    Key(KC_ENTER);
    Change();
    EXPECT_EQ(Stat("left/file").st_uid, 65534u);
    EXPECT_EQ(Stat("left/file").st_gid, 0u);
    EXPECT_EQ(Mode("left/file"), mode_t(0644));
  }
}

// Entries are handled in tag order a, b, c. b is a dangling link, so only b fails, and Skip lets c
// be changed after it.
TEST_F(AttributesTest, AFailureAsksAndCancelKeepsTheDialog) {
  Write("left/a", "a", 0600);
  Link(P("left/missing"), "left/b");
  Write("left/c", "c", 0600);
  ReadPanels();
  Tag(left_, {L"a", L"b", L"c"});
  Key('x', L'x');
  Key(KC_ENTER);
  Answer({kAnswerSkip});  // b points nowhere
  Change();
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(Mode("left/a"), mode_t(0700));
  EXPECT_EQ(Mode("left/c"), mode_t(0700));

  // The second pass relies on all three entries still being tagged: a changes again.
  asked_.clear();
  Key('x', L'x');
  Key('x', L'x');  // off
  Key(KC_ENTER);
  // Cancel on b's failure returns to the dialog, and this Esc then closes it. a was done before b,
  // so a changes, while c keeps 0700 from the first pass.
  Key(KC_ESC);
  Answer({kAnswerCancel});
  Change();
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(Mode("left/a"), mode_t(0600));
  EXPECT_EQ(Mode("left/c"), mode_t(0700)) << "the entries after a cancel stay as they were";
}

}  // namespace
