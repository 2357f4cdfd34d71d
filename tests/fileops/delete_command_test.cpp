// The Delete command on a panel: which confirmations the Confirmations bits
// leave, the typed word for a tree, tags of entries that were not deleted,
// and Shift+F8's prompt.

#include "fileops/delete_command.h"

#include <gtest/gtest.h>

#include "fileops/delete_dialog.h"
#include "settings/environment.h"
#include "tests/fileops/panel_command_test_support.h"

namespace {

// Delete runs DeleteFiles on the left panel inside Drive; the tests queue keys with Key and Type
// beforehand, and those keys answer the dialogs the command opens, in order.
class DeleteCommandTest : public PanelCommandTest {
 protected:
  PanelCommandResult Delete() {
    return Drive([&] { return DeleteFiles(left_); });
  }
};

// Width and height are worked out from the texts and the optional rows: two short texts give 22 by
// 6, the read-only row adds two rows and widens to 46, the no-undelete row adds one row, and both
// rows together give 9. The 51-character second text makes the dialog 56 wide, an even number.
TEST_F(DeleteCommandTest, TheConfirmationGrowsWithItsRows) {
  struct Case {
    const char* name;
    const wchar_t* first;
    const wchar_t* second;
    bool readOnly, noUndelete;
    int width, height;
  } const cases[] = {
      {"short texts: the least width", L"Delete?", L"x", false, false, 22, 6},
      {"the read-only row needs 42 columns", L"Delete?", L"x", true, false, 46, 8},
      {"a long name, rounded up to even", L"Do you wish to delete",
       L"a-name-of-exactly-fifty-one-characters-long-is-this", false, true, 56, 7},
      {"every row", L"You have selected 2 files", L"Delete?", true, true, 46, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two flags after the texts switch on the read-only row and the no-undelete row, in that
    // order.
    CDeleteDlg dialog(Westring(c.first), Westring(c.second), c.readOnly, c.noUndelete);
    EXPECT_EQ(dialog.Width(), c.width);
    EXPECT_EQ(dialog.Height(), c.height);
  }
}

// Two tagged files bring two dialogs, one after the other; the files go only when both end with
// Enter on the default button. Esc, any other key, or Right then Enter (the Cancel button) in
// either dialog leaves both files in place.
TEST_F(DeleteCommandTest, TaggedFilesAskTwiceAndOnlyEnterGoesOn) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    bool deleted;
  } const cases[] = {
      {"Enter in both", {KC_ENTER, KC_ENTER}, true},
      {"Esc in the first", {KC_ESC}, false},
      {"Esc in the second", {KC_ENTER, KC_ESC}, false},
      {"another key in the second", {KC_ENTER, KeyCode(L'y')}, false},
      {"Cancel chosen in the second", {KC_ENTER, KC_RIGHT, KC_ENTER}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("left/a.txt", "a");
    Write("left/b.txt", "b");
    Write("left/kept.txt", "kept");
    ReadPanels();
    Tag(left_, {L"a.txt", L"b.txt"});
    // Key codes below 0x10000 are sent with the same value as their character; the others are sent
    // with no character.
    for (KeyCode key : c.keys) Key(key, key < 0x10000 ? wchar_t(key) : 0);
    Delete();
    EXPECT_EQ(!Exists("left/a.txt"), c.deleted);
    EXPECT_EQ(!Exists("left/b.txt"), c.deleted);
    EXPECT_TRUE(Exists("left/kept.txt"));
    // Tags are cleared only when the deletion happened, so any refusal leaves both entries tagged.
    EXPECT_EQ(left_.taggedCount, c.deleted ? 0 : 2);
  }
}

// With the file, tagged and tree bits all set, a tagged file and a non-empty tree are both deleted
// with no question of either kind; the untagged kept.txt shows that nothing else is touched.
TEST_F(DeleteCommandTest, BitsZeroOneAndTwoRemoveEveryQuestion) {
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged | kConfirmDeleteTree;
  Write("left/a.txt", "a");
  Write("left/tree/sub/b.txt", "b");
  Write("left/kept.txt", "kept");
  ReadPanels();
  Tag(left_, {L"a.txt", L"tree"});
  Delete();  // no key queued: a dialog would wait
  EXPECT_FALSE(Exists("left/a.txt"));
  EXPECT_FALSE(Exists("left/tree"));
  EXPECT_TRUE(Exists("left/kept.txt"));
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(treeQuestions_.empty());
}

// The tree question is given its real dialog here, so the typed word reaches it: any case of "yes"
// deletes the tree, while a shorter or empty word keeps it.
TEST_F(DeleteCommandTest, ATreeWantsTheTypedWord) {
  g_fileOpsPrompts.confirmTree = ShowTreeDeletionDialog;
  struct Case {
    const wchar_t* typed;
    bool deleted;
  } const cases[] = {
      {L"yes", true},
      {L"YES", true},
      {L"YE", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.typed));
    Write("left/tree/file.txt", "inside");
    ReadPanels();
    PutCursorOn(left_, L"tree");
    Key(KC_ENTER);  // "Do you wish to delete"
    Type(c.typed);
    Key(KC_ENTER);  // "Delete tree?"
    Delete();
    EXPECT_EQ(!Exists("left/tree"), c.deleted);
  }
}

