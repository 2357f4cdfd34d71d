// The tree data file: its exact bytes, what loading makes of good, foreign
// and damaged files, and a save that fails without harming the file it was
// to replace.

#include "panels/tree_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/utf8.h"
#include "panels/tree.h"
#include "panels/tree_set.h"
#include "tests/panels/tree_test_support.h"

namespace {

// Written least significant byte first, kVolume gives the four bytes of kHeader. A file whose
// header is other bytes counts as foreign.
constexpr uint32_t kVolume = 0x04030201;
const std::string kHeader("\x01\x02\x03\x04", 4);

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // trunc makes each call replace the whole file, so the cases in a loop do not mix.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TreeFileTest : public TreeFixture {
 protected:
  // The wide path goes to the API under test, and the narrow one to the stream and stat helpers.
  Westring File() const { return data_.Wide("vk2tree.dat"); }
  std::string FilePath() const { return data_ / "vk2tree.dat"; }
};

TEST_F(TreeFileTest, TheFileHoldsTheVolumeAndOneLinePerNodeInSortedPreOrder) {
  CTree tree(L'/', kVolume);
  // Made in the order a scan might find them, not in name order.
  CTreeNode* b = tree.AddChild(tree.Root(), L"b");
  CTreeNode* a = tree.AddChild(tree.Root(), L"a");
  tree.AddChild(a, L"y");
  tree.AddChild(a, L"x");
  tree.AddChild(b, L"\x00e9t\x00e9");  // é, two bytes each in UTF-8
  tree.SetLoaded(true);
  ASSERT_EQ(SaveTreeFile(tree, File()), 0);
  // Each line is one level byte, '0' plus the depth, then the name and '\n'. The root is "0/".
  // Children are written by name (a before b, x before y) no matter the order they were added.
  EXPECT_EQ(ReadBytes(FilePath()), kHeader + "0/\n1a\n2x\n2y\n1b\n2\xC3\xA9t\xC3\xA9\n");
  // A successful save clears the modified flag.
  EXPECT_FALSE(tree.IsModified());
}

TEST_F(TreeFileTest, ARoundTripGivesTheSameTreeWithSizesUnknown) {
  CTree saved(L'/', kVolume);
  saved.AddPath(Westring(L"/usr/share/doc"));
  saved.AddPath(Westring(L"/home/u/.hidden"));
  // A name that is not UTF-8 keeps its bytes.
  saved.AddPath(PathFromBytes("/raw/\xFF\xFE"));
  // This size is not written to the file, so after loading it is -1.
  saved.FindNode(Westring(L"/usr"))->size = 99;
  saved.SetLoaded(true);
  ASSERT_EQ(SaveTreeFile(saved, File()), 0);
  for (bool expandAll : {false, true}) {
    SCOPED_TRACE(expandAll ? "ExpandedTrees on" : "ExpandedTrees off");
    CTree loaded(L'/', kVolume);
    EXPECT_EQ(LoadTreeFile(loaded, File(), expandAll), kTreeFileLoaded);
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(Shape(loaded.Root()), Shape(saved.Root()));
    EXPECT_NE(loaded.FindNode(PathFromBytes("/raw/\xFF\xFE")), nullptr);
    const CTreeNode* usr = loaded.FindNode(Westring(L"/usr"));
    ASSERT_NE(usr, nullptr);
    EXPECT_EQ(usr->size, -1);
    // With expandAll every loaded node is expanded, and without it none is. The root is expanded
    // both ways.
    EXPECT_EQ(usr->expanded != 0, expandAll);
    EXPECT_TRUE(loaded.Root()->expanded);
  }
}

