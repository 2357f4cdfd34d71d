// Copying files, links and trees on real temporary directories.

#include <gtest/gtest.h>

#include "core/error_text.h"
#include "fileops/copy_progress.h"
#include "fileops/descriptions.h"
#include "fileops_test_support.h"

namespace {

// CopyOneFile takes the source, the destination, the entry's number and the total count, optional
// progress, an optional description context and flags. It returns 0 on success. In these cases it
// returns an errno value such as ENOENT or ENOSPC when an error was skipped, -1 on cancel, or one
// of the kResult codes.
class CopyTest : public FileOpsTest {
 protected:
  int Copy(const std::string& from, const std::string& to, int flags = 0, CopyProgress* progress = nullptr) {
    return CopyOneFile(W(from), W(to), 1, 1, progress, nullptr, flags);
  }
};

TEST_F(CopyTest, AFileKeepsItsDataModeAndModificationTime) {
  // 3 << 20 is 3,145,728 bytes, which is larger than a single block.
  const std::string data = Pattern(3 << 20);
  Write("a.bin", data, 0640);
  SetTimes("a.bin", 1000000000, 123456789, 900000000);
  EXPECT_EQ(Copy("a.bin", "b.bin"), 0);
  EXPECT_EQ(Read("b.bin"), data);
  const struct stat st = Stat("b.bin");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  // The modification time is copied down to the nanosecond, but the access time is not.
  EXPECT_NE(st.st_atim.tv_sec, 900000000) << "the access time is not copied";
  EXPECT_EQ(Read("a.bin"), data);
  EXPECT_TRUE(asked_.empty());
  // No temporary file is left next to the destination.
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(CopyTest, EmptyAndSpecialSourcesCopyTheirData) {
  Write("empty", "");
  EXPECT_EQ(Copy("empty", "empty.copy"), 0);
  EXPECT_TRUE(Exists("empty.copy"));
  EXPECT_EQ(Read("empty.copy"), "");

  // A FIFO with no writer reads as empty instead of waiting for one.
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0644), 0);
  EXPECT_EQ(Copy("fifo", "fifo.copy"), 0);
  EXPECT_TRUE(S_ISREG(Stat("fifo.copy").st_mode));
}

// Without kCopyDereference, every link is recreated as a link with the same target text, even a
// dangling one. With the flag, a link to a file copies the file and a link to a directory copies
// the tree. A dangling link gives ENOENT after one question, and nothing is created.
TEST_F(CopyTest, LinksAreCopiedAsLinksUnlessDereferenced) {
  Write("target.txt", "target data");
  MakeDir("dir");
  Write("dir/inner.txt", "inner");
  Link("target.txt", "file.link");
  Link("dir", "dir.link");
  Link("nowhere", "dangling.link");
  const struct {
    const char* source;
    int flags;
    int result;
    bool link;  // else a copy of what it points to
  } cases[] = {
      {"file.link", 0, 0, true},
      {"dir.link", 0, 0, true},
      {"dangling.link", 0, 0, true},
      {"file.link", kCopyDereference, 0, false},
      {"dir.link", kCopyDereference, 0, false},
      {"dangling.link", kCopyDereference, ENOENT, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " flags " + std::to_string(c.flags));
    const std::string to = "out" + std::to_string(n++);
    if (c.result != 0) Answer({kAnswerOk});  // "File not found": OK goes on
    EXPECT_EQ(Copy(c.source, to, c.flags), c.result);
    if (c.result != 0) {
      EXPECT_FALSE(Exists(to));
      continue;
    }
    const struct stat st = Stat(to);
    if (c.link) {
      ASSERT_TRUE(S_ISLNK(st.st_mode));
      // The buffers start zeroed and readlink is given one byte less, so the text always ends in a
      // terminator.
      char text[256] = {};
      ASSERT_GT(readlink(P(to).c_str(), text, sizeof text - 1), 0);
      char original[256] = {};
      ASSERT_GT(readlink(P(c.source).c_str(), original, sizeof original - 1), 0);
      EXPECT_STREQ(text, original);
    } else if (std::string(c.source) == "dir.link") {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(Read(to + "/inner.txt"), "inner");
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(Read(to), "target data");
    }
  }
}

