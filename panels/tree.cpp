/*
 * Implements the directory tree. Nodes are carved from the tree's memory pool with their names
 * stored inline, and are linked by parent, first child and next sibling. FindNode, NearestNode,
 * AddPath and Copy all go through Components, which turns a path below the root path into its
 * names or rejects it, and then match children by exact name. Nodes are never freed one by one:
 * Remove and Unlink only detach them, and Reset replaces the whole pool and raises the generation.
 * Walks use NextInOrder or an explicit stack instead of recursion.
 */
#include "panels/tree.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>

#include "panels/path_parts.h"

namespace {

// Nodes are carved from the pool without padding of their own.
constexpr size_t kNodeAlignment = alignof(CTreeNode);

// The name's characters and its NUL follow the fixed fields, and the total is rounded up to the
// node alignment so the next node carved after it starts aligned; with name at offset 36, a 4-byte
// wchar_t and an alignment of 8, a 3-character name needs 36 + 16 = 52 bytes, rounded to 56.
size_t NodeBytes(int length) {
  const size_t bytes = offsetof(CTreeNode, name) + (size_t(length) + 1) * sizeof(wchar_t);
  return (bytes + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
}

bool NameLess(const CTreeNode* a, const CTreeNode* b) { return std::wcscmp(a->name, b->name) < 0; }

// An explicit length can reach past a NUL, so an embedded NUL is rejected along with '/' and an
// empty name.
bool IsValidName(const wchar_t* name, int length) {
  if (length <= 0) return false;
  for (int i = 0; i < length; ++i)
    if (name[i] == L'/' || name[i] == L'\0') return false;
  return true;
}

// The children of node in a vector, in list order.
std::vector<CTreeNode*> ChildrenOf(const CTreeNode* node) {
  std::vector<CTreeNode*> children;
  for (CTreeNode* c = node->child; c; c = c->next) children.push_back(c);
  return children;
}

// Only the first-child and sibling links are rewritten from the vector; the parent links are left
// as they are.
void Relink(CTreeNode* parent, const std::vector<CTreeNode*>& children) {
  parent->child = children.empty() ? nullptr : children.front();
  for (size_t i = 0; i < children.size(); ++i) children[i]->next = i + 1 < children.size() ? children[i + 1] : nullptr;
}

// The order is checked first, so an already sorted list costs one pass and no relinking;
// stable_sort keeps equal names in their old order.
void SortChildrenOf(CTreeNode* node) {
  if (!node->child || !node->child->next) return;
  std::vector<CTreeNode*> children = ChildrenOf(node);
  if (std::is_sorted(children.begin(), children.end(), NameLess)) return;
  std::stable_sort(children.begin(), children.end(), NameLess);
  Relink(node, children);
}

}  // namespace

// With no child to enter, the walk climbs through the ancestors to the first one that has a next
// sibling, so after the last node of a subtree comes the next sibling of the nearest ancestor that
// has one; past the root's subtree the result is null.
CTreeNode* CTreeNode::NextInOrder(bool visibleOnly) const noexcept {
  if (child && (!visibleOnly || expanded)) return child;
  for (const CTreeNode* n = this; n; n = n->parent)
    if (n->next) return n->next;
  return nullptr;
}

CTreeNode* CTreeNode::LastChild() const noexcept {
  CTreeNode* last = child;
  while (last && last->next) last = last->next;
  return last;
}

CTree::CTree(wchar_t drive, uint32_t volume, const Westring& rootName, bool panelOwned)
    : key_{drive, volume}, rootPath_(rootName), panelOwned_(panelOwned) {
  // A root path keeps no trailing '/', except the root of the file system.
  if (rootPath_.Length() > 1) rootPath_.RemoveTrailingSlash();
  // An empty root name becomes the file-system root, so the root node always has a non-empty name.
  if (rootPath_.IsEmpty()) rootPath_ = Westring(L"/");
  Reset();
}

CTree::~CTree() = default;

// Replacing pool_ releases the old pool and every node in it at once. The new root takes the root
// path as its name, and root_ is null only if the new pool cannot allocate.
void CTree::Reset() {
  ++generation_;
  pool_ = std::make_unique<MemoryPool>();
  nodeCount_ = 0;
  root_ = NewNode(rootPath_.c_str(), rootPath_.Length());
  if (root_) root_->expanded = 1;
  loaded_ = false;
  modified_ = false;
}

// Level, parent and expanded get their final values from AddChild or Reset; a size of -1 marks it
// unknown.
CTreeNode* CTree::NewNode(const wchar_t* name, int length) {
  void* memory = pool_->Allocate(NodeBytes(length));
  if (!memory) return nullptr;
  CTreeNode* node = static_cast<CTreeNode*>(memory);
  node->next = node->child = node->parent = nullptr;
  node->size = -1;
  node->level = 0;
  node->expanded = 0;
  std::wmemcpy(node->name, name, size_t(length));
  node->name[length] = L'\0';
  ++nodeCount_;
  return node;
}

// Finding the end takes one pass over the existing siblings, so a new node always lands last.
void CTree::Append(CTreeNode* parent, CTreeNode* node) noexcept {
  node->parent = parent;
  node->next = nullptr;
  if (CTreeNode* last = parent->LastChild())
    last->next = node;
  else
    parent->child = node;
}

CTreeNode* CTree::AddChild(CTreeNode* parent, const wchar_t* name, int length, bool expanded) {
  // A child of a node at kMaxTreeLevel would have a level the data file cannot write.
  if (!parent || parent->level >= kMaxTreeLevel) return nullptr;
  if (length < 0) length = int(std::wcslen(name));
  if (!IsValidName(name, length)) return nullptr;
  CTreeNode* node = NewNode(name, length);
  if (!node) return nullptr;
  node->level = uint8_t(parent->level + 1);
  node->expanded = expanded ? 1 : 0;
  Append(parent, node);
  return node;
}

// A linear scan with exact comparison; of equally named children only the first is found.
CTreeNode* CTree::FindChild(const CTreeNode* parent, const wchar_t* name) noexcept {
  if (!parent) return nullptr;
  for (CTreeNode* c = parent->child; c; c = c->next)
    if (std::wcscmp(c->name, name) == 0) return c;
  return nullptr;
}

// With root "/arc.zip", "/arc.zip/x/y" leaves "/x/y" and gives x and y, while "/arc.zip" gives no
// parts and so means the root itself. "/arc.zipper" fails because the character after the root is
// not '/'. With root "/", the whole path is split and the "/" parts are dropped.
bool CTree::Components(const Westring& path, std::vector<Westring>& parts) const {
  parts.clear();
  Westring rest;
  if (rootPath_.EqualsExact(L"/")) {
    if (path.IsEmpty() || path[0] != L'/') return false;
    rest = path;
  } else {
    const int n = rootPath_.Length();
    if (path.Length() < n || !path.Left(n).EqualsExact(rootPath_)) return false;
    if (path.Length() > n && path[n] != L'/') return false;
    rest = path.Mid(n);
  }
  const CPathParts split(rest);
  for (int i = 0; i < split.Count(); ++i) {
    const Westring* part = split.At(i);
    if (part->EqualsExact(L"/")) continue;
    parts.push_back(*part);
  }
  return true;
}

CTreeNode* CTree::FindNode(const Westring& path) const {
  std::vector<Westring> parts;
  if (!Components(path, parts)) return nullptr;
  CTreeNode* node = root_;
  for (const Westring& part : parts) {
    node = FindChild(node, part.c_str());
    if (!node) return nullptr;
  }
  return node;
}

// Unlike FindNode, a missing component ends the walk instead of failing it.
CTreeNode* CTree::NearestNode(const Westring& path) const {
  std::vector<Westring> parts;
  if (!Components(path, parts)) return nullptr;
  CTreeNode* node = root_;
  for (const Westring& part : parts) {
    CTreeNode* next = FindChild(node, part.c_str());
    if (!next) break;
    node = next;
  }
  return node;
}

// Creation fails only where AddChild does (the deepest level or an invalid name), and the nodes
// already made stay in the tree; with sorted, each new node's siblings are resorted at once.
CTreeNode* CTree::AddPath(const Westring& path, bool sorted) {
  std::vector<Westring> parts;
  if (!Components(path, parts)) return nullptr;
  CTreeNode* node = root_;
  for (const Westring& part : parts) {
    CTreeNode* next = FindChild(node, part.c_str());
    if (!next) {
      next = AddChild(node, part.c_str(), part.Length());
      if (!next) return nullptr;
      if (sorted) SortChildrenOf(node);
    }
    node = next;
  }
  return node;
}

// The root is left out of the chain because its name is the root path itself; for root "/" and
// nodes a then b the result is "/a/b".
Westring CTree::PathOf(const CTreeNode* node) const {
  if (!node) return Westring();
  std::vector<const CTreeNode*> chain;
  for (const CTreeNode* n = node; n && n->parent; n = n->parent) chain.push_back(n);
  Westring path = rootPath_;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path.AddTrailingSlash();
    path.Append((*it)->name);
  }
  return path;
}

