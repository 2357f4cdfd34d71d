// Scanning real directory trees: links never followed (so a link loop ends),
// unreadable and over-long directories counted and passed, the deepest
// level respected, pseudo file systems left alone (also when mounted inside
// the tree), and a key that abandons.

#include "panels/tree_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "console/headless_device.h"
#include "panels/tree.h"
#include "tests/panels/tree_test_support.h"

namespace {

class TreeScanTest : public TreeFixture {
 protected:
  // The shape of the scanned directory's node, its name left out.
  std::wstring ScannedShape(const CTree& tree) const {
    // This returns "(missing)" instead of failing when the scan made no node for the directory.
    const CTreeNode* top = tree.FindNode(dir_.Wide());
    if (!top) return L"(missing)";
    std::wstring shape = Shape(top);
    return shape.substr(std::wcslen(top->name));
  }

  TempDir dir_;
};

TEST_F(TreeScanTest, LinksAreNeverEnteredSoALinkLoopEnds) {
  dir_.Dir("a");
  dir_.Dir("a/b");
  dir_.Dir(".hidden");
  dir_.Dir("c");
  dir_.File("f", 10);
  // These links point back to the directory itself, up to the top and across to c. None of them
  // shows in the shape, so none is entered or listed.
  dir_.Link(".", "a/b/loop");      // back to its own directory
  dir_.Link(dir_.Path(), "a/up");  // up to the top
  dir_.Link("c", "toc");
  CTree tree(L'/', 1);
  TTreeScanCount count;
  ASSERT_TRUE(ScanTreeBranch(tree, dir_.Wide(), false, nullptr, &count));
  // Children are sorted first so the shape does not depend on the order the directory is read in.
  tree.SortChildren();
  EXPECT_EQ(ScannedShape(tree), L"(.hidden,a(b),c)");
  // Worked: .hidden, a, a/b and c make 4. Hidden directories count, and the file f and the links
  // do not.
  EXPECT_EQ(count.directories, 4);
  EXPECT_EQ(count.unreadable, 0);
}

TEST_F(TreeScanTest, ABranchScanReplacesOnlyThatBranch) {
  dir_.Dir("a");
  dir_.Dir("a/new");
  CTree tree(L'/', 1);
  // Neither path exists on disk. Scanning "a" replaces gone with new, and "other" outside the
  // branch stays.
  tree.AddPath(dir_.Wide("a/gone"));
  tree.AddPath(dir_.Wide("other"));
  ASSERT_TRUE(ScanTreeBranch(tree, dir_.Wide("a"), false, nullptr));
  EXPECT_EQ(ScannedShape(tree), L"(a(new),other)");
}

TEST_F(TreeScanTest, AnUnreadableDirectoryIsCountedAndTheScanGoesOn) {
  // The top directory gets mode 0755 so the child can read it, and "closed" gets 0700 so the child
  // cannot.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  dir_.Dir("open");
  dir_.Dir("open/inside");
  dir_.Dir("closed");
  dir_.Dir("closed/secret");
  ASSERT_EQ(chmod((dir_ / "closed").c_str(), 0700), 0);
  // Root reads everything: the scan runs as nobody.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 65534 is used as the unprivileged user and group. The exit code 2 means the switch failed,
    // as the parent's message says.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    CTree tree(L'/', 1);
    TTreeScanCount count;
    const bool completed = ScanTreeBranch(tree, dir_.Wide(), false, nullptr, &count);
    tree.SortChildren();
    // closed is listed but its secret child is not, and it counts once as unreadable.
    const bool right = completed && count.unreadable == 1 && ScannedShape(tree) == L"(closed,open(inside))";
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: wrong count or shape";
}

TEST_F(TreeScanTest, ADirectoryTreeDeeperThanPathMaxIsPassedWhereItGetsTooLong) {
  // 24 names of 200 bytes: the deepest paths pass 4096 bytes.
  const std::string name(200, 'x');
  // Each level is made and opened relative to the last descriptor, so no call takes the full path,
  // which grows past 4096 bytes.
  int fd = open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    // Only the newest descriptor is kept open, and the one before it is closed.
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  close(fd);
  CTree tree(L'/', 1);
  TTreeScanCount count;
  EXPECT_TRUE(ScanTreeBranch(tree, dir_.Wide(), false, nullptr, &count));
  // The scan still completes: too-long paths count as unreadable, and the shallower levels are
  // scanned.
  EXPECT_GE(count.unreadable, 1);
  EXPECT_GT(count.directories, 10);
}

TEST_F(TreeScanTest, NodesStopAtTheDeepestLevelTheFileCanHold) {
  std::string path;
  for (int i = 0; i < 70; ++i) {
    path += i == 0 ? "d" : "/d";
    dir_.Dir(path);
  }
  CTree tree(L'/', 1);
  ASSERT_TRUE(ScanTreeBranch(tree, dir_.Wide(), false, nullptr));
  const CTreeNode* deepest = tree.FindNode(dir_.Wide());
  ASSERT_NE(deepest, nullptr);
  while (deepest->child) deepest = deepest->child;
  // The tree on disk goes 70 levels below the test directory, but the scan adds no node deeper
  // than kMaxTreeLevel.
  EXPECT_EQ(deepest->level, kMaxTreeLevel);
}

TEST_F(TreeScanTest, PseudoFileSystemsAreNotEntered) {
  EXPECT_TRUE(IsPseudoFileSystem(Westring(L"/proc")));
  EXPECT_TRUE(IsPseudoFileSystem(Westring(L"/proc/self")));
  EXPECT_FALSE(IsPseudoFileSystem(dir_.Wide()));
  CTree tree(L'/', 1);
  TTreeScanCount count;
  ASSERT_TRUE(ScanTreeBranch(tree, Westring(L"/proc"), false, nullptr, &count));
  EXPECT_EQ(count.pseudo, 1);
  // /proc is added as a node with no children, and it counts once as pseudo.
  EXPECT_EQ(tree.FindNode(Westring(L"/proc"))->child, nullptr);
}

// /proc bound into a temporary tree, in a mount namespace of a child of
// its own: the scan lists the mount point and leaves it unread, and reads
// its sibling.
TEST_F(TreeScanTest, AProcMountInsideTheTreeIsLeftUnread) {
  dir_.Dir("proc");
  dir_.Dir("real");
  dir_.Dir("real/below");
  const std::string mountPoint = dir_.Path() + "/proc";
  // The pipe carries one byte of outcome: 'y' passed, 'f' failed, 'n' namespaces unavailable.
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    // 'n': no namespace here (no privilege to make one): nothing to test.
    char outcome = 'n';
    // A new user namespace lets the bind mount work without root, and the mount namespace keeps it
    // inside the child.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
        mount("/proc", mountPoint.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0) {
      CTree tree(L'/', 1);
      TTreeScanCount count;
      const bool done = ScanTreeBranch(tree, dir_.Wide(), false, nullptr, &count);
      const CTreeNode* proc = tree.FindNode(FromUtf8(Estring(mountPoint.c_str())));
      const CTreeNode* below = tree.FindNode(FromUtf8(Estring((dir_.Path() + "/real/below").c_str())));
      outcome = done && proc && !proc->child && below && count.pseudo == 1 ? 'y' : 'f';
    }
    (void)!write(channel[1], &outcome, 1);
    _exit(0);
  }
  close(channel[1]);
  char outcome = 0;
  (void)!read(channel[0], &outcome, 1);
  close(channel[0]);
  waitpid(child, nullptr, 0);
  if (outcome == 'n') GTEST_SKIP() << "no user and mount namespaces here";
  EXPECT_EQ(outcome, 'y');
}

