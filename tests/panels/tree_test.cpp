// The tree of directory names: paths to nodes and back, the changes the
// file operations make, the children a read brings in line, sizes, and
// what the views see.

#include "panels/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/panels/tree_test_support.h"

namespace {

// An ASSERT inside a void helper returns only from the helper, so the calling test goes on after a
// failed add. The message names the path that failed.
void AddAll(CTree& tree, std::initializer_list<const wchar_t*> paths) {
  for (const wchar_t* path : paths) ASSERT_NE(tree.AddPath(Westring(path)), nullptr) << Utf8(path);
}

// Paths added out of order still give name-ordered children. Adding /usr/lib makes /usr on the
// way, so the later /usr adds nothing. PathOf turns each found node back into the path it was
// found by. A relative path finds nothing.
TEST(TreeModel, PathsMakeTheirNodesInNameOrderAndComeBack) {
  CTree tree(L'/', 1);
  AddAll(tree, {L"/usr/lib", L"/home/b", L"/home/a", L"/usr", L"/etc"});
  EXPECT_EQ(Shape(tree.Root()), L"/(etc,home(a,b),usr(lib))");
  for (const wchar_t* path : {L"/", L"/home", L"/home/a", L"/usr/lib"}) {
    SCOPED_TRACE(Utf8(path));
    const CTreeNode* node = tree.FindNode(Westring(path));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::wstring(tree.PathOf(node).c_str()), path);
  }
  EXPECT_EQ(tree.FindNode(Westring(L"/home/c")), nullptr);
  EXPECT_EQ(tree.FindNode(Westring(L"home")), nullptr);
  // The root is level 0, so /usr is 1 and /usr/lib is 2.
  EXPECT_EQ(tree.FindNode(Westring(L"/usr/lib"))->level, 2);
  // The names are compared with case.
  EXPECT_EQ(tree.FindNode(Westring(L"/HOME")), nullptr);
}