// Only the sibling list and the node's own links change; its children stay attached to it and its
// memory stays in the pool.
void CTree::Unlink(CTreeNode* node) noexcept {
  CTreeNode* parent = node->parent;
  if (!parent) return;
  if (parent->child == node) {
    parent->child = node->next;
  } else {
    CTreeNode* before = parent->child;
    while (before && before->next != node) before = before->next;
    if (before) before->next = node->next;
  }
  node->next = nullptr;
  node->parent = nullptr;
}

void CTree::Remove(CTreeNode* node) noexcept {
  if (!node) return;
  // The root is never detached, so root_ stays valid.
  if (node == root_) {
    root_->child = nullptr;
    return;
  }
  Unlink(node);
}

// Going through AddChild recomputes levels under the new parent, so a deep target can leave out
// the lowest parts of the copy.
CTreeNode* CTree::CopySubtree(const CTreeNode* source, CTreeNode* parent, const wchar_t* name) {
  CTreeNode* top = AddChild(parent, name, -1, source->expanded != 0);
  if (!top) return nullptr;
  top->size = source->size;
  // Breadth by breadth, without recursion: a tree may be 63 levels deep and
  // wide at each.
  std::vector<std::pair<const CTreeNode*, CTreeNode*>> work{{source, top}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    // Children are appended in the source's order, so each copied node keeps its siblings' order.
    for (const CTreeNode* c = from->child; c; c = c->next) {
      CTreeNode* made = AddChild(to, c->name, -1, c->expanded != 0);
      if (!made) continue;  // below the deepest level: left out
      made->size = c->size;
      work.emplace_back(c, made);
    }
  }
  return top;
}

