// The directory tree of one file system (or of one archive listing): every
// directory name linked to its parent, first child and next sibling, with
// the size of the files directly inside each directory once it is known.
//
// A tree of a whole file system holds hundreds of thousands of nodes, so a
// node carries its name inline and lives in the tree's memory pool; nodes
// taken out stay in the pool until the tree is reset, so that a pointer
// kept by a tree view never points into freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory_pool.h"
#include "core/westring.h"

// The deepest level a node may have: the data file writes a level as the
// one character '0' + level, and 'o' (63) is the last it accepts.
constexpr int kMaxTreeLevel = 63;

class CTreeNode {
 public:
  CTreeNode* next;    // the next sibling
  CTreeNode* child;   // the first child
  CTreeNode* parent;  // null for the root
  int64_t size;       // bytes of the files directly inside; -1 while unknown
  uint8_t level;      // 0 for the root; always the parent's level + 1
  uint8_t expanded;   // the children are shown in the tree views
  wchar_t name[1];    // NUL-terminated; the node extends past it

  // Only the tree makes nodes, in its pool.
  CTreeNode() = delete;
  CTreeNode(const CTreeNode&) = delete;
  CTreeNode& operator=(const CTreeNode&) = delete;

  bool HasChildren() const noexcept { return child != nullptr; }
  // The next node in pre-order (a node, its children, then its next
  // sibling); with visibleOnly the children of collapsed nodes are passed
  // over. Null after the last.
  CTreeNode* NextInOrder(bool visibleOnly) const noexcept;
  // The last child, or null.
  CTreeNode* LastChild() const noexcept;
};

// Which file system a tree belongs to: the first character of its paths
// (a drive character; '/' on this system) and a volume identifier that
// stays the same for that file system from run to run.
struct TTreeKey {
  wchar_t drive;
  uint32_t volume;
};

class CTree {
 public:
  // rootName is "/" for a file system; a tree of an archive listing is
  // rooted at the archive file's path, so that its node paths are the
  // panel paths inside the archive.
  CTree(wchar_t drive, uint32_t volume, const Westring& rootName = Westring(L"/"), bool panelOwned = false);
  ~CTree();
  CTree(const CTree&) = delete;
  CTree& operator=(const CTree&) = delete;

  const TTreeKey& Key() const noexcept { return key_; }
  wchar_t Drive() const noexcept { return key_.drive; }
  uint32_t Volume() const noexcept { return key_.volume; }
  CTreeNode* Root() const noexcept { return root_; }
  const Westring& RootPath() const noexcept { return rootPath_; }

  // Read from the data file or scanned; only a loaded tree is saved.
  bool IsLoaded() const noexcept { return loaded_; }
  void SetLoaded(bool loaded) noexcept { loaded_ = loaded; }
  // Changed since it was loaded, scanned or saved.
  bool IsModified() const noexcept { return modified_; }
  void SetModified(bool modified) noexcept { modified_ = modified; }
  // Made for an archive listing: the panel owns it and it is never saved.
  bool IsPanelOwned() const noexcept { return panelOwned_; }
  // Loading from the data file was tried once already (it is not tried
  // again, which would drop what re-reads have added since).
  bool LoadTried() const noexcept { return loadTried_; }
  void SetLoadTried(bool tried) noexcept { loadTried_ = tried; }

  // Every node released; the root alone remains, expanded, size unknown.
  // Not loaded, not modified.
  void Reset();
  // Grows with every Reset: a view that kept node pointers from an older
  // generation must build its list again before it touches them.
  unsigned Generation() const noexcept { return generation_; }
  // Nodes made since the last reset, the root included.
  size_t NodeCount() const noexcept { return nodeCount_; }

  // A new last child of parent (level + 1, size unknown, expanded with
  // expanded). Null when parent is already at kMaxTreeLevel, the name is
  // empty or holds '/', or memory runs out.
  CTreeNode* AddChild(CTreeNode* parent, const wchar_t* name, int length = -1, bool expanded = false);
  // The first child of parent named exactly name, or null.
  static CTreeNode* FindChild(const CTreeNode* parent, const wchar_t* name) noexcept;

  // The node of an absolute, normalised path, or null (also for paths
  // outside the tree's root).
  CTreeNode* FindNode(const Westring& path) const;
  // The same, the missing nodes on the way made (collapsed, size unknown)
  // in their place among their siblings by name, or, without sorted, at
  // the end (for many additions, followed by one SortChildren). Null
  // outside the root or below kMaxTreeLevel.
  CTreeNode* AddPath(const Westring& path, bool sorted = true);
  // The deepest node on the way to path: the root at least, for a path
  // inside the tree; null outside.
  CTreeNode* NearestNode(const Westring& path) const;
  // The path of node: the root's name and the names below it joined with
  // '/'.
  Westring PathOf(const CTreeNode* node) const;

  // Takes node and everything below it out of the tree; the root only
  // loses its children.
  void Remove(CTreeNode* node) noexcept;
  // The node of from with its subtree put at to, under its new name and
  // parent (the missing nodes on the way to the parent made); an existing
  // node at to is replaced. False when from is not in the tree or to lies
  // inside from or outside the root. The moved nodes are new ones, so
  // that their names fit.
  bool Move(const Westring& from, const Westring& to);
  // A copy of the subtree of from at to, sizes included; false as Move.
  bool Copy(const Westring& from, const Westring& to);

  // Sorts every node's children by name, with a plain comparison of the
  // characters.
  void SortChildren();
  // Expands (or collapses) node, and with wholeSubtree every node below.
  static void SetExpanded(CTreeNode* node, bool expanded, bool wholeSubtree) noexcept;
  // Expands every ancestor of node, so that it becomes visible.
  static void Reveal(CTreeNode* node) noexcept;
  // Every node from the root down that the views show, in pre-order.
  void VisibleNodes(std::vector<CTreeNode*>& out) const;

  // The total of node's size and the sizes of all nodes below it; false
  // when one of them is unknown. A node gets a size only from a read of
  // its directory, which also brings its children up to date, so a known
  // total is the size of the whole directory tree.
  static bool SubtreeSize(const CTreeNode* node, uint64_t& total) noexcept;

  // Brings the children of node in line with names (the subdirectories a
  // read found): missing ones are made, those no longer there removed;
  // true when anything changed. names is sorted in place.
  bool SyncChildren(CTreeNode* node, std::vector<Westring>& names);

 private:
  CTreeNode* NewNode(const wchar_t* name, int length);
  // The components of path below the root, or false outside the root.
  bool Components(const Westring& path, std::vector<Westring>& parts) const;
  // A new node like source (same name) under parent, with copies of
  // source's children.
  CTreeNode* CopySubtree(const CTreeNode* source, CTreeNode* parent, const wchar_t* name);
  void Unlink(CTreeNode* node) noexcept;
  void Append(CTreeNode* parent, CTreeNode* node) noexcept;

  TTreeKey key_;
  Westring rootPath_;
  bool loaded_ = false;
  bool modified_ = false;
  bool panelOwned_;
  bool loadTried_ = false;
  std::unique_ptr<MemoryPool> pool_;
  CTreeNode* root_ = nullptr;
  size_t nodeCount_ = 0;
  unsigned generation_ = 0;
};
