// Deleting files and trees: modes, the tree question in both forms, the
// Confirmations bits, the read-only policy.

#include <gtest/gtest.h>

#include "fileops_test_support.h"

namespace {

// MakeTree builds three nested levels with a file at each, so the directory is a non-empty tree
// and the tree question applies to it.
class DeleteTest : public FileOpsTest {
 protected:
  void MakeTree(const std::string& relative) {
    Write(relative + "/a.txt", "a");
    Write(relative + "/sub/b.txt", "b");
    Write(relative + "/sub/deeper/c.txt", "c");
  }
};

// Only kDeleteOneOfMany leaves the "Deleting the file" window on screen after the call. Every mode
// deletes the file and returns 1.
TEST_F(DeleteTest, TheWindowFollowsTheMode) {
  const struct {
    int mode;
    bool windowAfter;
  } cases[] = {
      {kDeleteSingle, false},
      {kDeleteOneOfMany, true},
      {kDeleteQuiet, false},
      {kDeletePartialCopy, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Write("f.txt", "x");
    EXPECT_EQ(DeleteFile(W("f.txt"), c.mode), 1);
    EXPECT_FALSE(Exists("f.txt"));
    EXPECT_EQ(ScreenContains(L"Deleting the file"), c.windowAfter);
    // kDeleteFinish with an empty name ends the run: it returns 0 and closes the window.
    EXPECT_EQ(DeleteFile(Westring(), kDeleteFinish), 0);
    EXPECT_FALSE(ScreenContains(L"Deleting the file"));
  }
  EXPECT_TRUE(asked_.empty());
}

// A missing file goes unreported in quiet mode, and so does a missing descript.ion when it is
// deleted as one of many. In single mode it brings "File not found", answered with OK, which gives
// 0. As one of many, answering Cancel returns -1, which stops the run.
TEST_F(DeleteTest, AMissingFileIsReportedUnlessQuiet) {
  EXPECT_EQ(DeleteFile(W("missing"), kDeleteQuiet), 0);
  EXPECT_EQ(DeleteFile(W("descript.ion"), kDeleteOneOfMany), 0);
  EXPECT_TRUE(asked_.empty());
  Answer({kAnswerOk});
  EXPECT_EQ(DeleteFile(W("missing"), kDeleteSingle), 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"File not found");
  Answer({kAnswerCancel});
  EXPECT_EQ(DeleteFile(W("missing"), kDeleteOneOfMany), -1);
}

TEST_F(DeleteTest, TheTypedWordMustBeYes) {
  ResetFileOpsPrompts();  // the real dialog, driven by keys
  const struct {
    const wchar_t* typed;
    KeyCode end;
    int result;
  } cases[] = {
      {L"yes", KC_ENTER, 1}, {L"YES", KC_ENTER, 1},   {L"yEs", KC_ENTER, 1},
      {L"YE", KC_ENTER, -1}, {L"yess", KC_ENTER, -1},  // the field holds four characters: "yess" is not "yes"
      {L"", KC_ENTER, -1},   {L"yes", KC_ESC, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
    MakeTree("tree");
    Type(c.typed);
    // Enter is sent with character 13 and Esc with 27, so the dialog sees the control character as
    // well as the key code.
    Key(c.end, c.end == KC_ESC ? 27 : 13);
    EXPECT_EQ(DeleteDirectory(W("tree")), c.result);
    EXPECT_EQ(Exists("tree"), c.result != 1);
    // treeDepth returns to 0 after every call, whether the tree was deleted or kept.
    EXPECT_EQ(g_deleteCommand.treeDepth, 0);
  }
}

// kConfirmTypedYes switches the tree question to its button form. Esc returns -1 and keeps the
// tree, and Enter on OK deletes it without setting deleteAllTrees. The key 'a' picks All, which
// sets deleteAllTrees, so the third tree is deleted with no key queued.
TEST_F(DeleteTest, TheButtonFormAndAllTrees) {
  ResetFileOpsPrompts();
  g_settings.confirmations = kConfirmTypedYes;
  MakeTree("one");
  Key(KC_ESC, 27);
  EXPECT_EQ(DeleteDirectory(W("one")), -1);
  EXPECT_TRUE(Exists("one/sub/deeper/c.txt"));

  Key(KC_ENTER, 13);  // OK has the focus
  EXPECT_EQ(DeleteDirectory(W("one")), 1);
  EXPECT_FALSE(Exists("one"));
  EXPECT_FALSE(g_deleteCommand.deleteAllTrees);

  MakeTree("two");
  MakeTree("three");
  Key(KeyCode(L'a'), L'a');
  EXPECT_EQ(DeleteDirectory(W("two")), 1);
  EXPECT_TRUE(g_deleteCommand.deleteAllTrees);
  EXPECT_EQ(DeleteDirectory(W("three")), 1) << "no question after All";
  EXPECT_FALSE(Exists("three"));
}

// Just one question is recorded, even though sub and sub/deeper are also directories with
// contents.
TEST_F(DeleteTest, OnlyTheOutermostTreeIsAskedAbout) {
  MakeTree("tree");
  treeAnswers_.push_back('y');
  EXPECT_EQ(DeleteDirectory(W("tree")), 1);
  EXPECT_EQ(treeQuestions_, std::vector<bool>{true});
  EXPECT_FALSE(Exists("tree"));
}

TEST_F(DeleteTest, ConfirmationBitsRemoveEveryQuestion) {
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged | kConfirmDeleteTree;
  MakeTree("tree");
  Write("file.txt", "f");
  EXPECT_EQ(DeleteDirectory(W("tree")), 1);
  EXPECT_EQ(DeleteFile(W("file.txt"), kDeleteOneOfMany), 1);
  EXPECT_FALSE(Exists("tree"));
  EXPECT_FALSE(Exists("file.txt"));
  EXPECT_TRUE(treeQuestions_.empty());
  EXPECT_TRUE(asked_.empty());
}

// An empty descript.ion still leaves a directory plain, with no question. A descript.ion that has
// lines makes the directory a tree, so the queued 'y' is needed.
TEST_F(DeleteTest, AnEmptyDescriptionFileDoesNotMakeADirectoryATree) {
  Write("only/descript.ion", "");
  MakeDir("empty");
  EXPECT_EQ(DeleteDirectory(W("only")), 1);
  EXPECT_EQ(DeleteDirectory(W("empty")), 1);
  EXPECT_FALSE(Exists("only"));
  EXPECT_FALSE(Exists("empty"));
  EXPECT_TRUE(treeQuestions_.empty());

  Write("described/descript.ion", "gone.txt was here\r\n");
  treeAnswers_.push_back('y');
  EXPECT_EQ(DeleteDirectory(W("described")), 1);
  EXPECT_EQ(treeQuestions_.size(), 1u);
  EXPECT_FALSE(Exists("described"));
}

// The tree's own descript.ion goes with the tree. The parent's descript.ion loses only the line
// for "tree" and keeps the line for "other".
TEST_F(DeleteTest, DescribedEntriesGoWithTheirTree) {
  Write("tree/descript.ion", "a.txt one\r\nsub two\r\n");
  Write("tree/a.txt", "a");
  Write("tree/sub/b.txt", "b");
  Write("descript.ion", "tree the tree\r\nother kept\r\n");
  g_settings.confirmations = kConfirmDeleteTree;
  EXPECT_EQ(DeleteDirectory(W("tree")), 1);
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(Read("descript.ion"), "other kept\r\n");
}

// The filter deletes only names ending in ".txt". sub is removed once its only file is gone, while
// b.log keeps the tree in place, so the result is 0 rather than 1.
TEST_F(DeleteTest, AFilterLeavesTheDirectoryWithWhatItDidNotMatch) {
  Write("tree/a.txt", "a");
  Write("tree/b.log", "b");
  Write("tree/sub/c.txt", "c");
  Write("tree/descript.ion", "a.txt gone\r\nb.log stays\r\nsub goes when emptied\r\n");
  g_settings.confirmations = kConfirmDeleteTree;
  const EntryFilter onlyText = [](const Westring& name) { return name.Right(4).EqualsExact(L".txt"); };
  EXPECT_EQ(DeleteDirectory(W("tree"), onlyText), 0);
  EXPECT_FALSE(Exists("tree/a.txt"));
  EXPECT_FALSE(Exists("tree/sub"));
  EXPECT_TRUE(Exists("tree/b.log"));
  EXPECT_EQ(Read("tree/descript.ion"), "b.log stays\r\n") << "it lists exactly what is left";
  EXPECT_TRUE(asked_.empty());
}

// In kDeleteOneOfMany mode the description lines are not removed at once but at kDeleteFinish.
// After a and c go, only b's line is left; once b goes too, the descript.ion, now holding no
// lines, is removed.
TEST_F(DeleteTest, FilesDeletedOneOfManyLoseTheirLinesByTheFinish) {
  Write("d/descript.ion", "a one\r\nb two\r\nc three\r\n");
  for (const char* name : {"d/a", "d/b", "d/c"}) Write(name, "x");
  EXPECT_EQ(DeleteFile(W("d/a"), kDeleteOneOfMany), 1);
  EXPECT_EQ(DeleteFile(W("d/c"), kDeleteOneOfMany), 1);
  EXPECT_EQ(DeleteFile(Westring(), kDeleteFinish), 0);
  EXPECT_EQ(Read("d/descript.ion"), "b two\r\n");
  EXPECT_EQ(DeleteFile(W("d/b"), kDeleteOneOfMany), 1);
  EXPECT_EQ(DeleteFile(Westring(), kDeleteFinish), 0);
  EXPECT_FALSE(Exists("d/descript.ion"));
}

// A symbolic link to a directory is reported as a missing directory and answered with OK, which
// gives 0; the tree it points to is left whole.
TEST_F(DeleteTest, ALinkIsNoDirectoryToEmpty) {
  MakeTree("target");
  Link(P("target"), "link");
  g_settings.confirmations = kConfirmDeleteTree;
  Answer({kAnswerOk});
  EXPECT_EQ(DeleteDirectory(W("link")), 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"Directory does not exist, cannot delete");
  EXPECT_TRUE(Exists("target/sub/deeper/c.txt")) << "what the link leads to stays";
}

// The message offers only an OK button. "." also gives 0.
TEST_F(DeleteTest, AMissingDirectoryIsReported) {
  Answer({kAnswerOk});
  EXPECT_EQ(DeleteDirectory(W("missing")), 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"Directory does not exist, cannot delete");
  EXPECT_EQ(asked_[0].answers, kAnswersOk);
  EXPECT_EQ(DeleteDirectory(L"."), 0);
}

// The read-only questions need a user whom the permissions bind, so they
// run in a child that dropped to nobody; its exit status carries the
// results.
class ReadOnlyDeleteTest : public DeleteTest {
 protected:
  void SetUp() override {
    DeleteTest::SetUp();
    // The root is opened to everyone, so that the child running as nobody can create and remove
    // entries in it.
    chmod(root_.c_str(), 0777);
  }
};

TEST_F(ReadOnlyDeleteTest, AReadOnlyFileIsAskedAbout) {
  const struct {
    const char* name;
    int answer;
    int result;
    bool deleted;
    int policyAfter;
    bool nextAsked;
  } cases[] = {
      {"OK", kAnswerOk, 1, true, kReadOnlyAsk, true},           {"All", kAnswerAll, 1, true, kReadOnlyAll, false},
      {"Skip", kAnswerSkip, 0, false, kReadOnlyAsk, true},      {"None", kAnswerNone, 0, false, kReadOnlyNone, false},
      {"Cancel", kAnswerCancel, -1, false, kReadOnlyAsk, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("ro/one", "1", 0444);
    Write("ro/two", "2", 0444);
    GiveToNobody("ro");
    GiveToNobody("ro/one");
    GiveToNobody("ro/two");
    const std::string one = P("ro/one"), two = P("ro/two");
    const int status = RunAsNobody([&] {
      std::vector<std::wstring> messages;
      g_fileOpsPrompts.ask = [&](const Westring& message, const Westring&, const TButtonDef*, bool) {
        messages.push_back(message.c_str());
        return messages.size() == 1 ? c.answer : kAnswerSkip;
      };
      // The delete state is reset in the child, so the policy read after the first file comes from
      // this case's answer alone.
      ResetDeleteCommand();
      const int first = DeleteFile(Westring(one.c_str()), kDeleteOneOfMany);
      const int policy = g_deleteCommand.readOnlyPolicy;
      const size_t before = messages.size();
      DeleteFile(Westring(two.c_str()), kDeleteOneOfMany);
      const bool nextAsked = messages.size() > before;
      const bool rightQuestion = !messages.empty() && messages[0] == L"File is Read Only, Delete anyway?";
      // The bits are packed as follows: the first result plus one in bits 0 and 1, the policy in
      // bits 2 and 3, a question about the second file as 16, and the expected first message as
      // 32. For Skip, for example, 0 becomes 1, and it is combined with the ask policy, 16 and 32.
      return (first + 1) | (policy << 2) | (nextAsked ? 16 : 0) | (rightQuestion ? 32 : 0);
    });
    ASSERT_GE(status, 0);
    EXPECT_EQ((status & 3) - 1, c.result);
    EXPECT_EQ((status >> 2) & 3, c.policyAfter);
    EXPECT_EQ((status & 16) != 0, c.nextAsked);
    EXPECT_TRUE(status & 32);
    EXPECT_EQ(Exists("ro/one"), !c.deleted);
    // ro is removed between cases so that Write creates the read-only files afresh.
    std::filesystem::remove_all(P("ro"));
  }
}

TEST_F(ReadOnlyDeleteTest, AReadOnlyDirectoryIsMadeWritableOrLeft) {
  const struct {
    const char* name;
    bool owned;  // else the user may not change its permissions
    int answer;
    int result;
    bool deleted;
    const wchar_t* lastMessage;
  } cases[] = {
      {"OK makes it writable", true, kAnswerOk, 1, true, L"Directory is Read Only, Delete anyway?"},
      {"Skip leaves it", true, kAnswerSkip, 0, false, L"Directory is Read Only, Delete anyway?"},
      {"not the owner", false, kAnswerOk, -1, false, L"Unable to clear Read Only flag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("locked/inside.txt", "x");
    GiveToNobody("locked/inside.txt");
    if (c.owned) GiveToNobody("locked");
    // The directory itself is made read-only; whether nobody may clear that depends on whether
    // nobody owns it.
    chmod(P("locked").c_str(), 0555);
    const std::string path = P("locked");
    const int status = RunAsNobody([&] {
      std::wstring last;
      g_fileOpsPrompts.ask = [&](const Westring& message, const Westring&, const TButtonDef*, bool) {
        last = message.c_str();
        return c.answer;
      };
      g_settings.confirmations = kConfirmDeleteTree;
      const int result = DeleteDirectory(Westring(path.c_str()));
      // The result plus one takes bits 0 and 1, so -1, 0 and 1 become 0, 1 and 2; bit 2 is set
      // when the last message matches the expected one.
      return (result + 1) | (last == c.lastMessage ? 4 : 0);
    });
    ASSERT_GE(status, 0);
    EXPECT_EQ((status & 3) - 1, c.result);
    EXPECT_TRUE(status & 4);
    EXPECT_EQ(Exists("locked"), !c.deleted);
    // Write permission is given back before remove_all, so the directory's contents can be
    // removed.
    if (Exists("locked")) chmod(P("locked").c_str(), 0755);
    std::filesystem::remove_all(P("locked"));
  }
}

}  // namespace