// A directory that is empty, or holds only an empty descript.ion, is not a tree: the two Enters
// answer only the two questions about the tagged entries, and no tree question is asked.
TEST_F(DeleteCommandTest, AnEmptyDirectoryNeedsNoTreeQuestion) {
  MakeDir("left/empty");
  Write("left/only-description/descript.ion", "");
  ReadPanels();
  Tag(left_, {L"empty", L"only-description"});
  Key(KC_ENTER);
  Key(KC_ENTER);
  Delete();
  EXPECT_FALSE(Exists("left/empty"));
  EXPECT_FALSE(Exists("left/only-description"));
  EXPECT_TRUE(treeQuestions_.empty());
}

TEST_F(DeleteCommandTest, EntriesThatWereNotDeletedStayTagged) {
  // In a sticky directory only the owner of a file may delete it.
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged | kConfirmDeleteTree;
  chmod(root_.c_str(), 0755);
  MakeDir("left", 01777);
  Write("left/mine.txt", "mine");
  GiveToNobody("left/mine.txt");
  Write("left/roots.txt", "root's");
  Write("left/theirs.txt", "theirs");
  GiveToNobody("left/theirs.txt");
  ReadPanels();
  Tag(left_, {L"mine.txt", L"roots.txt", L"theirs.txt"});
  Answer({kAnswerSkip});  // roots.txt cannot go
  // The lambda runs in a child that has dropped to nobody, and the value it returns comes back as
  // its exit status; bit 1 is set when only roots.txt stays tagged, and bit 2 when exactly one
  // question was asked and the queued Skip was used up.
  const int status = RunAsNobody([this] {
    g_console = nullptr;  // the console's thread stayed with the parent
    DeleteFiles(left_);
    int bits = 0;
    if (TaggedNames(left_) == std::vector<std::wstring>{L"roots.txt"}) bits |= 1;
    if (asked_.size() == 1 && answersToGive_.empty()) bits |= 2;
    return bits;
  });
  EXPECT_EQ(status, 3) << "1: only roots.txt stays tagged, 2: one question";
  EXPECT_FALSE(Exists("left/mine.txt"));
  EXPECT_TRUE(Exists("left/roots.txt"));
  EXPECT_FALSE(Exists("left/theirs.txt"));
}

TEST_F(DeleteCommandTest, TheReadOnlyChoiceOfTheDialogBecomesThePolicy) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  ReadPanels();
  Tag(left_, {L"a.txt", L"b.txt"});
  Key(KC_SHIFT_TAB);  // from OK back to the read-only row
  Key(KC_RIGHT);      // All
  // The first Enter closes the dialog that holds the read-only row, and the second answers the
  // second question that tagged files bring.
  Key(KC_ENTER);
  Key(KC_ENTER);
  // The policy is read by the engine; the command only sets it.
  Delete();
  EXPECT_EQ(g_deleteCommand.readOnlyPolicy, kReadOnlyAll);
}

TEST_F(DeleteCommandTest, NoUndeleteIsOfferedOnTheTrashDirectorysSide) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  // The panel's path starts "/tm": a trash directory under /tmp is on its side.
  ProcessEnvironment().Set(Estring("DELDIR"), Estring("/tmp/trash"));
  Key(KC_SHIFT_TAB);  // from OK back to the check box
  Key(L' ', L' ');
  Key(KC_ENTER);
  Delete();
  // The variable is removed again so that later tests do not see a trash directory.
  ProcessEnvironment().Remove(Estring("DELDIR"));
  EXPECT_TRUE(g_noUndelete);
  EXPECT_FALSE(Exists("left/a.txt"));
}

TEST_F(DeleteCommandTest, ShiftF8DeletesTheNamedEntryWithoutFurtherConfirmation) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  {
    SCOPED_TRACE("the current entry's name");
    Key(KC_ENTER);
    // The prompt starts out holding the current entry's name, so Enter alone deletes a.txt, and
    // b.txt is left untouched.
    EXPECT_TRUE(Drive([&] { return DeleteNamedEntry(left_); }).ran);
    EXPECT_FALSE(Exists("left/a.txt"));
    EXPECT_TRUE(Exists("left/b.txt"));
  }
  {
    SCOPED_TRACE("a typed name that does not exist");
    Type(L"missing.txt");
    Key(KC_ENTER);
    Answer({kAnswerOk});
    // A typed name that does not exist brings a "File not found" message, answered with OK, and
    // the command reports that it did not run.
    EXPECT_FALSE(Drive([&] { return DeleteNamedEntry(left_); }).ran);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"File not found"});
  }
}

}  // namespace
