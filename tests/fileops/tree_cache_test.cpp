// The tree follows the file operations: directories made, removed, moved
// and copied by the real commands change their nodes.

#include <gtest/gtest.h>

#include "fileops/copy_command.h"
#include "fileops/delete.h"
#include "fileops/make_directory.h"
#include "panels/tree.h"
#include "panels/tree_set.h"
#include "tests/fileops/panel_command_test_support.h"

namespace {

// Writes a node as its name followed by its children in list order, comma-separated in brackets,
// recursively. A leaf is its bare name and a null node is "(missing)", so
// "left(empty,tree(inner))" holds a whole subtree in one string.
std::wstring ShapeOf(const CTreeNode* node) {
  if (!node) return L"(missing)";
  std::wstring text = node->name;
  if (!node->child) return text;
  text += L"(";
  for (const CTreeNode* c = node->child; c; c = c->next) {
    if (c != node->child) text += L",";
    text += ShapeOf(c);
  }
  return text + L")";
}

class TreeCacheTest : public PanelCommandTest {
 protected:
  // A fresh root tree, marked loaded and load-tried, becomes the only tree in the set.
  // left/tree/inner is added and the modified flag cleared, so IsModified in a test reflects only
  // the command under test.
  void SetUp() override {
    PanelCommandTest::SetUp();
    g_settings.treeDir = W("");
    TreeSet().FreeAll();
    tree_ = TreeSet().Adopt(std::make_unique<CTree>(L'/', RootVolumeIdentifier()));
    tree_->SetLoaded(true);
    tree_->SetLoadTried(true);
    InstallTreeCacheHooks();
    Write("left/tree/inner/file", "x");
    MakeDir("left/empty");
    ReadPanels();
    tree_->AddPath(W("left/tree/inner"));
    tree_->SetModified(false);
  }
  void TearDown() override {
    // The hooks go back to a default TreeCacheHooks before the trees are freed, and both happen
    // before the base restores its reread hooks.
    g_treeCacheHooks = TreeCacheHooks();
    TreeSet().FreeAll();
    PanelCommandTest::TearDown();
  }
  std::wstring Shape(const std::string& relative) const { return ShapeOf(tree_->FindNode(W(relative))); }
  // The source is the entry under the cursor on the left panel, and the destination is passed as
  // the typed target while CopyMoveFiles runs under Drive.
  PanelCommandResult MoveOrCopy(const wchar_t* name, int flags, const std::string& destination) {
    PutCursorOn(left_, name);
    const Westring target = W(destination);
    return Drive([&] { return CopyMoveFiles(left_, right_, flags, &target); });
  }

  CTree* tree_ = nullptr;
};

TEST_F(TreeCacheTest, AMadeDirectoryJoinsTheTree) {
  ASSERT_TRUE(CreateNewDirectory(W("left/new")));
  EXPECT_EQ(Shape("left"), L"left(empty,new,tree(inner))");
  EXPECT_TRUE(tree_->IsModified());
}

TEST_F(TreeCacheTest, ARemovedDirectoryLeavesTheTree) {
  EXPECT_EQ(DeleteDirectory(W("left/empty")), 1);
  EXPECT_EQ(Shape("left"), L"left(tree(inner))");
  EXPECT_TRUE(tree_->IsModified());
}

TEST_F(TreeCacheTest, AMovedDirectoryTakesItsSubtreeAlong) {
  const PanelCommandResult result = MoveOrCopy(L"tree", kCopyMoveMove, "right");
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(Shape("left"), L"left(empty)");
  EXPECT_EQ(Shape("right"), L"right(tree(inner))");
}

// Moving to a new name in the same directory keeps the whole subtree under the new name.
TEST_F(TreeCacheTest, ARenamedDirectoryIsRenamedInTheTree) {
  MoveOrCopy(L"tree", kCopyMoveMove, "left/renamed");
  EXPECT_EQ(Shape("left"), L"left(empty,renamed(inner))");
}

TEST_F(TreeCacheTest, ACopiedDirectoryCopiesItsSubtree) {
  MoveOrCopy(L"tree", 0, "right");
  EXPECT_EQ(Shape("left"), L"left(empty,tree(inner))");
  EXPECT_EQ(Shape("right"), L"right(tree(inner))");
}

}  // namespace