// The relative link "../a.txt" is copied as it stands, so reading it in the copy reaches
// copy/sub/a.txt. deeper keeps its time even though b.txt and a.link were created inside it, so a
// directory's time is set after its contents.
TEST_F(CopyTest, ATreeKeepsHiddenEntriesLinksModesAndTimes) {
  MakeDir("tree/sub/deeper", 0750);
  Write("tree/.hidden", "h");
  Write("tree/sub/a.txt", "a", 0600);
  Write("tree/sub/deeper/b.txt", "b");
  Link("../a.txt", "tree/sub/deeper/a.link");
  chmod(P("tree/sub").c_str(), 0705);
  SetTimes("tree/sub/a.txt", 1200000000);
  SetTimes("tree/sub/deeper", 1100000000);
  EXPECT_EQ(Copy("tree", "copy"), 0);
  EXPECT_EQ(Read("copy/.hidden"), "h");
  EXPECT_EQ(Read("copy/sub/a.txt"), "a");
  EXPECT_EQ(Read("copy/sub/deeper/b.txt"), "b");
  EXPECT_TRUE(S_ISLNK(Stat("copy/sub/deeper/a.link").st_mode));
  EXPECT_EQ(Read("copy/sub/deeper/a.link"), "a");
  EXPECT_EQ(Stat("copy/sub").st_mode & 07777, 0705u);
  EXPECT_EQ(Stat("copy/sub/deeper").st_mode & 07777, 0750u);
  EXPECT_EQ(Stat("copy/sub/a.txt").st_mode & 07777, 0600u);
  EXPECT_EQ(Stat("copy/sub/a.txt").st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(Stat("copy/sub/deeper").st_mtim.tv_sec, 1100000000);
  EXPECT_TRUE(asked_.empty());
}

// tree/self points back at tree, so following it would never end. With dereference on, it is
// reported once as ELOOP and skipped. The rest of the tree is still copied, and the overall result
// is kResultFailedReported.
TEST_F(CopyTest, ADereferencedLinkBackUpTheTreeIsReportedNotFollowed) {
  Write("tree/a.txt", "a");
  Link(".", "tree/self");
  Answer({kAnswerSkip});
  EXPECT_EQ(Copy("tree", "copy", kCopyDereference), kResultFailedReported);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, Westring(ErrorText(ELOOP)).c_str());
  EXPECT_EQ(Read("copy/a.txt"), "a");
  EXPECT_FALSE(Exists("copy/self"));
}

// A full destination path merges into the existing directory without asking. Only same.txt raises
// the overwrite question, and old.txt survives.
TEST_F(CopyTest, ATreeMergesIntoAnExistingDirectory) {
  Write("tree/new.txt", "new");
  Write("tree/same.txt", "from source");
  Write("dest/tree/old.txt", "old");
  Write("dest/tree/same.txt", "old same");
  Answer({kAnswerOk});
  EXPECT_EQ(Copy("tree", "dest/tree"), 0);
  EXPECT_EQ(Read("dest/tree/new.txt"), "new");
  EXPECT_EQ(Read("dest/tree/old.txt"), "old");
  EXPECT_EQ(Read("dest/tree/same.txt"), "from source");
  ASSERT_EQ(asked_.size(), 1u) << "full paths merge without the merge question";
  EXPECT_EQ(asked_[0].message, L"File already exists, Overwrite?");
  EXPECT_EQ(asked_[0].detail, Westring(W("dest/tree/same.txt")).c_str());
}

