// Building a tree from the disk: every directory below a starting point,
// without following symbolic links, with a window that counts and a key
// that abandons.
#pragma once

#include <functional>

#include "core/westring.h"

class CTree;

// Whether directory lies on a file system that the kernel makes up as it
// is read (/proc, /sys, cgroups, ...): its sizes mean nothing and its
// directories come and go, so the scan and the size count keep out.
bool IsPseudoFileSystem(const Westring& directory);

struct TTreeScanCount {
  int directories = 0;  // nodes made
  int unreadable = 0;   // directories that could not be listed (no
                        // permission, a path longer than the system takes)
  int pseudo = 0;       // directories of pseudo file systems left unread
  int network = 0;      // network mounts left unread
};

// Asked between two directories; true abandons the scan.
using TreeScanStop = std::function<bool(const TTreeScanCount& count)>;

// Reads the directories below start (made in the tree when missing; the
// root for a whole scan) anew: its old children go, and every directory
// found becomes a node, appended to its parent, down to kMaxTreeLevel.
// "." and "..", symbolic links and directories of pseudo file systems are
// not entered, nor network mounts unless start lies on one. New nodes are
// expanded when expand is set. False when stop
// abandoned it (what was read so far stays) or start is outside the tree.
bool ScanTreeBranch(CTree& tree, const Westring& start, bool expand, const TreeScanStop& stop,
                    TTreeScanCount* count = nullptr);

// The scan of the tree view: the whole tree, or the branch at start, with
// the "Scanning directories" window and a key press to abandon it. A
// whole scan that completes leaves the tree loaded and saves it; one that
// is abandoned leaves the root alone, not loaded. A branch scan marks the
// tree modified. Returns whether it completed.
bool ScanTreeWithProgress(CTree& tree, const Westring& start = Westring(L"/"));
