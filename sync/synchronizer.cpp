#include "sync/synchronizer.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/time.h"
#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "panels/tree_set.h"
#include "ui/win.h"
#include "fileops/delete.h"
#include "fileops/file_error.h"
#include "console/operation_state.h"
#include "fileops/panel_command.h"
#include "panels/entry.h"
#include "panels/expression.h"
#include "panels/path_parts.h"
#include "panels/read_progress.h"

namespace {

// d_name holds at most NAME_MAX bytes, and a name never decodes to more
// characters than it has bytes.
constexpr int kMaxNameLength = NAME_MAX;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

Westring JoinRelative(const Westring& directory, const wchar_t* name) {
  if (directory.IsEmpty()) return Westring(name);
  Westring path = directory;
  path += L'/';
  path += name;
  return path;
}

std::string JoinBytes(const std::string& directory, const char* name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Whether path is prefix itself or lies below it; "" is the root of all.
bool AtOrInside(const Westring& path, const Westring& prefix) {
  if (prefix.IsEmpty()) return true;
  const int n = prefix.Length();
  if (path.Length() < n || std::wmemcmp(path.c_str(), prefix.c_str(), size_t(n)) != 0) return false;
  return path.Length() == n || path[n] == L'/';
}

struct FreeEntryDeleter {
  void operator()(entry* e) const noexcept { FreeEntry(e); }
};

// The scan's progress window: "Reading directory:" with a count, shown only
// when the scan lasts, and taken away while a question is on the screen.
class ScanProgressPause {
 public:
  ScanProgressPause(DirReadProgress& progress, const std::atomic<int>& count) : progress_(progress), count_(count) {
    progress_.Stop();
  }
  ~ScanProgressPause() { progress_.Start(&count_); }
  ScanProgressPause(const ScanProgressPause&) = delete;
  ScanProgressPause& operator=(const ScanProgressPause&) = delete;

 private:
  DirReadProgress& progress_;
  const std::atomic<int>& count_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Scanning

class CSynchronizer::CDirectoryContents::Scanner {
 public:
  Scanner(CDirectoryContents& contents, const CExpression* fileFilter, const CExpression* directoryFilter)
      : contents_(contents),
        fileFilter_(fileFilter),
        directoryFilter_(directoryFilter),
        record_(static_cast<entry*>(std::calloc(1, EntryRecordSize(kMaxNameLength)))),
        now_(CurrentTime()),
        uid_(geteuid()),
        gid_(getegid()) {}

  int Run(const Westring& root) {
    if (!record_) return ENOMEM;
    progress_.Start(&seen_);
    const int result = ScanTree(ToUtf8(root).c_str(), root, Westring());
    progress_.Stop();
    if (result < 0) return -1;
    // Names come in directory order; one sort puts them in the
    // collection's order, and appending then costs no search.
    std::sort(items_.begin(), items_.end(), [](const TDirectoryItem* a, const TDirectoryItem* b) {
      return a->path.CompareExact(b->path.c_str()) < 0;
    });
    for (TDirectoryItem*& item : items_) {
      if (!contents_.Add(item)) delete item;
      item = nullptr;
    }
    items_.clear();
    return 0;
  }

  ~Scanner() {
    for (TDirectoryItem* item : items_) delete item;
  }

 private:
  struct Child {
    std::string name;
    Westring relative;
  };

  // Reads one directory; 0, or -1 to stop the whole scan.
  int ScanTree(const std::string& path, const Westring& display, const Westring& relative) {
    std::vector<Child> subdirectories;
    for (;;) {
      if (EscapePressed()) return -1;
      const size_t mark = items_.size();
      subdirectories.clear();
      const int error = ReadDirectory(path, relative, subdirectories);
      if (error == 0) break;
      // What this directory gave before it failed is not trusted.
      for (size_t i = mark; i < items_.size(); ++i) delete items_[i];
      items_.resize(mark);
      int code = error;
      bool retry;
      {
        ScanProgressPause pause(progress_, seen_);
        retry = ReportFileError(code, display);
      }
      if (retry) continue;
      if (code < 0) return -1;
      contents_.unreadable_.push_back(relative);
      return 0;
    }
    for (const Child& child : subdirectories) {
      const std::string childPath = JoinBytes(path, child.name.c_str());
      if (ScanTree(childPath, PathFromBytes(childPath.c_str(), int(childPath.size())), child.relative) < 0)
        return -1;
    }
    return 0;
  }

  // 0 or an errno value.
  int ReadDirectory(const std::string& path, const Westring& relative, std::vector<Child>& subdirectories) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return errno;
    const int fd = dirfd(dir);
    int error = 0;
    for (;;) {
      errno = 0;
      const dirent* d = readdir(dir);
      if (!d) {
        error = errno;
        break;
      }
      const char* name = d->d_name;
      if (IsDotOrDotDot(name)) continue;
      struct stat status;
      // A name that vanished since the directory was read is no entry.
      if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      seen_.fetch_add(1, std::memory_order_relaxed);
      uint16_t attributes = 0;
      if (S_ISLNK(status.st_mode)) {
        attributes |= kSymlink;
        struct stat target;
        if (fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) attributes |= kDirectory;
      } else if (S_ISDIR(status.st_mode)) {
        attributes |= kDirectory;
      }
      FillRecord(name, status, attributes);
      const CExpression* filter = (attributes & kDirectory) ? directoryFilter_ : fileFilter_;
      if (filter && filter->Evaluate(*record_, now_) != 1) continue;

      auto* item = new TDirectoryItem;
      item->path = JoinRelative(relative, record_->name);
      item->time = int64_t(status.st_mtim.tv_sec);
      item->size = S_ISDIR(status.st_mode) ? 0 : int64_t(status.st_size);
      item->attributes = attributes;
      items_.push_back(item);
      if (item->IsTree()) subdirectories.push_back({name, item->path});
    }
    closedir(dir);
    return error;
  }

  // The panel's view of the entry, for the filters.
  void FillRecord(const char* name, const struct stat& status, uint16_t attributes) {
    entry& e = *record_;
    DecodeFileName(name, int(std::strlen(name)), e.name);
    uint16_t panelAttributes = 0;
    if (attributes & kDirectory) panelAttributes |= kAttrDirectory;
    if (attributes & kSymlink) panelAttributes |= kAttrSymlink;
    if (name[0] == '.') panelAttributes |= kAttrHidden;
    const mode_t mode = status.st_mode;
    const bool writable = (mode & S_IWOTH) || ((mode & S_IWGRP) && status.st_gid == gid_) ||
                          ((mode & S_IWUSR) && status.st_uid == uid_);
    if (!writable) panelAttributes |= kAttrReadOnly;
    e.size = S_ISDIR(mode) ? 0 : uint64_t(status.st_size);
    e.attributes = panelAttributes;
    e.mode = uint16_t(mode);
    e.uid = uint32_t(status.st_uid);
    e.gid = uint32_t(status.st_gid);
    e.mtime = Timestamp{int32_t(status.st_mtim.tv_nsec), int64_t(status.st_mtim.tv_sec)};
  }

  CDirectoryContents& contents_;
  const CExpression* fileFilter_;
  const CExpression* directoryFilter_;
  std::unique_ptr<entry, FreeEntryDeleter> record_;
  Timestamp now_;
  uid_t uid_;
  gid_t gid_;
  std::vector<TDirectoryItem*> items_;
  std::atomic<int> seen_{0};
  DirReadProgress progress_;
};

int CSynchronizer::CDirectoryContents::Scan(const Westring& root, const CExpression* fileFilter,
                                            const CExpression* directoryFilter) {
  FreeAll();
  unreadable_.clear();
  Scanner scanner(*this, fileFilter, directoryFilter);
  const int result = scanner.Run(root);
  return result == 0 ? 0 : -1;
}

bool CSynchronizer::CDirectoryContents::InsideUnreadable(const Westring& path) const {
  for (const Westring& directory : unreadable_)
    if (AtOrInside(path, directory)) return true;
  return false;
}

bool CSynchronizer::CDirectoryContents::Add(TDirectoryItem* item) {
  const TDirectoryItem* last = Last();
  if (!last || last->path.CompareExact(item->path.c_str()) < 0) {
    InsertAt(Count(), item);
    return true;
  }
  return Insert(item) == 0;
}

// ---------------------------------------------------------------------------
// The operation list

namespace {

int KindGroup(int kind) {
  switch (kind) {
    case CSynchronizer::kMkDir:
      return 0;
    case CSynchronizer::kDelDir:
      return 2;
    default:
      return 1;
  }
}

// Paths as component sequences in post-order: a directory after everything
// inside it, siblings by exact comparison of their names (a name that is
// the start of another comes first). A plain comparison of the texts would
// not be transitive together with "inside comes first" ("a.c" < "a/b" but
// "a" < "a.c" and "a/b" before "a").
int ComparePostOrder(const Westring& a, const Westring& b) {
  const wchar_t* p = a.c_str();
  const wchar_t* q = b.c_str();
  while (*p && *p == *q) {
    ++p;
    ++q;
  }
  if (*p == *q) return 0;
  // One path is the other plus more components: the longer is inside.
  if (*p == 0 && *q == L'/') return 1;
  if (*q == 0 && *p == L'/') return -1;
  // One component ended where the other goes on: the shorter name first.
  if (*p == 0 || *p == L'/') return -1;
  if (*q == 0 || *q == L'/') return 1;
  return uint32_t(*p) < uint32_t(*q) ? -1 : 1;
}

}  // namespace

int CSynchronizer::CSyncOperationList::Compare(const TSyncOperation& a, const TSyncOperation& b) {
  const int groupA = KindGroup(a.kind), groupB = KindGroup(b.kind);
  if (groupA != groupB) return groupA < groupB ? -1 : 1;
  if (groupA == 2) return ComparePostOrder(a.path, b.path);
  return a.path.CompareExact(b.path.c_str());
}

bool CSynchronizer::CSyncOperationList::Add(TSyncOperation* operation) {
  const TSyncOperation* last = Last();
  bool taken;
  if (!last || Compare(*last, *operation) < 0) {
    InsertAt(Count(), operation);
    taken = true;
  } else {
    taken = Insert(operation) == 0;
  }
  if (taken && (operation->kind == kCopy || operation->kind == kUpdate)) totalBytes_ += operation->size;
  return taken;
}

void CSynchronizer::CSyncOperationList::Clear() {
  FreeAll();
  totalBytes_ = 0;
}

// ---------------------------------------------------------------------------
// Building the list

CSynchronizer::CSynchronizer(const Westring& source, const Westring& destination)
    : source_(source), destination_(destination) {}

Westring CSynchronizer::SourcePath(const TSyncOperation& operation) const {
  return JoinDirectory(source_, operation.path);
}

Westring CSynchronizer::DestinationPath(const TSyncOperation& operation) const {
  return JoinDirectory(destination_, operation.path);
}

int CSynchronizer::BuildList(const TSyncOptions& options) {
  operations_.Clear();
  auto parse = [](const Westring& text) -> std::unique_ptr<CExpression> {
    Westring trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty()) return nullptr;
    return std::make_unique<CExpression>(text);
  };
  const std::unique_ptr<CExpression> fileFilter = parse(options.fileFilter);
  const std::unique_ptr<CExpression> directoryFilter = parse(options.directoryFilter);
  if ((fileFilter && !fileFilter->IsValid()) || (directoryFilter && !directoryFilter->IsValid())) return -1;

  CDirectoryContents source, destination;
  if (source.Scan(source_, fileFilter.get(), directoryFilter.get()) != 0) return -1;
  if (destination.Scan(destination_, fileFilter.get(), directoryFilter.get()) != 0) return -1;
  Merge(source, destination, options);
  return 0;
}

void CSynchronizer::Merge(CDirectoryContents& source, CDirectoryContents& destination, const TSyncOptions& options) {
  operations_.Clear();
  std::vector<TSyncOperation*> found;
  auto known = [&](const Westring& path) {
    return !source.InsideUnreadable(path) && !destination.InsideUnreadable(path);
  };
  auto add = [&](const Westring& path, int kind, int64_t size) {
    if (!known(path)) return;
    auto* operation = new TSyncOperation;
    operation->path = path;
    operation->kind = kind;
    operation->size = size;
    found.push_back(operation);
  };

  int i = 0, j = 0;
  const int sourceCount = source.Count(), destinationCount = destination.Count();
  while (i < sourceCount || j < destinationCount) {
    const TDirectoryItem* s = source.At(i);
    const TDirectoryItem* d = destination.At(j);
    const int order = !s ? 1 : !d ? -1 : s->path.CompareExact(d->path.c_str());
    if (order < 0) {
      if (options.copyMissing) add(s->path, s->IsTree() ? kMkDir : kCopy, s->IsTree() ? 0 : s->size);
      ++i;
    } else if (order > 0) {
      if (options.deleteExtra) add(d->path, d->IsTree() ? kDelDir : kDelete, 0);
      ++j;
    } else {
      if (options.updateOlder && !s->IsTree() && s->time > d->time) add(s->path, kUpdate, s->size);
      ++i;
      ++j;
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const TSyncOperation* a, const TSyncOperation* b) {
    return CSyncOperationList::Compare(*a, *b) < 0;
  });
  for (TSyncOperation* operation : found)
    if (!operations_.Add(operation)) delete operation;
}

bool CSynchronizer::Overlap(const Westring& a, const Westring& b) {
  auto nested = [](const Westring& x, const Westring& y) {
    const CPathParts px(x), py(y);
    const int shorter = std::min(px.Count(), py.Count());
    return px.CommonCount(py) == shorter;
  };
  if (nested(a, b)) return true;
  // The same directory reached through a link.
  char resolvedA[PATH_MAX], resolvedB[PATH_MAX];
  if (!realpath(ToUtf8(a).c_str(), resolvedA) || !realpath(ToUtf8(b).c_str(), resolvedB)) return false;
  return nested(PathFromBytes(resolvedA), PathFromBytes(resolvedB));
}

// ---------------------------------------------------------------------------
// Carrying the list out

namespace {

// What a directory holds that would keep it from being removed: anything
// but an empty descript.ion (which the delete engine counts as nothing).
// 0 when empty, ENOTEMPTY, or the errno of reading it.
int DirectoryContentsLeft(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return errno;
  int result = 0;
  while (const dirent* d = readdir(dir)) {
    if (IsDotOrDotDot(d->d_name)) continue;
    struct stat st;
    if (std::strcmp(d->d_name, "descript.ion") == 0 && fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_size == 0)
      continue;
    result = ENOTEMPTY;
    break;
  }
  closedir(dir);
  return result;
}

// After a failure the user was asked about: -1 for Cancel, otherwise the
// (positive) error.
int AfterQuestion(int code) { return code < 0 ? -1 : (code > 0 ? code : kResultFailedReported); }

}  // namespace

int CSynchronizer::MakeDirectory(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  for (;;) {
    if (mkdir(bytes.c_str(), 0777) == 0) {
      if (g_treeCacheHooks.directoryCreated) g_treeCacheHooks.directoryCreated(path);
      return 0;
    }
    int code = errno;
    struct stat st;
    // Made meanwhile: what the operation wanted is there.
    if (code == EEXIST && stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    if (!ReportFileError(code, path)) return AfterQuestion(code);
  }
}

int CSynchronizer::RemoveDirectory(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  for (;;) {
    int code = DirectoryContentsLeft(bytes.c_str());
    if (code == 0) break;
    // Whatever is still inside was not on the list: it stays, and so does
    // the directory.
    if (!ReportFileError(code, path)) return AfterQuestion(code);
  }
  // Should something arrive between the look and the removal, the filter
  // keeps it.
  const int result = DeleteDirectory(path, [](const Westring&) { return false; });
  return result > 0 ? 0 : result < 0 ? -1 : kResultFailedReported;
}

int CSynchronizer::PerformOne(const TSyncOperation& operation, int number, int count, CopyProgress* progress) {
  const Westring destination = DestinationPath(operation);
  switch (operation.kind) {
    case kMkDir:
      return MakeDirectory(destination);
    case kCopy:
    case kUpdate: {
      const int result = CopyOneFile(SourcePath(operation), destination, number, count, progress, nullptr, 0);
      return result < 0 ? -1 : result;
    }
    case kDelete: {
      const int result = DeleteFile(destination, kDeleteOneOfMany, progress);
      return result > 0 ? 0 : result < 0 ? -1 : kResultFailedReported;
    }
    case kDelDir:
      return RemoveDirectory(destination);
    default:
      return 0;
  }
}

TSyncResult CSynchronizer::Perform() {
  TSyncResult result;
  ResetCopyCommand();
  ResetDeleteCommand();
  CopyProgress progress;
  progress.Begin(operations_.TotalBytes());
  // A file listed as missing was not there when the list was made: one
  // that has appeared since gets the question (an "All" answer holds for
  // the later copies). An update replaces only a destination that is
  // still older than its source.
  OverwriteMode copyMode = kOverwriteAsk;
  OperationScope scope;
  const int count = operations_.Count();
  for (int index = 0; index < count; ++index) {
    const TSyncOperation& operation = *operations_.At(index);
    if (operation.kind == kCopy) g_copyCommand.overwriteMode = copyMode;
    if (operation.kind == kUpdate) g_copyCommand.overwriteMode = kOverwriteIfOlder;
    const int outcome = PerformOne(operation, index + 1, count, &progress);
    if (operation.kind == kCopy) copyMode = g_copyCommand.overwriteMode;
    result.lastSucceeded = outcome == 0;
    if (outcome == 0)
      ++result.done;
    else if (outcome > 0)
      ++result.failed;
    if (outcome < 0 || (index + 1 < count && (OperationCancelled() || EscapePressed()))) {
      result.stopped = true;
      break;
    }
  }
  progress.Close();
  DeleteFile(Westring(), kDeleteFinish);
  return result;
}
