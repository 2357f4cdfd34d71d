// Moving by rename, by copy and delete between file systems, and merging.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileops/descriptions.h"
#include "fileops_test_support.h"

namespace {

class MoveTest : public FileOpsTest {
 protected:
  // The fifth MoveEntry argument is the description context. Passing null here means descript.ion
  // is not updated.
  int Move(const std::string& from, const std::string& to) {
    return MoveEntry(W(from), W(to), 1, 1, nullptr, nullptr, 0);
  }
};

// A second file system for moves: /dev/shm when it is one; otherwise the
// rename is made to fail with EXDEV, which takes the same path.
class CrossDeviceMoveTest : public MoveTest {
 protected:
  // /dev/shm is used only when its st_dev differs from root_'s and mkdtemp succeeds. Otherwise the
  // target stays under root_ and rename is forced to fail with EXDEV. The printed line shows which
  // path was taken.
  void SetUp() override {
    MoveTest::SetUp();
    struct stat here, shm;
    char name[] = "/dev/shm/vkl-fileops-XXXXXX";
    if (stat(root_.c_str(), &here) == 0 && stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev && mkdtemp(name)) {
      other_ = name;
      std::cout << "[ cross-device via /dev/shm ]\n";
    } else {
      other_ = P("other");
      MakeDir("other");
      g_fileOpsFaults.moveRenameCrossDevice = true;
      std::cout << "[ cross-device via the EXDEV injection ]\n";
    }
  }
  void TearDown() override {
    // Only the /dev/shm directory is removed here, since the fallback lies under root_.
    if (other_.rfind("/dev/shm/", 0) == 0) std::filesystem::remove_all(other_);
    MoveTest::TearDown();
  }
  // O, ReadOther and ExistsOther do for other_ what W, Read and Exists do for root_.
  Westring O(const std::string& relative) const { return Westring((other_ + "/" + relative).c_str()); }
  std::string ReadOther(const std::string& relative) const {
    std::ifstream in(other_ + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool ExistsOther(const std::string& relative) const {
    struct stat st;
    return lstat((other_ + "/" + relative).c_str(), &st) == 0;
  }

  std::string other_;
};

// An unchanged inode shows the file was renamed, not copied.
TEST_F(MoveTest, ARenameInPlaceKeepsTheFileItself) {
  Write("old name.txt", "data");
  const ino_t inode = Stat("old name.txt").st_ino;
  EXPECT_EQ(Move("old name.txt", "new name.txt"), 0);
  EXPECT_FALSE(Exists("old name.txt"));
  EXPECT_EQ(Read("new name.txt"), "data");
  EXPECT_EQ(Stat("new name.txt").st_ino, inode);
  EXPECT_TRUE(asked_.empty());
}

// The first move renames the whole tree. The second merges into it: the conflicting a.txt gets one
// question, answered OK, c.txt joins sub, and the source tree is gone.
TEST_F(MoveTest, ADirectoryMovesWholeAndMergesIntoAnExistingOne) {
  Write("tree/a.txt", "a");
  Write("tree/sub/b.txt", "b");
  EXPECT_EQ(Move("tree", "moved"), 0);
  EXPECT_EQ(Read("moved/sub/b.txt"), "b");
  EXPECT_FALSE(Exists("tree"));

  Write("tree/a.txt", "new a");
  Write("tree/sub/c.txt", "c");
  Answer({kAnswerOk});  // a.txt exists in the destination
  EXPECT_EQ(Move("tree", "moved"), 0);
  EXPECT_EQ(Read("moved/a.txt"), "new a");
  EXPECT_EQ(Read("moved/sub/b.txt"), "b");
  EXPECT_EQ(Read("moved/sub/c.txt"), "c");
  EXPECT_FALSE(Exists("tree"));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"File already exists, Overwrite?");
}

// After Skip, the skipped a.txt stays at both ends and b.txt still moves. The result is
// kResultFailedReported.
TEST_F(MoveTest, AMergeKeepsTheSourceOfWhatWasSkipped) {
  Write("tree/a.txt", "new a");
  Write("tree/b.txt", "b");
  Write("moved/a.txt", "old a");
  Answer({kAnswerSkip});
  EXPECT_EQ(Move("tree", "moved"), kResultFailedReported);
  EXPECT_EQ(Read("tree/a.txt"), "new a");
  EXPECT_EQ(Read("moved/a.txt"), "old a");
  EXPECT_EQ(Read("moved/b.txt"), "b");
}

// Skip returns 0 and Cancel returns -1, but in both cases both files remain. The source exists
// exactly when the destination was not replaced.
TEST_F(MoveTest, MovingOntoAFileAsksAndNeverLosesEither) {
  const struct {
    const char* name;
    int answer;
    int result;
    bool replaced;
  } cases[] = {
      {"OK replaces", kAnswerOk, 0, true},
      {"Skip keeps both", kAnswerSkip, 0, false},
      {"Cancel keeps both", kAnswerCancel, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    Write("src.txt", "new");
    Write("dst.txt", "old");
    Answer({c.answer});
    EXPECT_EQ(Move("src.txt", "dst.txt"), c.result);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, L"File already exists, Overwrite?");
    EXPECT_EQ(Read("dst.txt"), c.replaced ? "new" : "old");
    EXPECT_EQ(Exists("src.txt"), !c.replaced);
  }
  // Moving a file onto itself brings "cannot overwrite itself"; after OK the result is 0 and the
  // file is unchanged.
  Write("same.txt", "same");
  Answer({kAnswerOk});
  EXPECT_EQ(Move("same.txt", "same.txt"), 0);
  EXPECT_EQ(asked_.back().message, L"File cannot overwrite itself");
  EXPECT_EQ(Read("same.txt"), "same");
}

// Moving d to d/sub/d is refused with -1 after one message, and nothing inside d changes.
TEST_F(MoveTest, ADirectoryCannotMoveIntoItself) {
  Write("d/sub/x", "x");
  Answer({kAnswerOk});
  EXPECT_EQ(Move("d", "d/sub/d"), -1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"Directory cannot be copied into itself");
  EXPECT_EQ(Read("d/sub/x"), "x");
}

// /dev/null keeps its mode and device number, so it was written to rather than replaced. No
// question is asked.
TEST_F(MoveTest, MovingToDevNullWritesIntoItAndDeletesOnlyTheSource) {
  struct stat before;
  ASSERT_EQ(stat("/dev/null", &before), 0);
  Write("gone.txt", "data");
  EXPECT_EQ(MoveEntry(W("gone.txt"), L"/dev/null", 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(Exists("gone.txt"));
  struct stat after;
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_TRUE(asked_.empty());
}

// The injected EXDEV sends both the file and the tree through copy and delete. A new inode for
// file.moved proves it.
TEST_F(MoveTest, WhenRenameSaysOtherFileSystemItCopiesThenDeletes) {
  g_fileOpsFaults.moveRenameCrossDevice = true;
  Write("tree/a.txt", "a");
  Write("tree/sub/b.txt", "b");
  Write("file.txt", "f");
  const ino_t inode = Stat("file.txt").st_ino;
  EXPECT_EQ(Move("file.txt", "file.moved"), 0);
  EXPECT_EQ(Move("tree", "tree.moved"), 0);
  EXPECT_EQ(Read("file.moved"), "f");
  EXPECT_NE(Stat("file.moved").st_ino, inode) << "a copy, not a rename";
  EXPECT_EQ(Read("tree.moved/sub/b.txt"), "b");
  EXPECT_FALSE(Exists("file.txt"));
  EXPECT_FALSE(Exists("tree"));
}

// The context is for src. The moved file's line is removed from src/descript.ion and appended to
// dst/descript.ion, while keep.txt's line stays.
TEST_F(MoveTest, DescriptionsMoveWithARename) {
  Write("src/descript.ion", "\"a b.txt\" blank name\r\nkeep.txt stays\r\n");
  Write("src/a b.txt", "x");
  Write("src/keep.txt", "k");
  MakeDir("dst");
  DescriptionContext context(W("src"));
  EXPECT_EQ(MoveEntry(W("src/a b.txt"), W("dst/a b.txt"), 1, 1, nullptr, &context, 0), 0);
  EXPECT_EQ(Read("dst/descript.ion"), "\"a b.txt\" blank name\r\n");
  EXPECT_EQ(Read("src/descript.ion"), "keep.txt stays\r\n");
}

TEST_F(CrossDeviceMoveTest, AFileIsCopiedThenItsSourceDeleted) {
  // A 5 MiB file checks that the content, the mode bits (masked with 07777) and the modification
  // time down to 42 ns all survive.
  const std::string data = Pattern(5 << 20);
  Write("big.bin", data, 0604);
  SetTimes("big.bin", 1300000000, 42);
  EXPECT_EQ(MoveEntry(W("big.bin"), O("big.bin"), 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(Exists("big.bin"));
  EXPECT_EQ(ReadOther("big.bin"), data);
  struct stat st;
  ASSERT_EQ(stat((other_ + "/big.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 42);
}

TEST_F(CrossDeviceMoveTest, ATreeIsCopiedThenItsSourceRemoved) {
  Write("tree/a.txt", "a");
  Write("tree/sub/b.txt", "b");
  // descript.ion travels with the tree as an ordinary file.
  Write("tree/descript.ion", "a.txt described\r\n");
  EXPECT_EQ(MoveEntry(W("tree"), O("tree"), 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(ReadOther("tree/a.txt"), "a");
  EXPECT_EQ(ReadOther("tree/sub/b.txt"), "b");
  EXPECT_EQ(ReadOther("tree/descript.ion"), "a.txt described\r\n");
}

TEST_F(CrossDeviceMoveTest, AFailedCopyKeepsTheSource) {
  const std::string data = Pattern(3 << 20);
  Write("big.bin", data);
  Write("tree/a.txt", "a");
  Write("tree/b.txt", Pattern(2 << 20));
  // Writes fail after 1 MiB. The 3 MiB big.bin fails with ENOSPC; after Skip its source is kept
  // and no partial copy remains. In the tree, small a.txt moves, but the 2 MiB b.txt fails and is
  // skipped, giving kResultFailedReported.
  g_fileOpsFaults.failWriteAfter = 1 << 20;
  Answer({kAnswerSkip, kAnswerSkip});
  EXPECT_EQ(MoveEntry(W("big.bin"), O("big.bin"), 1, 1, nullptr, nullptr, 0), ENOSPC);
  EXPECT_EQ(Read("big.bin"), data);
  EXPECT_FALSE(ExistsOther("big.bin"));

  EXPECT_EQ(MoveEntry(W("tree"), O("tree"), 1, 1, nullptr, nullptr, 0), kResultFailedReported);
  EXPECT_EQ(Read("tree/b.txt"), Pattern(2 << 20)) << "the file that failed stays";
  EXPECT_FALSE(Exists("tree/a.txt")) << "the one that was copied went";
  EXPECT_EQ(ReadOther("tree/a.txt"), "a");
  EXPECT_FALSE(ExistsOther("tree/b.txt"));
  EXPECT_EQ(asked_.size(), 2u);
}

// Skip returns 0 and keeps both files. OK replaces the destination and deletes the source.
TEST_F(CrossDeviceMoveTest, AnExistingDestinationGetsTheQuestion) {
  Write("src.txt", "new");
  std::ofstream(other_ + "/src.txt") << "old";
  Answer({kAnswerSkip});
  EXPECT_EQ(MoveEntry(W("src.txt"), O("src.txt"), 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ReadOther("src.txt"), "old");
  EXPECT_EQ(Read("src.txt"), "new");
  Answer({kAnswerOk});
  EXPECT_EQ(MoveEntry(W("src.txt"), O("src.txt"), 1, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ReadOther("src.txt"), "new");
  EXPECT_FALSE(Exists("src.txt"));
  EXPECT_EQ(asked_.size(), 2u);
}

}  // namespace
