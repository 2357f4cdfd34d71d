// Directory sizes: the count of a whole directory tree, what re-reads
// teach the tree, the sizes RetainCount gives back, and F3 and Ctrl+Q on a
// panel of a real directory.

#include "panels/tree_sizes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "panels/selection.h"
#include "panels/tree.h"
#include "settings/settings.h"
#include "tests/panels/tree_test_support.h"

namespace {

// Fixture with a small tree on disk under a temporary directory, an empty loaded tree that only
// reads and counts fill, and a panel that starts at the top of that directory.
class TreeSizesTest : public TreeFixture {
 protected:
  // The base SetUp runs first, so the settings defaults and the tree hooks are in place before the
  // reread hooks are installed. Any read error fails the test, and a break is never requested, so
  // every read runs to its end.
  void SetUp() override {
    TreeFixture::SetUp();
    TReReadHooks hooks;
    hooks.reportError = [](const Westring& message, const Westring&) {
      ADD_FAILURE() << "read error " << Utf8(message.c_str());
    };
    hooks.breakRequested = [] { return false; };
    // SetReReadHooks returns the hooks it replaces; they are kept so TearDown can put them back.
    savedReRead_ = SetReReadHooks(hooks);
    // top: f (100), .h (10), lf -> f (100); sub: g (1000); sub/deep: h (5);
    // ld -> sub, a link that is never followed.
    dir_.File("f", 100);
    dir_.File(".h", 10);
    dir_.Link("f", "lf");
    dir_.Dir("sub");
    dir_.File("sub/g", 1000);
    dir_.Dir("sub/deep");
    dir_.File("sub/deep/h", 5);
    dir_.Link("sub", "ld");
    tree_ = &LoadedTree();
    panel_.directory = dir_.Wide();
  }
  // Undoes SetUp in reverse order: the reread hooks go back first, then the base fixture frees the
  // trees and resets the settings.
  void TearDown() override {
    SetReReadHooks(savedReRead_);
    TreeFixture::TearDown();
  }
  // An empty relative path means the top directory itself; null means the tree has no node for
  // that path.
  const CTreeNode* Node(const std::string& relative) const {
    return tree_->FindNode(relative.empty() ? dir_.Wide() : dir_.Wide(relative));
  }
  // Points the panel at the directory, then rereads it, so the read teaches the tree that
  // directory.
  void ReadAt(const std::string& relative) {
    panel_.directory = relative.empty() ? dir_.Wide() : dir_.Wide(relative);
    ReReadPanel(panel_, 20);
  }