// A bare name as the source asks whether to merge. OK merges once. All merges and sets mergeAll.
// Skip and None both return kResultDirectorySkipped. Cancel returns -1. The working directory is
// switched to root_ for the relative name and restored afterwards.
TEST_F(CopyTest, TheMergeQuestionComesForABareNameAndItsAnswersHold) {
  const struct {
    const char* name;
    int answer;
    int result;
    bool merged;
    bool mergeAll;
  } cases[] = {
      {"OK merges", kAnswerOk, 0, true, false},
      {"All merges and remembers", kAnswerAll, 0, true, true},
      {"Skip", kAnswerSkip, kResultDirectorySkipped, false, false},
      {"None is taken as Skip", kAnswerNone, kResultDirectorySkipped, false, false},
      {"Cancel", kAnswerCancel, -1, false, false},
  };
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ResetCopyCommand clears the answers remembered from the previous case.
    ResetCopyCommand();
    asked_.clear();
    std::filesystem::remove_all(P("dest"));
    Write("d/x.txt", "x");
    MakeDir("dest/d");
    ASSERT_EQ(chdir(root_.c_str()), 0);
    Answer({c.answer});
    EXPECT_EQ(CopyOneFile(L"d", W("dest/d"), 1, 1, nullptr, nullptr, 0), c.result);
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"Directory already exists, merge with source?");
    EXPECT_EQ(Exists("dest/d/x.txt"), c.merged);
    EXPECT_EQ(g_copyCommand.mergeAll, c.mergeAll);
  }
}

// OK and Skip decide only this file. All and None set the overwrite mode to Always or Never.
// Cancel returns -1 and leaves the mode at Ask. The question offers OK, Cancel, Skip, All, None
// and All older.
TEST_F(CopyTest, TheOverwriteAnswersDecideThisFileAndTheRest) {
  const struct {
    const char* name;
    int answer;
    int result;
    bool overwritten;
    OverwriteMode modeAfter;
  } cases[] = {
      {"OK", kAnswerOk, 0, true, kOverwriteAsk},           {"All", kAnswerAll, 0, true, kOverwriteAlways},
      {"Skip", kAnswerSkip, 0, false, kOverwriteAsk},      {"None", kAnswerNone, 0, false, kOverwriteNever},
      {"Cancel", kAnswerCancel, -1, false, kOverwriteAsk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCopyCommand();
    asked_.clear();
    Write("src.txt", "new data");
    Write("dst.txt", "old");
    Answer({c.answer});
    EXPECT_EQ(Copy("src.txt", "dst.txt"), c.result);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"File already exists, Overwrite?");
    EXPECT_EQ(asked_[0].answers, kAnswersOkCancelSkipAllNoneAllOlder);
    EXPECT_EQ(Read("dst.txt"), c.overwritten ? "new data" : "old");
    EXPECT_EQ(g_copyCommand.overwriteMode, c.modeAfter);
    EXPECT_TRUE(Temporaries().empty());

    // The next file follows the remembered answer without a question.
    if (c.modeAfter != kOverwriteAsk) {
      Write("dst.txt", "old");
      EXPECT_EQ(Copy("src.txt", "dst.txt"), 0);
      EXPECT_EQ(asked_.size(), 1u);
      EXPECT_EQ(Read("dst.txt"), c.overwritten ? "new data" : "old");
    }
  }
}

