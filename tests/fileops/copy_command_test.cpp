// Copy and Move/Rename on panels: the destination dialog driven by keys,
// the checks of the destination, tags and the cursor's target.

#include "fileops/copy_command.h"

#include <gtest/gtest.h>

#include "fileops/copy_dialog.h"
#include "tests/fileops/panel_command_test_support.h"
#include "ui/string_field.h"

namespace {

// Copy runs CopyMoveFiles from the left panel to the right one, using the keys queued before it.
// flags selects move and in-place behaviour.
class CopyCommandTest : public PanelCommandTest {
 protected:
  PanelCommandResult Copy(int flags = 0) {
    return Drive([&] { return CopyMoveFiles(left_, right_, flags); });
  }
};

// One file needs 7 rows. A link adds the dereference row (8), and a directory or several entries
// add the overwrite rows as well (10). A move never shows dereference, so a linked entry is as
// tall as a file and a directory or several entries take 9. One entry is quoted by name in the
// prompt, while several are counted ("Copy 3 files to", "Move 2 files to").
TEST_F(CopyCommandTest, DialogRowsFollowWhatIsCopied) {
  struct Case {
    const char* name;
    bool move;
    int count;
    bool directory, link;
    int height;
    bool overwrite, dereference;
    const wchar_t* prompt;
  } const cases[] = {
      {"one file", false, 1, false, false, 7, false, false, L"Copy \"entry\" to"},
      {"one link", false, 1, false, true, 8, false, true, L"Copy \"entry\" to"},
      {"one directory", false, 1, true, false, 10, true, true, L"Copy \"entry\" to"},
      {"several", false, 3, false, false, 10, true, true, L"Copy 3 files to"},
      {"move of one file", true, 1, false, false, 7, false, false, L"Move/Rename \"entry\" to"},
      {"move of a link", true, 1, false, true, 7, false, false, L"Move/Rename \"entry\" to"},
      {"move of a directory", true, 1, true, false, 9, true, false, L"Move/Rename \"entry\" to"},
      {"move of several", true, 2, false, false, 9, true, false, L"Move 2 files to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyDialogSetup setup;
    setup.move = c.move;
    setup.count = c.count;
    setup.name = Westring(L"entry");
    setup.directory = c.directory;
    setup.link = c.link;
    CCopyDlg dialog(setup);
    EXPECT_EQ(dialog.Height(), c.height);
    EXPECT_EQ(dialog.Width(), 76);
    EXPECT_EQ(dialog.ShowsOverwrite(), c.overwrite);
    EXPECT_EQ(dialog.ShowsDereference(), c.dereference);
    EXPECT_EQ(std::wstring(CopyPrompt(c.move, c.count, setup.name).c_str()), c.prompt);
  }
}

// A bare name is joined to the directory, with no doubled slash under "/". A path is reduced to
// its last component. "docs/" has an empty last component, so it gives "". An empty text gives the
// directory followed by a slash.
TEST_F(CopyCommandTest, TheSwitchMakesANameAPathAndAPathAName) {
  struct Case {
    const wchar_t* text;
    const wchar_t* directory;
    const wchar_t* result;
  } const cases[] = {
      {L"report.txt", L"/home/me/docs", L"/home/me/docs/report.txt"},
      {L"/home/me/docs/report.txt", L"/elsewhere", L"report.txt"},
      {L"report.txt", L"/", L"/report.txt"},
      {L"/home/me/docs", L"/other", L"docs"},
      {L"docs/", L"/other", L""},
      {L"", L"/other", L"/other/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(std::wstring(SwitchDestinationForm(Westring(c.text), Westring(c.directory)).c_str()), c.result);
  }
}

// Only tagged entries are copied, and the sources stay. Each copied entry loses its tag and
// taggedCount drops to 0. No question is asked because nothing existed on the right.
TEST_F(CopyCommandTest, TaggedFilesGoToTheOtherPanelAndLoseTheirTags) {
  Write("left/a.txt", "alpha");
  Write("left/b.txt", "beta");
  Write("left/c.txt", "gamma");
  ReadPanels();
  Tag(left_, {L"a.txt", L"c.txt"});
  Key(KC_ENTER);
  const PanelCommandResult result = Copy();
  EXPECT_TRUE(result.ran);
  EXPECT_EQ(Read("right/a.txt"), "alpha");
  EXPECT_EQ(Read("right/c.txt"), "gamma");
  EXPECT_FALSE(Exists("right/b.txt"));
  EXPECT_EQ(Read("left/a.txt"), "alpha");
  EXPECT_TRUE(TaggedNames(left_).empty());
  EXPECT_EQ(left_.taggedCount, 0);
  EXPECT_TRUE(asked_.empty());
}

// The move flag carries a whole directory across and removes it from the left, along with the
// tagged file.
TEST_F(CopyCommandTest, MoveTakesTheTaggedEntriesAway) {
  Write("left/a.txt", "alpha");
  Write("left/tree/inner.txt", "inner");
  Write("left/stays.txt", "stays");
  ReadPanels();
  Tag(left_, {L"a.txt", L"tree"});
  Key(KC_ENTER);
  Copy(kCopyMoveMove);
  EXPECT_EQ(Read("right/a.txt"), "alpha");
  EXPECT_EQ(Read("right/tree/inner.txt"), "inner");
  EXPECT_FALSE(Exists("left/a.txt"));
  EXPECT_FALSE(Exists("left/tree"));
  EXPECT_TRUE(Exists("left/stays.txt"));
}

TEST_F(CopyCommandTest, RenameInPlaceTakesTheTypedNameAndReportsIt) {
  Write("left/old.txt", "data");
  Write("left/other.txt", "other");
  ReadPanels();
  // Shift+F6 works on the current entry even with others tagged.
  Tag(left_, {L"other.txt"});
  PutCursorOn(left_, L"old.txt");
  Type(L"new.txt");
  Key(KC_ENTER);
  // kCopyMoveCurrentInPlace makes the field start with the bare name, so the typed "new.txt" stays
  // in the left directory. cursorPath reports it.
  const PanelCommandResult result = Copy(kCopyMoveMove | kCopyMoveCurrentInPlace);
  EXPECT_EQ(Read("left/new.txt"), "data");
  EXPECT_FALSE(Exists("left/old.txt"));
  EXPECT_TRUE(Exists("left/other.txt"));
  EXPECT_FALSE(Exists("right/other.txt"));
  EXPECT_EQ(std::wstring(result.cursorPath.c_str()), std::wstring(W("left/new.txt").c_str()));
  EXPECT_EQ(TaggedNames(left_), std::vector<std::wstring>{L"other.txt"});
}

TEST_F(CopyCommandTest, ACopyInPlaceStartsWithTheBareNameAndF5MakesItAPathInTheOtherPanel) {
  Write("left/a.txt", "alpha");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  {
    // Typed over the bare name: a copy beside the original.
    Type(L"a copy.txt");
    Key(KC_ENTER);
    Copy(kCopyMoveCurrentInPlace);
    EXPECT_EQ(Read("left/a copy.txt"), "alpha");
    EXPECT_FALSE(Exists("right/a.txt"));
  }
  {
    // F5 in the dialog puts the other panel's directory in front.
    Key(KC_F5);
    Key(KC_ENTER);
    Copy(kCopyMoveCurrentInPlace);
    EXPECT_EQ(Read("right/a.txt"), "alpha");
  }
}

// The dialog is built directly: the field starts as "/data/x" and the other panel's directory is
// "/other". F5 reduces the field to the bare name, F6 makes it a path under "/other", and Alt+D
// reduces it again. Ask reads the queued keys and returns true on Enter.
TEST_F(CopyCommandTest, F5F6AndAltDInTheDialogSwitchTheFieldBackAndForth) {
  constexpr KeyCode kAltD = 0x10020;
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    const wchar_t* destination;
  } const cases[] = {
      {"F5: the bare name", {KC_F5}, L"x"},
      {"F5, F6: back to a path in the other panel", {KC_F5, KC_F6}, L"/other/x"},
      {"F5, F6, Alt+D: the name again", {KC_F5, KC_F6, kAltD}, L"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyDialogSetup setup;
    setup.name = Westring(L"x");
    setup.destination = Westring(L"/data/x");
    setup.destinationDirectory = Westring(L"/other");
    CCopyDlg dialog(setup);
    for (KeyCode key : c.keys) Key(key);
    Key(KC_ENTER);
    ASSERT_TRUE(dialog.Ask());
    EXPECT_EQ(std::wstring(dialog.Destination().c_str()), c.destination);
  }
}

// A mask's '*' keeps the source name up to its first dot and puts the mask's extension in place of
// the rest, so "archive.tar.gz" with "*.old" becomes "archive.old". For one entry, a bare mask
// means the entry's own directory.
TEST_F(CopyCommandTest, AMaskRenamesTheCopies) {
  Write("left/report.txt", "r");
  Write("left/archive.tar.gz", "a");
  ReadPanels();
  {
    SCOPED_TRACE("one entry: beside itself");
    PutCursorOn(left_, L"report.txt");
    Type(L"*.bak");
    Key(KC_ENTER);
    Copy();
    EXPECT_EQ(Read("left/report.bak"), "r");
  }
  {
    SCOPED_TRACE("several entries: into the mask's directory");
    // The panels are reread so report.bak appears and tags start fresh before the two originals
    // are tagged.
    ReadPanels();
    Tag(left_, {L"report.txt", L"archive.tar.gz"});
    Type((std::wstring(W("right").c_str()) + L"/*.old").c_str());
    Key(KC_ENTER);
    Copy();
    EXPECT_EQ(Read("right/report.old"), "r");
    EXPECT_EQ(Read("right/archive.old"), "a");
    EXPECT_TRUE(asked_.empty());
  }
}

// For several entries, the destination must be an existing directory. A trailing slash changes the
// message to "Directory does not exist". In every case nothing is created, ran is false and both
// tags remain.
TEST_F(CopyCommandTest, SeveralEntriesNeedAnExistingDirectory) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  Write("left/file", "not a directory");
  struct Case {
    const char* name;
    std::string destination;
    const wchar_t* message;
  } const cases[] = {
      {"missing, no slash", P("missing"), L"Destination must be a valid directory"},
      {"missing, with a slash", P("missing") + "/", L"Directory does not exist"},
      {"a file", P("left/file"), L"Destination must be a valid directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    ReadPanels();
    Tag(left_, {L"a.txt", L"b.txt"});
    Type(std::wstring(c.destination.begin(), c.destination.end()).c_str());
    Key(KC_ENTER);
    Answer({kAnswerOk});
    const PanelCommandResult result = Copy();
    EXPECT_FALSE(result.ran);
    ASSERT_EQ(Messages(), std::vector<std::wstring>{c.message});
    EXPECT_FALSE(Exists("missing"));
    EXPECT_EQ(Read("left/file"), "not a directory");
    EXPECT_EQ(left_.taggedCount, 2);
  }
}

TEST_F(CopyCommandTest, ADestinationAboveTheRootIsAnInvalidPath) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  // This many ".." components climb above "/", so the path is rejected with "Invalid path" before
  // anything is copied.
  Type(L"../../../../../../../../../../../../x");
  Key(KC_ENTER);
  Answer({kAnswerOk});
  EXPECT_FALSE(Copy().ran);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Invalid path"});
}

TEST_F(CopyCommandTest, EscAndTheParentEntryDoNothing) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  // Esc closes the dialog, so ran is false and nothing reaches the right panel.
  Key(KC_ESC);
  EXPECT_FALSE(Copy().ran);
  EXPECT_FALSE(Exists("right/a.txt"));

  PutCursorOn(left_, L"..");
  // Focusing ".." returns before any dialog, so no key is read.
  EXPECT_FALSE(Copy().ran);  // no dialog: nothing was queued
}

TEST_F(CopyCommandTest, AnEntryThatFailedStaysTagged) {
  Write("left/small.txt", "abc");
  Write("left/data.txt", "some data");
  ReadPanels();
  Tag(left_, {L"small.txt", L"data.txt"});
  // Files longer than 4 bytes cannot be written.
  g_fileOpsFaults.failWriteAfter = 4;
  Key(KC_ENTER);
  // small.txt is 3 bytes and fits under the 4-byte limit, but data.txt does not. After Skip, only
  // the failed entry stays tagged.
  Answer({kAnswerSkip});  // "No room for" data.txt
  Copy();
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No room for"});
  EXPECT_EQ(Read("right/small.txt"), "abc");
  EXPECT_FALSE(Exists("right/data.txt"));
  EXPECT_EQ(TaggedNames(left_), std::vector<std::wstring>{L"data.txt"});
}

// Cancel on a.txt's overwrite question stops the command before b.txt. Neither entry is untagged,
// because neither was copied.
TEST_F(CopyCommandTest, CancelStopsTheEntriesAfterIt) {
  Write("left/a.txt", "a");
  Write("left/b.txt", "b");
  Write("right/a.txt", "old a");
  ReadPanels();
  Tag(left_, {L"a.txt", L"b.txt"});
  Key(KC_ENTER);
  Answer({kAnswerCancel});  // "File already exists, Overwrite?"
  Copy();
  EXPECT_EQ(Read("right/a.txt"), "old a");
  EXPECT_FALSE(Exists("right/b.txt"));
  EXPECT_EQ(left_.taggedCount, 2);
}

// Choosing Always in the dialog applies to every entry, so neither existing file causes a
// question.
TEST_F(CopyCommandTest, TheOverwriteChoiceOfTheDialogHoldsForTheCommand) {
  Write("left/a.txt", "new a");
  Write("left/b.txt", "new b");
  Write("right/a.txt", "old a");
  Write("right/b.txt", "old b");
  ReadPanels();
  Tag(left_, {L"a.txt", L"b.txt"});
  Key(KC_TAB);    // to the overwrite row
  Key(KC_RIGHT);  // Always
  Key(KC_ENTER);
  Copy();
  EXPECT_EQ(Read("right/a.txt"), "new a");
  EXPECT_EQ(Read("right/b.txt"), "new b");
  EXPECT_TRUE(asked_.empty());
}

TEST_F(CopyCommandTest, ALinkIsCopiedAsALinkUnlessDereferenced) {
  Write("target.txt", "pointed at");
  Link(P("target.txt"), "left/link");
  ReadPanels();
  PutCursorOn(left_, L"link");
  Key(KC_ENTER);
  Copy();
  EXPECT_TRUE(S_ISLNK(Stat("right/link").st_mode));
  // The copied link is removed so the second copy does not meet an existing destination.
  unlink(P("right/link").c_str());

  // Tab reaches the dereference box and Space checks it, so the second copy is a regular file
  // holding the target's data.
  Key(KC_TAB);  // to the check box
  Key(L' ', L' ');
  Key(KC_ENTER);
  Copy();
  EXPECT_TRUE(S_ISREG(Stat("right/link").st_mode));
  EXPECT_EQ(Read("right/link"), "pointed at");
}

TEST_F(CopyCommandTest, AGivenDestinationShowsNoDialog) {
  Write("left/a.txt", "a");
  ReadPanels();
  PutCursorOn(left_, L"a.txt");
  const Westring destination = W("right/renamed.txt");
  // A destination passed in skips the dialog, so no keys are queued. cursorPath is that
  // destination.
  const PanelCommandResult result = Drive([&] { return CopyMoveFiles(left_, right_, 0, &destination); });
  EXPECT_EQ(Read("right/renamed.txt"), "a");
  EXPECT_EQ(std::wstring(result.cursorPath.c_str()), std::wstring(destination.c_str()));
}

}  // namespace