namespace {

// Whether path lies strictly inside base, by whole components.
bool IsInside(const Westring& path, const Westring& base) {
  // With base "/a", "/a/b" is inside while "/ab" and "/a" are not; with base "/", any longer path
  // is inside.
  if (path.Length() <= base.Length() || !path.Left(base.Length()).EqualsExact(base)) return false;
  return base.EqualsExact(L"/") || path[base.Length()] == L'/';
}

}  // namespace

bool CTree::Copy(const Westring& from, const Westring& to) {
  const CTreeNode* source = FindNode(from);
  // The root cannot be copied, and a target inside the source would let CopySubtree's walk reach
  // the nodes it is making.
  if (!source || source == root_ || to.EqualsExact(from) || IsInside(to, from)) return false;
  std::vector<Westring> parts;
  if (!Components(to, parts) || parts.empty()) return false;
  const Westring name = parts.back();
  // Backslashes are name characters here: the parent is cut at the last '/'.
  const int slash = to.FindLast(L'/');
  // "/a/b" gives the parent "/a"; "/b" has its slash at 0 and gives "/".
  const Westring parentPath = slash > 0 ? to.Left(slash) : Westring(L"/");
  CTreeNode* parent = AddPath(parentPath);
  if (!parent) return false;
  // The old node goes first, so the parent never holds two children of that name.
  if (CTreeNode* existing = FindChild(parent, name.c_str())) Remove(existing);
  CTreeNode* made = CopySubtree(source, parent, name.c_str());
  if (!made) return false;
  // CopySubtree appended the copy last, so the parent's children are sorted again.
  SortChildrenOf(parent);
  modified_ = true;
  return true;
}

bool CTree::Move(const Westring& from, const Westring& to) {
  // A move onto itself changes nothing and succeeds only when the node exists.
  if (to.EqualsExact(from)) return FindNode(from) != nullptr;
  CTreeNode* source = FindNode(from);
  if (!source || !Copy(from, to)) return false;
  // source still points into the pool after Copy, so it can be detached once the copy is in place.
  Remove(source);
  return true;
}

void CTree::SortChildren() {
  // Each node's children are relinked before NextInOrder steps into them, so the walk follows the
  // new order and visits every node once.
  for (CTreeNode* n = root_; n; n = n->NextInOrder(false)) SortChildrenOf(n);
}