// Seconds are compared first and nanoseconds only on a tie. Equal times skip, and a source newer
// by a single nanosecond (501 against 500) overwrites. No question is asked in this mode.
TEST_F(CopyTest, IfOlderComparesModificationTimes) {
  const struct {
    const char* name;
    time_t sourceSeconds;
    long sourceNanoseconds;
    bool overwritten;
  } cases[] = {
      {"equal times skip", 1500000000, 500, false},
      {"newer source overwrites", 1500000001, 0, true},
      {"newer by a nanosecond overwrites", 1500000000, 501, true},
      {"older source skips", 1400000000, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_copyCommand.overwriteMode = kOverwriteIfOlder;
    Write("src.txt", "new");
    Write("dst.txt", "old");
    SetTimes("src.txt", c.sourceSeconds, c.sourceNanoseconds);
    SetTimes("dst.txt", 1500000000, 500);
    EXPECT_EQ(Copy("src.txt", "dst.txt"), 0);
    EXPECT_EQ(Read("dst.txt"), c.overwritten ? "new" : "old");
  }
  EXPECT_TRUE(asked_.empty());
}

// All older switches the mode to If older and decides a.src by its times at once: 1600000000
// against 1500000000 overwrites, while 1400000000 does not. b.src is then handled without a
// question.
TEST_F(CopyTest, AllOlderSwitchesToIfOlderAndDecidesTheCurrentFileByItsTimes) {
  for (const bool sourceNewer : {true, false}) {
    SCOPED_TRACE(sourceNewer ? "source newer" : "source older");
    ResetCopyCommand();
    asked_.clear();
    Write("a.src", "new a");
    Write("a.dst", "old a");
    Write("b.src", "new b");
    Write("b.dst", "old b");
    SetTimes("a.src", sourceNewer ? 1600000000 : 1400000000);
    SetTimes("a.dst", 1500000000);
    SetTimes("b.src", 1400000000);  // older than its destination
    SetTimes("b.dst", 1500000000);
    Answer({kAnswerAllOlder});
    EXPECT_EQ(Copy("a.src", "a.dst"), 0);
    EXPECT_EQ(g_copyCommand.overwriteMode, kOverwriteIfOlder);
    EXPECT_EQ(Read("a.dst"), sourceNewer ? "new a" : "old a");
    EXPECT_EQ(Copy("b.src", "b.dst"), 0);
    EXPECT_EQ(Read("b.dst"), "old b");
    EXPECT_EQ(asked_.size(), 1u);
  }
}

TEST_F(CopyTest, AFileCannotOverwriteItself) {
  Write("a.txt", "keep me");
  MakeDir("real");
  Write("real/b.txt", "keep me too");
  Link("real", "alias");
  const struct {
    const char* name;
    const char* source;
    const char* destination;
    OverwriteMode mode;
    int answer;
    int result;
  } cases[] = {
      {"same path, OK skips", "a.txt", "a.txt", kOverwriteAsk, kAnswerOk, 0},
      {"same path, Cancel stops", "a.txt", "a.txt", kOverwriteAsk, kAnswerCancel, -1},
      {"even with Always", "a.txt", "a.txt", kOverwriteAlways, kAnswerOk, 0},
      {"through a linked directory", "real/b.txt", "alias/b.txt", kOverwriteAsk, kAnswerOk, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCopyCommand();
    g_copyCommand.overwriteMode = c.mode;
    asked_.clear();
    Answer({c.answer});
    EXPECT_EQ(Copy(c.source, c.destination), c.result);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"File cannot overwrite itself");
    EXPECT_EQ(asked_[0].answers, kAnswersOkCancel);
  }
  EXPECT_EQ(Read("a.txt"), "keep me");
  EXPECT_EQ(Read("real/b.txt"), "keep me too");
}

// The destination may be inside the source, the source itself, or reached through sub.link, which
// resolves to d/sub/d. In each case, one OK answer still yields -1 and nothing is created.
TEST_F(CopyTest, ADirectoryCannotBeCopiedIntoItself) {
  Write("d/sub/x.txt", "x");
  Link("d/sub", "sub.link");
  for (const char* destination : {"d/sub/d", "d", "sub.link/d"}) {
    SCOPED_TRACE(destination);
    asked_.clear();
    Answer({kAnswerOk});
    EXPECT_EQ(Copy("d", destination), -1);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"Directory cannot be copied into itself");
  }
  EXPECT_FALSE(Exists("d/sub/d"));
}

// Copying a file to /dev/null writes its data without asking and leaves the device as it was. A
// directory cannot replace the device: the question offers Retry, Skip and Cancel, and Skip
// returns kResultNotDirectory.
TEST_F(CopyTest, DevNullReceivesTheDataWithoutAQuestionAndStays) {
  struct stat before;
  ASSERT_EQ(stat("/dev/null", &before), 0);
  Write("a.txt", Pattern(100000), 0600);
  EXPECT_EQ(CopyOneFile(W("a.txt"), L"/dev/null", 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(asked_.empty());
  struct stat after;
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_mode, before.st_mode) << "a device keeps its own permissions";
  EXPECT_EQ(Read("a.txt"), Pattern(100000));

  // A directory cannot go there, and the device is not moved aside for it.
  Write("d/x.txt", "x");
  Answer({kAnswerSkip});
  EXPECT_EQ(CopyOneFile(W("d"), L"/dev/null", 1, 1, nullptr, nullptr, 0), kResultNotDirectory);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].answers, kAnswersRetrySkipCancel);
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

