// Trees deeper than PATH_MAX: copied, moved and deleted completely, and
// left whole by a cancel or a failure on the way. The shell cannot make
// such a tree, so the test builds and reads it through directory
// descriptors.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fileops_test_support.h"

namespace {

constexpr int kDepth = 300;
constexpr size_t kBottomBytes = 200000;

// 20 characters: 300 levels make a path half again as long as PATH_MAX.
std::string LevelName(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level-%03d-abcdefghij", level);
  return name;
}

std::string LevelData(int level) { return "data of level " + std::to_string(level) + "\n"; }

bool WriteAt(int dir, const char* name, const std::string& data) {
  const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size());
  return close(fd) == 0 && ok;
}

// The file's data, or "(missing)".
std::string ReadAt(int dir, const char* name) {
  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(missing)";
  std::string data;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
  close(fd);
  return data;
}

// Names in the directory besides "." and "..".
size_t CountEntries(int dir) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fdopendir(fd);
  size_t count = 0;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
  closedir(d);
  return count;
}

class DeepTreeTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    g_settings.confirmations = kConfirmDeleteTree;
    // In memory where there is a tmpfs: deleting a few hundred directories
    // from a disk can take a second.
    char name[] = "/dev/shm/vkl-deep-XXXXXX";
    if (mkdtemp(name)) {
      rmdir(root_.c_str());
      root_ = name;
    }
  }
  void TearDown() override {
    // rm works relative to directories, as the engine does.
    const std::string command = "rm -rf '" + root_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    FileOpsTest::TearDown();
  }

  // root/relative, a file.txt at every level, level-NNN-... below it, and
  // bottom.bin at the bottom. withFiles false: the directories only.
  void BuildDeepTree(const std::string& relative, bool withFiles = true) {
    MakeDir(relative);
    int fd = open(P(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level) {
      if (withFiles) {
        ASSERT_TRUE(WriteAt(fd, "file.txt", LevelData(level)));
      }
      ASSERT_EQ(mkdirat(fd, LevelName(level).c_str(), 0755), 0);
      const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
      ASSERT_GE(fd, 0);
    }
    if (withFiles) {
      ASSERT_TRUE(WriteAt(fd, "bottom.bin", Pattern(kBottomBytes)));
    }
    close(fd);
  }

  // Walks root/relative down as deep as it goes: calls visit(level, fd)
  // for every level reached; returns the number of levels below the top
  // that exist.
  int Descend(const std::string& relative, const std::function<void(int level, int fd)>& visit) const {
    int fd = open(P(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int level = 0;
    for (; level <= kDepth; ++level) {
      visit(level, fd);
      if (level == kDepth) break;
      const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
      if (fd < 0) break;
    }
    if (fd >= 0) close(fd);
    return level;
  }

  // The whole tree is there: every file at every level, the bottom byte
  // for byte, and nothing else.
  ::testing::AssertionResult Whole(const std::string& relative) const {
    std::string problem;
    const int reached = Descend(relative, [&](int level, int fd) {
      if (!problem.empty()) return;
      const bool bottom = level == kDepth;
      const std::string data = ReadAt(fd, bottom ? "bottom.bin" : "file.txt");
      if (data != (bottom ? Pattern(kBottomBytes) : LevelData(level)))
        problem = "level " + std::to_string(level) + " holds " + std::to_string(data.size()) + " bytes that differ";
      else if (CountEntries(fd) != (bottom ? 1u : 2u))
        problem = "level " + std::to_string(level) + " holds other entries";
    });
    if (reached != kDepth) return ::testing::AssertionFailure() << relative << " ends at level " << reached;
    if (!problem.empty()) return ::testing::AssertionFailure() << relative << ": " << problem;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(DeepTreeTest, CopyAndMoveReachTheBottom) {
  const struct {
    const char* name;
    bool move;
    bool otherFileSystem;  // else the destination's directories exist already: a merge
    bool sourceStays;
  } cases[] = {
      {"copy", false, true, true},
      {"move to another file system", true, true, false},
      {"move merged into the same tree", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildDeepTree("deep");
    if (!c.otherFileSystem) BuildDeepTree("to", false);
    g_fileOpsFaults.moveRenameCrossDevice = c.otherFileSystem;
    const int result = c.move ? MoveEntry(W("deep"), W("to"), 1, 1, nullptr, nullptr, 0)
                              : CopyOneFile(W("deep"), W("to"), 1, 1, nullptr, nullptr, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Whole("to"));
    if (c.sourceStays)
      EXPECT_TRUE(Whole("deep"));
    else
      EXPECT_FALSE(Exists("deep"));
    EXPECT_TRUE(asked_.empty());
    ASSERT_EQ(std::system(("rm -rf '" + P("deep") + "' '" + P("to") + "'").c_str()), 0);
  }
}

TEST_F(DeepTreeTest, DeleteRemovesEveryLevel) {
  BuildDeepTree("deep");
  Write("deep/descript.ion", "file.txt described\r\n");
  EXPECT_EQ(DeleteDirectory(W("deep")), 1);
  EXPECT_FALSE(Exists("deep"));
  EXPECT_TRUE(asked_.empty());
}

TEST_F(DeepTreeTest, EscMidwayLeavesTheSourceWhole) {
  BuildDeepTree("deep");
  int files = 0;
  g_fileOpsFaults.afterBlock = [&](int64_t) {
    if (++files == kDepth / 2) Key(KC_ESC, 27);
  };
  EXPECT_EQ(CopyOneFile(W("deep"), W("copy"), 1, 1, nullptr, nullptr, 0), -1);
  EXPECT_EQ(files, kDepth / 2);
  EXPECT_TRUE(Whole("deep"));

  // A move stopped halfway: every file is whole in one of the two places.
  g_fileOpsFaults.moveRenameCrossDevice = true;
  files = 0;
  EXPECT_EQ(MoveEntry(W("deep"), W("moved"), 1, 1, nullptr, nullptr, 0), -1);
  int inSource = 0, inCopy = 0;
  const auto count = [](int* found) {
    return [found](int level, int fd) {
      const std::string data = ReadAt(fd, level == kDepth ? "bottom.bin" : "file.txt");
      if (data == (level == kDepth ? Pattern(kBottomBytes) : LevelData(level))) ++*found;
    };
  };
  Descend("deep", count(&inSource));
  Descend("moved", count(&inCopy));
  EXPECT_EQ(inSource + inCopy, kDepth + 1);
  EXPECT_GT(inSource, 0);
  EXPECT_GT(inCopy, 0);
  EXPECT_TRUE(asked_.empty());
}

TEST_F(DeepTreeTest, AFailedMoveKeepsWhatWasNotMoved) {
  BuildDeepTree("deep");
  g_fileOpsFaults.moveRenameCrossDevice = true;
  g_fileOpsFaults.failWriteAfter = kBottomBytes / 2;  // only the bottom file is that large
  Answer({kAnswerSkip});
  EXPECT_EQ(MoveEntry(W("deep"), W("moved"), 1, 1, nullptr, nullptr, 0), kResultFailedReported);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].message, L"No room for");
  // Every file but the bottom one went; the bottom one stays, whole, and
  // so does every directory above it.
  int levels = Descend("deep", [&](int level, int fd) {
    if (level == kDepth) {
      EXPECT_EQ(ReadAt(fd, "bottom.bin"), Pattern(kBottomBytes));
    }
  });
  EXPECT_EQ(levels, kDepth);
  Descend("moved", [&](int level, int fd) {
    if (level < kDepth) {
      EXPECT_EQ(ReadAt(fd, "file.txt"), LevelData(level)) << level;
    } else {
      EXPECT_EQ(ReadAt(fd, "bottom.bin"), "(missing)") << "no partial file";
    }
  });
}

TEST_F(DeepTreeTest, EscDuringADeleteLeavesTheRest) {
  BuildDeepTree("deep");
  // Esc is looked for before every entry (a directory and a file a level):
  // it comes when about half of the entries are gone.
  for (int i = 0; i < kDepth * 3 / 2; ++i) Key(KeyCode(L'x'), L'x');
  Key(KC_ESC, 27);
  EXPECT_EQ(DeleteDirectory(W("deep")), -1);
  int files = 0;
  Descend("deep", [&](int level, int fd) {
    const std::string data = ReadAt(fd, level == kDepth ? "bottom.bin" : "file.txt");
    if (data == "(missing)") return;
    EXPECT_EQ(data, level == kDepth ? Pattern(kBottomBytes) : LevelData(level)) << level;
    ++files;
  });
  EXPECT_GT(files, 0);
  EXPECT_LT(files, kDepth + 1);
}

}  // namespace