// The tree's root is the archive path itself. "/x/a.zipper" shares the text but is no path under
// the archive, and a path outside the archive cannot be added.
TEST(TreeModel, AnArchiveTreeHoldsOnlyPathsInsideTheArchive) {
  CTree tree(L'/', 0, Westring(L"/x/a.zip"), true);
  AddAll(tree, {L"/x/a.zip/src/lib"});
  struct Case {
    const wchar_t* path;
    const wchar_t* found;  // the path of the node found, or null
  } cases[] = {
      {L"/x/a.zip", L"/x/a.zip"},
      {L"/x/a.zip/src", L"/x/a.zip/src"},
      {L"/x/a.zip/src/lib", L"/x/a.zip/src/lib"},
      {L"/x/a.zipper", nullptr},
      {L"/x", nullptr},
      {L"/x/a.zip/doc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    const CTreeNode* node = tree.FindNode(Westring(c.path));
    if (!c.found) {
      EXPECT_EQ(node, nullptr);
      continue;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::wstring(tree.PathOf(node).c_str()), c.found);
  }
  EXPECT_EQ(tree.AddPath(Westring(L"/elsewhere")), nullptr);
}

// A name holding the separator, or an empty name, is refused. A chain of kMaxTreeLevel nodes fits,
// and one more level is refused.
TEST(TreeModel, NodesRefuseNamesWithSlashesAndLevelsPastTheLast) {
  CTree tree(L'/', 1);
  EXPECT_EQ(tree.AddChild(tree.Root(), L"a/b"), nullptr);
  EXPECT_EQ(tree.AddChild(tree.Root(), L""), nullptr);
  CTreeNode* node = tree.Root();
  for (int level = 1; level <= kMaxTreeLevel; ++level) {
    node = tree.AddChild(node, L"d");
    ASSERT_NE(node, nullptr) << level;
  }
  EXPECT_EQ(node->level, kMaxTreeLevel);
  EXPECT_EQ(tree.AddChild(node, L"deeper"), nullptr);
}

// Each case starts from /a/x/y and /b/c. Moving over /b replaces b, and c with it, by a's subtree.
// A refused move leaves the shape unchanged. The copy's children sort as a, c.
TEST(TreeModel, TheFileOperationsChangeTheNodes) {
  struct Case {
    const char* what;
    void (*change)(CTree& tree);
    const wchar_t* shape;
  } cases[] = {
      {"remove a subtree", [](CTree& t) { t.Remove(t.FindNode(Westring(L"/a"))); }, L"/(b(c))"},
      {"remove the root's children", [](CTree& t) { t.Remove(t.Root()); }, L"/"},
      {"rename in place", [](CTree& t) { EXPECT_TRUE(t.Move(Westring(L"/a"), Westring(L"/z"))); },
       L"/(b(c),z(x(y)))"},
      {"move under another parent, made on the way",
       [](CTree& t) { EXPECT_TRUE(t.Move(Westring(L"/a/x"), Westring(L"/b/n/x2"))); }, L"/(a,b(c,n(x2(y))))"},
      {"move over an existing directory", [](CTree& t) { EXPECT_TRUE(t.Move(Westring(L"/a"), Westring(L"/b"))); },
       L"/(b(x(y)))"},
      {"move into itself is refused",
       [](CTree& t) { EXPECT_FALSE(t.Move(Westring(L"/a"), Westring(L"/a/x/a"))); }, L"/(a(x(y)),b(c))"},
      {"move of an unknown directory is refused",
       [](CTree& t) { EXPECT_FALSE(t.Move(Westring(L"/q"), Westring(L"/r"))); }, L"/(a(x(y)),b(c))"},
      {"copy keeps the source", [](CTree& t) { EXPECT_TRUE(t.Copy(Westring(L"/a"), Westring(L"/b/a"))); },
       L"/(a(x(y)),b(a(x(y)),c))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTree tree(L'/', 1);
    AddAll(tree, {L"/a/x/y", L"/b/c"});
    c.change(tree);
    EXPECT_EQ(Shape(tree.Root()), c.shape);
  }
}

// d is level 3, so the moved x becomes level 4 and y level 5. The sizes travel with the nodes, and
// the parent link is set to d.
TEST(TreeModel, AMovedSubtreeKeepsItsSizesAndTakesItsNewLevels) {
  CTree tree(L'/', 1);
  AddAll(tree, {L"/a/x/y", L"/b/c/d"});
  tree.FindNode(Westring(L"/a/x"))->size = 10;
  tree.FindNode(Westring(L"/a/x/y"))->size = 5;
  ASSERT_TRUE(tree.Move(Westring(L"/a/x"), Westring(L"/b/c/d/x")));
  const CTreeNode* moved = tree.FindNode(Westring(L"/b/c/d/x"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->level, 4);
  EXPECT_EQ(moved->size, 10);
  EXPECT_EQ(moved->child->level, 5);
  EXPECT_EQ(moved->child->size, 5);
  EXPECT_EQ(moved->parent, tree.FindNode(Westring(L"/b/c/d")));
}

// The names come in any order and may repeat. The result is sorted, with the twin d made once.
// Kept nodes keep their children, as a keeps x. The return value tells whether anything was added
// or removed.
TEST(TreeModel, ARereadBringsTheChildrenInLineKeepingWhatStays) {
  struct Case {
    const char* what;
    std::vector<const wchar_t*> found;
    const wchar_t* shape;
    bool changed;
  } cases[] = {
      {"nothing new", {L"c", L"a", L"b"}, L"d(a(x),b,c)", false},
      {"one gone, one new, twins once", {L"b", L"d", L"d", L"a"}, L"d(a(x),b,d)", true},
      {"all gone", {}, L"d", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTree tree(L'/', 1);
    AddAll(tree, {L"/d/a/x", L"/d/b", L"/d/c"});
    CTreeNode* d = tree.FindNode(Westring(L"/d"));
    tree.FindNode(Westring(L"/d/b"))->size = 7;
    std::vector<Westring> names;
    for (const wchar_t* name : c.found) names.emplace_back(name);
    EXPECT_EQ(tree.SyncChildren(d, names), c.changed);
    EXPECT_EQ(Shape(d), c.shape);
    // What stayed is the same node, with its size and its children.
    if (const CTreeNode* b = tree.FindNode(Westring(L"/d/b"))) {
      EXPECT_EQ(b->size, 7);
    }
    for (const CTreeNode* child = d->child; child; child = child->next) EXPECT_EQ(child->parent, d);
  }
}

// A size of -1 marks it unknown. The subtree of /a sums a, b, c and d, so 1 + 10 + 100 + 1000 =
// 1111. The unknown /e outside it does not spoil that. total starts at 12345, so a known result
// must overwrite it.
TEST(TreeModel, ASubtreeSizeIsKnownOnlyWhenEveryPartIs) {
  CTree tree(L'/', 1);
  AddAll(tree, {L"/a/b/c", L"/a/d", L"/e"});
  struct Case {
    const char* what;
    int64_t a, b, c, d;
    bool known;
    uint64_t total;
  } cases[] = {
      {"all known", 1, 10, 100, 1000, true, 1111},
      {"a leaf unknown", 1, 10, -1, 1000, false, 0},
      {"the top unknown", -1, 10, 100, 1000, false, 0},
      {"zeros are sizes too", 0, 0, 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.FindNode(Westring(L"/a"))->size = c.a;
    tree.FindNode(Westring(L"/a/b"))->size = c.b;
    tree.FindNode(Westring(L"/a/b/c"))->size = c.c;
    tree.FindNode(Westring(L"/a/d"))->size = c.d;
    // A node outside the subtree never counts.
    tree.FindNode(Westring(L"/e"))->size = -1;
    uint64_t total = 12345;
    EXPECT_EQ(CTree::SubtreeSize(tree.FindNode(Westring(L"/a")), total), c.known);
    if (c.known) {
      EXPECT_EQ(total, c.total);
    }
  }
}

// VisibleNodes lists depth first, and the root starts expanded. Expanding /a with the last
// argument true also opens b, so c shows. The same call on /a/b with false closes only b. Reveal
// opens every ancestor of c.
TEST(TreeModel, TheViewsSeeOnlyWhatIsExpanded) {
  CTree tree(L'/', 1);
  AddAll(tree, {L"/a/b/c", L"/a/d", L"/e"});
  auto visible = [&tree] {
    std::vector<CTreeNode*> nodes;
    tree.VisibleNodes(nodes);
    std::wstring text;
    for (CTreeNode* n : nodes) text += std::wstring(n->name) + L" ";
    return text;
  };
  EXPECT_EQ(visible(), L"/ a e ");
  CTree::SetExpanded(tree.FindNode(Westring(L"/a")), true, true);
  EXPECT_EQ(visible(), L"/ a b c d e ");
  CTree::SetExpanded(tree.FindNode(Westring(L"/a/b")), false, false);
  EXPECT_EQ(visible(), L"/ a b d e ");
  CTree::SetExpanded(tree.FindNode(Westring(L"/a")), false, true);
  EXPECT_EQ(visible(), L"/ a e ");
  CTree::Reveal(tree.FindNode(Westring(L"/a/b/c")));
  EXPECT_EQ(visible(), L"/ a b c d e ");
}

// Reset keeps only the root, expanded, gives the tree a new generation number and marks it
// unloaded.
TEST(TreeModel, AResetStartsANewGenerationWithTheRootAlone) {
  CTree tree(L'/', 1);
  AddAll(tree, {L"/a"});
  tree.SetLoaded(true);
  const unsigned before = tree.Generation();
  tree.Reset();
  EXPECT_NE(tree.Generation(), before);
  EXPECT_EQ(Shape(tree.Root()), L"/");
  EXPECT_FALSE(tree.IsLoaded());
  EXPECT_TRUE(tree.Root()->expanded);
}

}  // namespace