// caseFilterActive lowers the names of files found inside a tree. Directories keep their names,
// and the entry named on the call keeps the name it was given.
TEST_F(CopyTest, TheCaseFilterLowersFileNamesInsideATree) {
  Write("Tree/Sub/ReadMe.TXT", "r");
  Write("Tree/UPPER.C", "c");
  Write("Top.TXT", "t");
  g_copyCommand.caseFilterActive = true;
  EXPECT_EQ(Copy("Tree", "Out"), 0);
  EXPECT_EQ(Copy("Top.TXT", "Top.Copy"), 0);
  EXPECT_EQ(Read("Out/Sub/readme.txt"), "r") << "directories keep their names";
  EXPECT_EQ(Read("Out/upper.c"), "c");
  EXPECT_TRUE(Exists("Top.Copy")) << "the entry itself keeps the name it was given";
}

// Writes fail after 1 MiB, which is less than the 3 MiB source, so "No room for" is asked once.
// Skip returns ENOSPC and Cancel returns -1. Either way an old destination keeps its contents, and
// a new one is not left behind.
TEST_F(CopyTest, AFailedWriteLeavesTheOldDestinationAndNoPartialFile) {
  const std::string data = Pattern(3 << 20);
  const struct {
    const char* name;
    bool existing;
    int answer;
    int result;
  } cases[] = {
      {"over an existing file, Skip", true, kAnswerSkip, ENOSPC},
      {"over an existing file, Cancel", true, kAnswerCancel, -1},
      {"a new file, Skip", false, kAnswerSkip, ENOSPC},
      {"a new file, Cancel", false, kAnswerCancel, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    std::filesystem::remove(P("dst.bin"));
    Write("src.bin", data);
    if (c.existing) Write("dst.bin", "precious old contents");
    g_copyCommand.overwriteMode = kOverwriteAlways;
    g_fileOpsFaults.failWriteAfter = 1 << 20;
    Answer({c.answer});
    EXPECT_EQ(Copy("src.bin", "dst.bin"), c.result);
    // -1 turns the write limit off again before the checks.
    g_fileOpsFaults.failWriteAfter = -1;
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"No room for");
    if (c.existing)
      EXPECT_EQ(Read("dst.bin"), "precious old contents");
    else
      EXPECT_FALSE(Exists("dst.bin"));
    EXPECT_TRUE(Temporaries().empty());
  }
}

TEST_F(CopyTest, RetryAfterAnErrorCopiesAgain) {
  const std::string data = Pattern(2 << 20);
  Write("src.bin", data);
  Write("dst.bin", "old");
  g_copyCommand.overwriteMode = kOverwriteAlways;
  g_fileOpsFaults.failWriteAfter = 4096;
  // The hook runs when an answer is given, so Retry clears the fault before the copy starts again.
  onAnswer_ = [](int answer) {
    if (answer == kAnswerRetry) g_fileOpsFaults.failWriteAfter = -1;  // the disk has room again
  };
  Answer({kAnswerRetry});
  EXPECT_EQ(Copy("src.bin", "dst.bin"), 0);
  EXPECT_EQ(Read("dst.bin"), data);
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(Temporaries().empty());
}