void CTree::SetExpanded(CTreeNode* node, bool expanded, bool wholeSubtree) noexcept {
  if (!node) return;
  node->expanded = expanded ? 1 : 0;
  if (!wholeSubtree) return;
  // Pre-order inside the subtree: stop once the walk leaves it.
  for (CTreeNode* n = node->child; n && n != node;) {
    n->expanded = expanded ? 1 : 0;
    if (n->child) {
      n = n->child;
      continue;
    }
    while (n && n != node && !n->next) n = n->parent;
    if (!n || n == node) break;
    n = n->next;
  }
}

void CTree::Reveal(CTreeNode* node) noexcept {
  // Only ancestors are expanded; the node's own flag is unchanged.
  for (CTreeNode* n = node ? node->parent : nullptr; n; n = n->parent) n->expanded = 1;
}

void CTree::VisibleNodes(std::vector<CTreeNode*>& out) const {
  out.clear();
  // The root always comes first; nodes below a collapsed node are skipped.
  for (CTreeNode* n = root_; n; n = n->NextInOrder(true)) out.push_back(n);
}

bool CTree::SubtreeSize(const CTreeNode* node, uint64_t& total) noexcept {
  total = 0;
  if (!node) return false;
  // On false, total holds only the sizes added before the unknown one.
  for (const CTreeNode* n = node;;) {
    if (n->size < 0) return false;
    total += uint64_t(n->size);
    if (n->child) {
      n = n->child;
      continue;
    }
    while (n != node && !n->next) n = n->parent;
    if (n == node) return true;
    n = n->next;
  }
}

bool CTree::SyncChildren(CTreeNode* node, std::vector<Westring>& names) {
  if (!node) return false;
  // names is sorted with the same plain comparison as NameLess, so the loop below can merge both
  // lists in one pass.
  auto less = [](const Westring& a, const Westring& b) { return std::wcscmp(a.c_str(), b.c_str()) < 0; };
  std::sort(names.begin(), names.end(), less);
  std::vector<CTreeNode*> children = ChildrenOf(node);
  std::stable_sort(children.begin(), children.end(), NameLess);
  bool changed = false;
  std::vector<CTreeNode*> kept;
  kept.reserve(names.size());
  size_t j = 0;
  const CTreeNode* previous = nullptr;
  // Children a, c, c, d against names b, c, c: a is dropped, b is made before c, the first c is
  // kept and consumes both names, the second c is a twin, and d is dropped; kept ends as b, c.
  for (CTreeNode* child : children) {
    // Twins come only from a damaged data file.
    if (previous && std::wcscmp(previous->name, child->name) == 0) {
      changed = true;
      continue;
    }
    previous = child;
    while (j < names.size() && std::wcscmp(names[j].c_str(), child->name) < 0) {
      if (j == 0 || !names[j].EqualsExact(names[j - 1])) {
        // AddChild gives the node its level and pool memory but appends it to the live list;
        // Unlink takes it off again and clears its parent, which is restored here, and the live
        // list is rebuilt from kept at the end.
        if (CTreeNode* made = AddChild(node, names[j].c_str(), names[j].Length())) {
          Unlink(made);
          made->parent = node;
          kept.push_back(made);
          changed = true;
        }
      }
      ++j;
    }
    // A kept child keeps its subtree, size and expanded flag; repeats of its name are consumed
    // with it.
    if (j < names.size() && names[j].EqualsExact(child->name)) {
      kept.push_back(child);
      ++j;
      while (j < names.size() && names[j].EqualsExact(names[j - 1])) ++j;
    } else {
      // A child missing from names stays out of kept, so it leaves the list together with its
      // subtree.
      changed = true;
    }
  }
  // Names past the last child are all new, and repeats among them make one node.
  for (; j < names.size(); ++j) {
    if (j > 0 && names[j].EqualsExact(names[j - 1])) continue;
    if (CTreeNode* made = AddChild(node, names[j].c_str(), names[j].Length())) {
      Unlink(made);
      made->parent = node;
      kept.push_back(made);
      changed = true;
    }
  }
  std::stable_sort(kept.begin(), kept.end(), NameLess);
  Relink(node, kept);
  // Every kept node, old or new, gets node as its parent again.
  for (CTreeNode* c : kept) c->parent = node;
  return changed;
}