  TempDir dir_;
  CTree* tree_ = nullptr;
  Panel panel_;
  TReReadHooks savedReRead_;
};

// Traced: files f 100, .h 10, lf 100 (the file link counts with its target's size), g 1000 and h 5
// give 1215 bytes in 5 files. The hidden .h counts too. The directories are the top, sub and
// sub/deep, which makes 3, because ld is not followed.
TEST_F(TreeSizesTest, TheCountTakesEveryFileBelowAndFollowsNoDirectoryLink) {
  TDirectorySize size;
  ASSERT_TRUE(CountDirectorySize(tree_, dir_.Wide(), size, nullptr));
  EXPECT_EQ(size.bytes, 100u + 10u + 100u + 1000u + 5u);
  EXPECT_EQ(size.files, 5);
  EXPECT_EQ(size.directories, 3);
  EXPECT_EQ(size.unreadable, 0);
  // Each directory's own files go into its node.
  struct Case {
    const char* directory;
    int64_t size;
  } cases[] = {{"", 210}, {"sub", 1000}, {"sub/deep", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ASSERT_NE(Node(c.directory), nullptr);
    EXPECT_EQ(Node(c.directory)->size, c.size);
  }
  // The directory link never becomes a node, so nothing below sub is counted twice.
  EXPECT_EQ(Node("ld"), nullptr);
}

TEST_F(TreeSizesTest, AStopEndsTheCount) {
  TDirectorySize size;
  // The callback sees the running totals, and returning true stops the count. Here it stops after
  // the first directory, so the call returns false and directories stays at 1.
  EXPECT_FALSE(CountDirectorySize(tree_, dir_.Wide(), size, [](const TDirectorySize& s) { return s.directories > 0; }));
  EXPECT_EQ(size.directories, 1);
}

// Reading sub stores its own 1000, but deep is still unknown, so the top's sub entry shows
// unknown. Once deep is read, every part is known and the entry shows 1000 + 5 = 1005. With
// RetainCount off, the size is not given back.
TEST_F(TreeSizesTest, AReReadTeachesTheTreeItsDirectoryAndRetainCountGivesSizesBack) {
  struct Step {
    const char* read;  // the directory read ("" the top)
    bool retainCount;
    const wchar_t* subText;  // what the top's "sub" entry shows after reading the top
  } steps[] = {
      {"sub", true, nullptr},  // sub's own size is known, deep's not yet
      {"", true, L"unknown"},
      {"sub/deep", true, nullptr},
      {"", true, L"1005"},
      {"", false, L"unknown"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("read ") + step.read + (step.retainCount ? " with RetainCount" : ""));
    g_settings.retainCount = step.retainCount;
    ReadAt(step.read);
    // Steps without expected text only teach the tree a directory.
    if (!step.subText) continue;
    const entry* sub = Named(panel_, L"sub");
    ASSERT_NE(sub, nullptr);
    const std::wstring shown = sub->sizeKnown ? std::to_wstring(sub->size) : L"unknown";
    EXPECT_EQ(shown, step.subText);
    // A link to a directory is no directory of the tree.
    EXPECT_FALSE(Named(panel_, L"ld")->sizeKnown);
  }
  // The node sizes outlast the panel's reads whatever RetainCount was.
  EXPECT_EQ(Node("sub")->size, 1000);
  EXPECT_EQ(Node("")->size, 210);
}

// The stale node exists only in the tree. Reading the top drops it, keeps sub, which is on disk,
// and marks the tree modified.
TEST_F(TreeSizesTest, AReReadBringsTheTreeInLineWithTheDisk) {
  tree_->AddPath(dir_.Wide("vanished"));
  ReadAt("");
  EXPECT_EQ(Node("vanished"), nullptr);
  ASSERT_NE(Node("sub"), nullptr);
  EXPECT_TRUE(tree_->IsModified());
}

// Ctrl+Q (currentOnly false) without tags counts every directory entry, including the link ld,
// which leads to sub's 1005. With tags it counts only the tagged directories, so the file f is
// skipped. F3 counts the cursor's entry, and on ".." there is nothing to count, so the call
// returns false.
TEST_F(TreeSizesTest, CtrlQCountsEveryDirectoryOrTheTaggedOnes) {
  struct Case {
    const char* what;
    bool currentOnly;
    std::vector<const wchar_t*> tagged;
    const wchar_t* cursor;
    std::vector<const wchar_t*> counted;  // entries whose size became known
  } cases[] = {
      {"Ctrl+Q without tags", false, {}, L"..", {L"sub", L"ld"}},
      {"Ctrl+Q with a tagged directory", false, {L"ld", L"f"}, L"..", {L"ld"}},
      {"F3 on a directory", true, {}, L"sub", {L"sub"}},
      {"F3 on the parent entry", true, {}, L"..", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new read of the top, with the last read directory cleared first.
    panel_.lastReadDirectory.Clear();
    ReadAt("");
    for (const wchar_t* name : c.tagged) SetEntryTag(panel_, FindEntryExact(panel_, name), true);
    const int cursor = FindEntryExact(panel_, c.cursor);
    ASSERT_GE(cursor, 0);
    // With top at 0, the cursor row is the entry's index.
    panel_.top = 0;
    panel_.cursorRow = cursor;
    EXPECT_EQ(CalculateDirectorySizes(panel_, c.currentOnly), !c.counted.empty());
    for (const wchar_t* name : {L"sub", L"ld"}) {
      const entry* e = Named(panel_, name);
      const bool counted = std::find_if(c.counted.begin(), c.counted.end(), [&](const wchar_t* n) {
                             return std::wstring(n) == name;
                           }) != c.counted.end();
      EXPECT_EQ(e->sizeKnown != 0, counted) << Utf8(name);
      if (counted) {
        EXPECT_EQ(e->size, 1005u) << Utf8(name);
      }
    }
    // The tagged size counts a directory's size once it is known.
    uint64_t tagged = 0;
    for (const wchar_t* name : c.tagged) tagged += Named(panel_, name)->size;
    EXPECT_EQ(panel_.taggedSize, tagged);
  }
  // The defaults that SetUp restores leave SizeCountPause off.
  EXPECT_TRUE(results_.empty()) << "SizeCountPause is off: no message";
}

TEST_F(TreeSizesTest, SizeCountPauseShowsTheTotals) {
  g_settings.sizeCountPause = true;
  ReadAt("");
  panel_.cursorRow = FindEntryExact(panel_, L"sub");
  ASSERT_TRUE(CalculateDirectorySizes(panel_, true));
  ASSERT_EQ(results_.size(), 1u);
  // Traced: the 2 files are g and h (1000 + 5), and the 2 directories are sub and deep.
  EXPECT_EQ(results_[0], L"1,005 bytes in 2 files and 2 directories");
}

TEST_F(TreeSizesTest, AnUnreadableDirectoryIsReportedAsNotCounted) {
  // The top is opened to others so another user can get in, while sub/deep is left to its owner
  // alone.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "sub/deep").c_str(), 0700), 0);
  ReadAt("");
  panel_.cursorRow = FindEntryExact(panel_, L"sub");
  // The user change cannot be undone, so it happens in a child process. The child's result comes
  // back only through its exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit status 2 tells the parent the switch to the other user and group failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    CalculateDirectorySizes(panel_, true);
    const entry* sub = Named(panel_, L"sub");
    const bool right = problems_.size() == 1 &&
                       problems_[0] == L"1,000 bytes in 1 file and 2 directories\n1 directory could not be read" &&
                       sub->sizeKnown && sub->size == 1000;
    // _exit leaves at once, with no atexit handlers and no test framework teardown in the child.
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: wrong message or size";
}

// Reads the real root. F3 on /proc counts nothing, leaves its size unknown and reports one
// problem.
TEST_F(TreeSizesTest, PseudoFileSystemsAreNotCounted) {
  panel_.directory = Westring(L"/");
  ReReadPanel(panel_, 20);
  const int proc = FindEntryExact(panel_, L"proc");
  ASSERT_GE(proc, 0);
  panel_.top = 0;
  panel_.cursorRow = proc;
  EXPECT_FALSE(CalculateDirectorySizes(panel_, true));
  EXPECT_FALSE(Named(panel_, L"proc")->sizeKnown);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(L"1 directory of /proc-like file systems not counted"), std::wstring::npos);
}

}  // namespace
