#include "panels/tree_scan.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <cerrno>
#include <cwchar>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/utf8.h"
#include "panels/file_finder.h"
#include "panels/tree.h"
#include "panels/tree_set.h"
#include "settings/settings.h"
#include "ui/win.h"

namespace {

// The mask of the scan: directories only, hidden ones included.
constexpr uint32_t kScanMask = kFindDirectoriesOnly | kFindAll;
// The window is redrawn after this many directories, not after each.
constexpr int kRedrawInterval = 64;

bool IsDotName(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The file systems that linux/magic.h does not name everywhere.
constexpr long kCgroup2Magic = 0x63677270;
constexpr long kBpfMagic = 0xcafe4a11;
constexpr long kTracefsMagic = 0x74726163;
constexpr long kConfigfsMagic = 0x62656570;
constexpr long kFusectlMagic = 0x65735543;
constexpr long kMqueueMagic = 0x19800202;
constexpr long kBinfmtMagic = 0x42494e4d;
constexpr long kEfivarfsMagic = 0xde5e81e4;
constexpr long kSelinuxMagic = 0xf97cff8c;
constexpr long kNsfsMagic = 0x6e736673;
constexpr long kPstoreMagic = 0x6165676C;

bool IsPseudoType(long type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case SECURITYFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case kCgroup2Magic:
    case kBpfMagic:
    case kTracefsMagic:
    case kConfigfsMagic:
    case kFusectlMagic:
    case kMqueueMagic:
    case kBinfmtMagic:
    case kEfivarfsMagic:
    case kSelinuxMagic:
    case kNsfsMagic:
    case kPstoreMagic:
      return true;
    default:
      return false;
  }
}

// Network file systems: reading them is slow and can hang on a server that
// went away. FUSE is not among them, since local disks use it too.
bool IsNetworkType(long type) {
  switch (type) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
      return true;
    default:
      return false;
  }
}

enum FileSystemKind { kLocalFileSystem, kPseudoFileSystem, kNetworkFileSystem };

FileSystemKind KindOf(const Westring& directory) {
  struct statfs status;
  if (statfs(ToUtf8(directory).c_str(), &status) != 0) return kLocalFileSystem;
  const long type = long(status.f_type);
  if (IsPseudoType(type)) return kPseudoFileSystem;
  return IsNetworkType(type) ? kNetworkFileSystem : kLocalFileSystem;
}

// The "Scanning directories" window, shown while a console exists.
class ScanWindow {
 public:
  ScanWindow() {
    if (!g_console) return;
    window_ = std::make_unique<Win>(-1, -4, 24, 4, Colour(kColourMessages), Westring(L"Scanning directories"));
    window_->Show();
  }
  void Show(const TTreeScanCount& count) {
    if (!window_) return;
    window_->ClearLine(0);
    window_->WriteCentred(0, FromUtf8(Estring::Printf("%d", count.directories)));
    if (count.unreadable > 0) {
      window_->ClearLine(1);
      window_->WriteCentred(1, FromUtf8(Estring::Printf("Unreadable: %d", count.unreadable)));
    }
  }

 private:
  std::unique_ptr<Win> window_;
};

}  // namespace

bool IsPseudoFileSystem(const Westring& directory) {
  struct statfs status;
  if (statfs(ToUtf8(directory).c_str(), &status) != 0) return false;
  return IsPseudoType(long(status.f_type));
}

bool ScanTreeBranch(CTree& tree, const Westring& start, bool expand, const TreeScanStop& stop,
                    TTreeScanCount* count) {
  TTreeScanCount local;
  TTreeScanCount& counted = count ? *count : local;
  CTreeNode* first = tree.AddPath(start);
  if (!first) return false;
  first->child = nullptr;
  // The last node of the list is read next: a depth-first walk that holds
  // one directory stream at a time.
  std::vector<CTreeNode*> work{first};
  FileFinder finder;
  // A scan started on a network file system asked for it; otherwise
  // network mounts met on the way are left unread.
  const bool enterNetwork = KindOf(start) == kNetworkFileSystem;
  while (!work.empty()) {
    if (stop && stop(counted)) return false;
    CTreeNode* node = work.back();
    work.pop_back();
    if (node->level >= kMaxTreeLevel) continue;
    Westring pattern = tree.PathOf(node);
    const FileSystemKind kind = KindOf(pattern);
    if (kind == kPseudoFileSystem) {
      ++counted.pseudo;
      continue;
    }
    if (kind == kNetworkFileSystem && !enterNetwork) {
      ++counted.network;
      continue;
    }
    pattern.AddTrailingSlash();
    pattern += L'*';
    entry* e = nullptr;
    int code = finder.FindFirst(pattern, kScanMask, &e);
    for (; code == 0; code = finder.FindNext(&e)) {
      if (IsDotName(e->name) || (e->attributes & kAttrSymlink)) continue;
      if (CTreeNode* made = tree.AddChild(node, e->name, -1, expand)) {
        ++counted.directories;
        work.push_back(made);
      }
    }
    finder.Close();
    // A directory removed while the scan ran is no error of the user's.
    if (code != kFindNoMore && code != ENOENT) ++counted.unreadable;
  }
  return true;
}

bool ScanTreeWithProgress(CTree& tree, const Westring& start) {
  const bool whole = start.EqualsExact(tree.RootPath());
  if (whole) tree.Reset();
  ScanWindow window;
  int untilRedraw = 0;
  auto stop = [&](const TTreeScanCount& count) {
    if (--untilRedraw <= 0) {
      untilRedraw = kRedrawInterval;
      window.Show(count);
    }
    if (!g_console || !KeyPressed()) return false;
    // The key that abandons the scan is taken, so that it does nothing else.
    GetKey(nullptr, 0);
    return true;
  };
  TTreeScanCount count;
  const bool completed = ScanTreeBranch(tree, start, g_settings.expandedTrees, stop, &count);
  tree.SortChildren();
  if (whole) {
    if (!completed) {
      tree.Reset();
      return false;
    }
    tree.SetLoaded(true);
    tree.SetModified(true);
    SaveTreeReporting(tree);
    return true;
  }
  tree.SetModified(true);
  return completed;
}