TEST_F(TreeFileTest, LoadingTakesWhatTheFileHoldsAndStopsAtDamage) {
  struct Case {
    const char* what;
    std::string bytes;  // after a header of the tree's volume unless foreign
    TreeFileResult result;
    const wchar_t* shape;
    bool loaded;
    bool foreign = false;
  } cases[] = {
      {"a jump of levels still makes a child", "0/\n2src\n1b\n", kTreeFileLoaded, L"/(b,src)", true},
      {"climbing back finds the parent", "0/\n1a\n3b\n2c\n1d\n", kTreeFileLoaded, L"/(a(b,c),d)", true},
      {"a level byte out of range ends the file", "0/\n1a\n\x7f" "bad\n1b\n", kTreeFileDamaged, L"/(a)", true},
      {"a level above 63 ends the file", "0/\n1a\np" "deep\n", kTreeFileDamaged, L"/(a)", true},
      {"a cut last line", "0/\n1a\n1b", kTreeFileDamaged, L"/(a)", true},
      {"a second root", "0/\n1a\n0x\n1y\n", kTreeFileDamaged, L"/(a)", true},
      {"a name with a slash", "0/\n1a\n1b/c\n", kTreeFileDamaged, L"/(a)", true},
      {"an empty name", "0/\n1\n1b\n", kTreeFileDamaged, L"/", false},
      {"damage before any directory", "x\n", kTreeFileDamaged, L"/", false},
      {"nothing after the header", "", kTreeFileLoaded, L"/", false},
      {"another volume's file", "0/\n1a\n", kTreeFileForeign, L"/", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Four bytes of 0x09 stand in for a header whose bytes differ from kHeader.
    WriteBytes(FilePath(), (c.foreign ? std::string("\x09\x09\x09\x09", 4) : kHeader) + c.bytes);
    CTree tree(L'/', kVolume);
    // The "/old" node is gone in every case, even when nothing is loaded.
    tree.AddPath(Westring(L"/old"));  // what was there before goes
    EXPECT_EQ(LoadTreeFile(tree, File(), false), c.result);
    EXPECT_EQ(Shape(tree.Root()), c.shape);
    EXPECT_EQ(tree.IsLoaded(), c.loaded);
    // A damaged file is written whole at the next save.
    EXPECT_EQ(tree.IsModified(), c.loaded && c.result == kTreeFileDamaged);
  }
}

TEST_F(TreeFileTest, MissingAndShortFilesLeaveTheRootAlone) {
  CTree tree(L'/', kVolume);
  // No file gives kTreeFileMissing and leaves the tree not loaded.
  EXPECT_EQ(LoadTreeFile(tree, File(), false), kTreeFileMissing);
  EXPECT_FALSE(tree.IsLoaded());
  WriteBytes(FilePath(), "\x01\x02");
  // Two bytes cannot hold the four-byte header, so the file counts as foreign rather than damaged.
  EXPECT_EQ(LoadTreeFile(tree, File(), false), kTreeFileForeign);
  EXPECT_EQ(Shape(tree.Root()), L"/");
}

TEST_F(TreeFileTest, ANameOf300BytesOrMoreComesBackCutAt299) {
  const std::string longName(300, 'n');
  // Both names are too long (300 and 303 bytes). Each comes back as its own child of 299
  // characters, and the load still succeeds.
  WriteBytes(FilePath(), kHeader + "0/\n1" + longName + "\n1" + longName + "xyz\n");
  CTree tree(L'/', kVolume);
  EXPECT_EQ(LoadTreeFile(tree, File(), false), kTreeFileLoaded);
  ASSERT_NE(tree.Root()->child, nullptr);
  EXPECT_EQ(std::wcslen(tree.Root()->child->name), 299u);
  ASSERT_NE(tree.Root()->child->next, nullptr);
  EXPECT_EQ(std::wcslen(tree.Root()->child->next->name), 299u);
}

TEST_F(TreeFileTest, AForeignFileIsOverwrittenAtTheNextSave) {
  WriteBytes(FilePath(), std::string("\x09\x09\x09\x09", 4) + "0/\n1theirs\n");
  // The tree comes from the shared TreeSet, and the foreign file does not load into it.
  CTree& tree = *TreeSet().Get(FileSystemTreeKey());
  EXPECT_FALSE(tree.IsLoaded());
  tree.AddPath(Westring(L"/ours"));
  tree.SetLoaded(true);
  ASSERT_TRUE(SaveTreeReporting(tree));
  CTree again(L'/', RootVolumeIdentifier());
  EXPECT_EQ(LoadTreeFile(again, File(), false), kTreeFileLoaded);
  EXPECT_EQ(Shape(again.Root()), L"/(ours)");
  // Overwriting a foreign file reports no problem.
  EXPECT_TRUE(problems_.empty());
}

TEST_F(TreeFileTest, ADamagedFileIsReportedWhenTheSetLoadsIt) {
  const uint32_t volume = RootVolumeIdentifier();
  std::string header;
  // The header is built least significant byte first from the real root volume, so the file
  // matches this machine's tree.
  for (int i = 0; i < 4; ++i) header += char((volume >> (8 * i)) & 0xFF);
  WriteBytes(FilePath(), header + "0/\n1a\n1b");
  // Getting the file system tree loads the file. The cut last line keeps /(a) and reports one
  // problem naming the file.
  CTree& tree = FileSystemTree();
  EXPECT_TRUE(tree.IsLoaded());
  EXPECT_EQ(Shape(tree.Root()), L"/(a)");
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problemDetails_[0], std::wstring(File().c_str()));
}