// afterBlock runs after each block and stops the copy at the first one. Break moves
// g_interruptFlag from 1 to 2 only if it is armed. The copy returns -1 and restores the old file
// or removes the new one. Inside a running command, g_operationState becomes kOperationCancel.
// Otherwise both globals end at idle and 0.
TEST_F(CopyTest, EscAndBreakStopACopyAndLeaveNothingHalfWritten) {
  const std::string data = Pattern(8 << 20);
  const struct {
    const char* name;
    bool viaBreak;
    bool existing;
    int outerState;  // what the command around the copy had set
  } cases[] = {
      {"Esc, new file", false, false, kOperationIdle},
      {"Esc, existing file", false, true, kOperationIdle},
      {"Break, new file", true, false, kOperationIdle},
      {"Break inside a running command", true, true, kOperationRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(P("dst.bin"));
    Write("src.bin", data);
    if (c.existing) Write("dst.bin", "old");
    g_copyCommand.overwriteMode = kOverwriteAlways;
    g_operationState = c.outerState;
    g_interruptFlag = c.outerState == kOperationRunning ? 1 : 0;
    int armedDuringCopy = -1;
    g_fileOpsFaults.afterBlock = [&](int64_t) {
      // Only the first block is sampled, to show the flag is armed at 1 while data moves.
      if (armedDuringCopy < 0) armedDuringCopy = g_interruptFlag;
      if (c.viaBreak) {
        int armed = 1;
        g_interruptFlag.compare_exchange_strong(armed, 2);  // what the Break key does
      } else {
        Key(KC_ESC, 27);
      }
    };
    EXPECT_EQ(Copy("src.bin", "dst.bin"), -1);
    g_fileOpsFaults.afterBlock = nullptr;
    EXPECT_EQ(armedDuringCopy, 1) << "the break key is armed while copying";
    if (c.existing)
      EXPECT_EQ(Read("dst.bin"), "old");
    else
      EXPECT_FALSE(Exists("dst.bin"));
    EXPECT_TRUE(Temporaries().empty());
    if (c.outerState == kOperationRunning) {
      EXPECT_EQ(g_operationState.load(), int(kOperationCancel)) << "the command around sees the cancel";
    } else {
      EXPECT_EQ(g_operationState.load(), int(kOperationIdle));
      EXPECT_EQ(g_interruptFlag.load(), 0);
    }
    // Both globals are reset so the next case starts idle.
    g_operationState = kOperationIdle;
    g_interruptFlag = 0;
  }
  EXPECT_TRUE(asked_.empty());
}

// WriterProcess keeps each file open for writing. OK and Skip decide only a.txt and leave
// openFilePolicy at 0, so b.txt is asked again and Skip is queued for it. All sets the policy to 1
// and None to -1, so b.txt is copied or refused, returning kResultOpenForWriting, without a
// question.
TEST_F(CopyTest, AFileOpenForWritingIsAskedAbout) {
  const struct {
    const char* name;
    int answer;
    int result;
    bool copied;
    int policyAfter;
    bool nextAsked;
    bool nextCopied;
  } cases[] = {
      {"OK copies this one", kAnswerOk, 0, true, 0, true, false},
      {"All copies every one", kAnswerAll, 0, true, 1, false, true},
      {"Skip", kAnswerSkip, 0, false, 0, true, false},
      {"None skips every one", kAnswerNone, 0, false, -1, false, false},
      {"Cancel", kAnswerCancel, -1, false, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCopyCommand();
    asked_.clear();
    std::filesystem::remove(P("a.copy"));
    std::filesystem::remove(P("b.copy"));
    Write("a.txt", "a");
    Write("b.txt", "b");
    WriterProcess writerA(P("a.txt")), writerB(P("b.txt"));
    ASSERT_TRUE(writerA.IsOpen() && writerB.IsOpen());
    Answer({c.answer});
    EXPECT_EQ(Copy("a.txt", "a.copy"), c.result);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"File is open for writing, copy anyway?");
    EXPECT_EQ(asked_[0].detail, Westring(W("a.txt")).c_str());
    EXPECT_EQ(Exists("a.copy"), c.copied);
    EXPECT_EQ(g_copyCommand.openFilePolicy, c.policyAfter);
    // Cancel ends the case before b.txt.
    if (c.result < 0) continue;

    if (c.nextAsked) Answer({kAnswerSkip});
    const int next = Copy("b.txt", "b.copy");
    EXPECT_EQ(asked_.size(), c.nextAsked ? 2u : 1u);
    EXPECT_EQ(Exists("b.copy"), c.nextCopied);
    EXPECT_EQ(next, c.policyAfter < 0 ? kResultOpenForWriting : 0);
  }
}

TEST_F(CopyTest, OpenForWritingIsNotAskedWhenItCannotBeOrNeedNotBe) {
  Write("closed.txt", "c");
  Write("held.txt", "h", 0644);
  WriterProcess writer(P("held.txt"));
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_EQ(Copy("closed.txt", "closed.copy"), 0) << "nobody writes it";
  // kCopyEvenIfOpen copies held.txt without asking even though a writer holds it.
  EXPECT_EQ(Copy("held.txt", "held.copy", kCopyEvenIfOpen), 0) << "the flag says copy anyway";
  EXPECT_TRUE(asked_.empty());

  // A user who neither owns the file nor may take leases cannot tell: the
  // copy goes ahead rather than refusing on a guess.
  MakeDir("out", 0777);
  // root_ at 0755 and out at 0777 let nobody read the source and write the copy.
  chmod(root_.c_str(), 0755);
  const std::string from = P("held.txt"), to = P("out/held.copy");
  const int status = RunAsNobody([&] {
    int questions = 0;
    g_fileOpsPrompts.ask = [&](const Westring&, const Westring&, const TButtonDef*, bool) {
      ++questions;
      return kAnswerCancel;
    };
    const int result = CopyOneFile(Westring(from.c_str()), Westring(to.c_str()), 1, 1, nullptr, nullptr, 0);
    // Bit 1 marks a failed copy and bit 2 marks a question, so 0 means copied without asking.
    return (result == 0 ? 0 : 1) | (questions ? 2 : 0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read("out/held.copy"), "h");
}

// After the overwrite question is answered OK, the hook queues Cancel for the "No room for"
// question. This is because failWriteAfter 0 makes the first write in the tree fail. The old file
// "dest" must be back afterwards.
TEST_F(CopyTest, ADirectoryDoesNotReplaceAFileUntilItIsCopied) {
  Write("tree/a.txt", "a");
  Write("tree/b.txt", "b");
  Write("dest", "a file where the directory goes");
  // Cancel inside the tree: the old file comes back.
  Answer({kAnswerOk});
  g_fileOpsFaults.failWriteAfter = 0;
  onAnswer_ = [this](int answer) {
    if (answer == kAnswerOk) answersToGive_.push_back(kAnswerCancel);  // then "No room for": Cancel
  };
  EXPECT_EQ(Copy("tree", "dest"), -1);
  EXPECT_EQ(Read("dest"), "a file where the directory goes");
  EXPECT_TRUE(Temporaries().empty());
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].message, L"File already exists, Overwrite?");

  // Approved and complete: the directory takes the place.
  g_fileOpsFaults.failWriteAfter = -1;
  onAnswer_ = nullptr;
  Answer({kAnswerOk});
  EXPECT_EQ(Copy("tree", "dest"), 0);
  EXPECT_EQ(Read("dest/b.txt"), "b");
  EXPECT_TRUE(Temporaries().empty());
}

// The context reads src/descript.ion. Each copied entry carries its description into
// dst/descript.ion under its new name, so plain.txt's line becomes "renamed.txt plain one". A name
// with a blank stays quoted. The copy of sub's own descript.ion is rewritten with CRLF line ends,
// and the source file is left unchanged.
TEST_F(CopyTest, DescriptionsFollowCopiedEntries) {
  Write("src/descript.ion", "\"my file.txt\" has a blank\r\nplain.txt plain one\r\nsub the directory\r\n");
  Write("src/my file.txt", "m");
  Write("src/plain.txt", "p");
  Write("src/sub/inner.txt", "i");
  Write("src/sub/descript.ion", "inner.txt inside\n");
  MakeDir("dst");
  DescriptionContext context(W("src"));
  EXPECT_EQ(CopyOneFile(W("src/my file.txt"), W("dst/my file.txt"), 1, 3, nullptr, &context, 0), 0);
  EXPECT_EQ(CopyOneFile(W("src/plain.txt"), W("dst/renamed.txt"), 2, 3, nullptr, &context, 0), 0);
  EXPECT_EQ(CopyOneFile(W("src/sub"), W("dst/sub"), 3, 3, nullptr, &context, 0), 0);
  EXPECT_EQ(Read("dst/descript.ion"), "\"my file.txt\" has a blank\r\nrenamed.txt plain one\r\nsub the directory\r\n");
  EXPECT_EQ(Read("dst/sub/descript.ion"), "inner.txt inside\r\n");
  EXPECT_EQ(Read("src/descript.ion"), "\"my file.txt\" has a blank\r\nplain.txt plain one\r\nsub the directory\r\n");
}

}  // namespace