TEST_F(TreeScanTest, AStopAbandonsTheScan) {
  for (const char* name : {"a", "b", "c", "d"}) dir_.Dir(name);
  CTree tree(L'/', 1);
  int asked = 0;
  // The callback returns true to stop. The third call returns true, and the scan then returns
  // false.
  EXPECT_FALSE(ScanTreeBranch(tree, dir_.Wide(), false, [&](const TTreeScanCount&) { return ++asked > 2; }));
  // Exactly 3 shows that the scan stopped at the first true.
  EXPECT_EQ(asked, 3);
}

TEST_F(TreeScanTest, NewNodesAreExpandedWithExpandedTrees) {
  dir_.Dir("a");
  dir_.Dir("a/b");
  for (bool expand : {false, true}) {
    CTree tree(L'/', 1);
    ASSERT_TRUE(ScanTreeBranch(tree, dir_.Wide(), expand, nullptr));
    // The flag given to the scan decides whether new nodes start expanded.
    EXPECT_EQ(tree.FindNode(dir_.Wide("a"))->expanded != 0, expand);
  }
}

class TreeScanWindowTest : public TreeScanTest {
 protected:
  // device_ is declared before console_, so it exists when console_ takes ownership of it. device_
  // itself is only a borrowed pointer.
  TreeScanWindowTest() : device_(new HeadlessDevice), console_(std::unique_ptr<ConsoleDevice>(device_)) {}
  void SetUp() override {
    TreeScanTest::SetUp();
    // The scan window uses the global console, so it is set here and cleared in TearDown before
    // console_ is destroyed.
    g_console = &console_;
  }
  void TearDown() override {
    g_console = nullptr;
    TreeScanTest::TearDown();
  }
  HeadlessDevice* device_;
  CConsole console_;
};

TEST_F(TreeScanWindowTest, AKeyAbandonsAWholeScanAndLeavesNoTree) {
  dir_.Dir("a");
  // A tree rooted at the test's directory: its whole scan is small.
  CTree tree(L'/', 1, dir_.Wide());
  TConsoleEvent key;
  key.type = TConsoleEvent::kKey;
  key.key = 'x';
  // The key is queued before the scan starts, so the first check for a key finds it.
  console_.PutEvent(key);
  EXPECT_FALSE(ScanTreeWithProgress(tree, tree.RootPath()));
  EXPECT_FALSE(tree.IsLoaded());
  EXPECT_EQ(tree.Root()->child, nullptr);
  EXPECT_TRUE(console_.Queue().IsEmpty()) << "the key that abandons is taken";
}

TEST_F(TreeScanWindowTest, ACompletedWholeScanIsLoadedAndSaved) {
  dir_.Dir("a");
  CTree tree(L'/', 1, dir_.Wide());
  EXPECT_TRUE(ScanTreeWithProgress(tree, tree.RootPath()));
  EXPECT_TRUE(tree.IsLoaded());
  EXPECT_FALSE(tree.IsModified());
  struct stat st;
  // A completed scan wrote the tree file into data_, and the tree is left unmodified.
  EXPECT_EQ(stat((data_ / "vk2tree.dat").c_str(), &st), 0);
  EXPECT_NE(tree.FindNode(dir_.Wide("a")), nullptr);
}

}  // namespace