TEST_F(TreeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  WriteBytes(FilePath(), kHeader + "0/\n1good\n");
  // A file size limit makes the write fail part of the way.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    // 16 bytes hold the old file but not 100 directory lines, so the save fails part of the way.
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    CTree tree(L'/', kVolume);
    for (int i = 0; i < 100; ++i) {
      const Westring name = FromUtf8(Estring::Printf("directory%d", i));
      tree.AddChild(tree.Root(), name.c_str());
    }
    tree.SetLoaded(true);
    tree.SetModified(true);
    const int error = SaveTreeFile(tree, File());
    // The child reports success only if the save returned EFBIG and the tree stayed modified.
    _exit(error == EFBIG && tree.IsModified() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBytes(FilePath()), kHeader + "0/\n1good\n");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(data_.Path())) {
    (void)e;
    ++files;
  }
  // The data directory holds just the old tree file, so nothing from the failed save is left
  // behind.
  EXPECT_EQ(files, 1);
}

TEST_F(TreeFileTest, AnUnwritableDirectoryIsReportedAndTheTreeStaysModified) {
  // This directory does not exist, so opening the file there fails with ENOENT, which is 2.
  g_settings.treeDir = data_.Wide("missing");
  CTree& tree = LoadedTree();
  tree.AddPath(Westring(L"/a"));
  tree.SetModified(true);
  EXPECT_FALSE(SaveTreeReporting(tree));
  // A failed save keeps the tree modified, so a later save tries again.
  EXPECT_TRUE(tree.IsModified());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0], L"Error writing tree data file: No such file or directory (2)");
}

TEST_F(TreeFileTest, TheFileLivesInTreeDirOrInTheUserDataDirectory) {
  g_settings.treeDir = Westring(L"/some/dir/");
  // A treeDir ending in '/' is joined without a second slash.
  EXPECT_EQ(std::wstring(TreeDataFilePath(false).c_str()), L"/some/dir/vk2tree.dat");
  g_settings.treeDir.Clear();
  const char* oldHome = getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  // With treeDir empty, the path is built from HOME. HOME is pointed at the temporary directory
  // and restored at the end.
  setenv("HOME", data_.Path().c_str(), 1);
  EXPECT_EQ(std::wstring(TreeDataFilePath(false).c_str()), std::wstring(data_.Wide(".vkl/vktree.dat").c_str()));
  struct stat st;
  // Reading makes nothing; writing makes the directory, private.
  EXPECT_NE(stat((data_ / ".vkl").c_str(), &st), 0);
  // The argument true makes the directory, with mode 0700 as checked below.
  TreeDataFilePath(true);
  ASSERT_EQ(stat((data_ / ".vkl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
