#include "find/file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/time.h"
#include "core/utf8.h"
#include "encoding/code_page_text.h"
#include "find/content_search.h"
#include "find/found_files.h"
#include "panels/expression.h"
#include "panels/file_finder.h"

namespace {

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Directories by device and inode: one reached again is not read again.
struct DirectoryId {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryId& other) const noexcept {
    return device == other.device && inode == other.inode;
  }
};

struct DirectoryIdHash {
  size_t operator()(const DirectoryId& id) const noexcept {
    return std::hash<uint64_t>()(uint64_t(id.inode) * 0x9E3779B97F4A7C15ull ^ uint64_t(id.device));
  }
};

// A record for a directory the search could not read, from its own status.
struct EntryDeleter {
  void operator()(entry* e) const noexcept { FreeEntry(e); }
};

std::unique_ptr<entry, EntryDeleter> DirectoryRecord(const Westring& path, const struct stat& status) {
  const int slash = path.FindLast(L'/');
  std::unique_ptr<entry, EntryDeleter> record(NewEntry(slash >= 0 ? path.Mid(slash + 1) : path));
  if (!record) return record;
  record->attributes = kAttrDirectory;
  if (record->name[0] == L'.') record->attributes |= kAttrHidden;
  record->mode = uint16_t(status.st_mode);
  record->uid = uint32_t(status.st_uid);
  record->gid = uint32_t(status.st_gid);
  record->mtime = Timestamp{int32_t(status.st_mtim.tv_nsec), int64_t(status.st_mtim.tv_sec)};
  return record;
}

}  // namespace

CFileSearch::CFileSearch(TFoundFiles& found) : found_(found) {}

CFileSearch::~CFileSearch() { Stop(); }

void CFileSearch::Start(const TFindRequest& request) {
  Stop();
  stop_ = false;
  stopped_ = false;
  running_ = true;
  TFindRequest resolved = request;
  // The default code page comes from the settings, which only this thread
  // reads.
  resolved.codePage = ResolveCodePage(request.codePage);
  thread_ = std::thread(&CFileSearch::Run, this, std::move(resolved));
}

void CFileSearch::Stop() {
  stop_ = true;
  Wait();
}

void CFileSearch::Wait() {
  if (thread_.joinable()) thread_.join();
}

// The directories still to read, shared by the workers of one search.
struct TSearchQueue {
  std::mutex lock;  // guards every member below
  std::condition_variable changed;
  std::deque<Westring> directories;
  std::unordered_set<DirectoryId, DirectoryIdHash> visited;
  int busy = 0;  // workers reading a directory, which may queue more
};

void CFileSearch::Run(TFindRequest request) {
  TSearchQueue queue;
  queue.directories.push_back(request.start);
  // Status calls and file reads wait on the kernel far more than on the
  // processor: a few workers over one queue keep more of them under way.
  // The first worker is this thread.
  const unsigned workers = std::max(1u, std::min(kMaxWorkers, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < workers; ++i) helpers.emplace_back([this, &request, &queue] { Work(request, queue); });
  Work(request, queue);
  for (std::thread& helper : helpers) helper.join();
  {
    std::lock_guard<std::mutex> hold(found_.lock);
    found_.scanning = Westring();
  }
  stopped_ = stop_.load();
  running_ = false;
}

void CFileSearch::Work(const TFindRequest& request, TSearchQueue& queue) {
  const CExpression mask(request.mask);
  const Timestamp now = CurrentTime();
  std::unique_ptr<CContentSearch> contents;
  if (!request.text.IsEmpty())
    contents = std::make_unique<CContentSearch>(request.text, request.caseSensitive, request.wholeWord,
                                                request.codePage);
  const uint32_t findMask = kFindDirectories | (request.hidden ? kFindDotNames : 0);
  FileFinder finder;
  // A mask of names alone is tested before the status call that most
  // entries then never need.
  if (mask.NamesOnly()) finder.SetNameTest([&mask](const wchar_t* name) { return mask.EvaluateOnName(name) == 1; });

  auto add = [this](const entry& e, const Westring& path, int64_t offset) {
    std::lock_guard<std::mutex> hold(found_.lock);
    found_.Add(e, path, offset);
  };

  for (;;) {
    Westring directory;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      // An empty queue is the end only once no worker can add to it.
      queue.changed.wait(hold, [&] { return stop_.load() || !queue.directories.empty() || queue.busy == 0; });
      if (stop_.load() || queue.directories.empty()) {
        queue.changed.notify_all();
        return;
      }
      directory = std::move(queue.directories.front());
      queue.directories.pop_front();
      ++queue.busy;
    }
    struct Done {
      TSearchQueue& queue;
      ~Done() {
        std::lock_guard<std::mutex> hold(queue.lock);
        --queue.busy;
        queue.changed.notify_all();
      }
    } done{queue};

    {
      std::lock_guard<std::mutex> hold(found_.lock);
      found_.scanning = directory;
    }
    Westring prefix = directory;
    if (prefix.IsEmpty() || prefix[prefix.Length() - 1] != L'/') prefix += L'/';
    entry* e = nullptr;
    int result = finder.FindFirst(prefix, findMask, &e);
    if (result != 0 && result != kFindNoMore) {
      // An unreadable directory is shown in the list, not passed over in
      // silence (unless it was read already by another way).
      struct stat own, target;
      if (stat(ToUtf8(directory).c_str(), &target) == 0) {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (!queue.visited.insert({target.st_dev, target.st_ino}).second) continue;
      }
      if (lstat(ToUtf8(directory).c_str(), &own) == 0)
        if (auto record = DirectoryRecord(directory, own)) add(*record, directory, kMatchOpenError);
      continue;
    }
    struct stat status;
    if (fstat(finder.Descriptor(), &status) == 0) {
      std::lock_guard<std::mutex> hold(queue.lock);
      if (!queue.visited.insert({status.st_dev, status.st_ino}).second) {
        finder.Close();
        continue;
      }
    }
    for (; result == 0 && !stop_.load(std::memory_order_relaxed); result = finder.FindNext(&e)) {
      if (IsDotOrDotDot(e->name)) continue;
      const bool isDirectory = (e->attributes & kAttrDirectory) != 0;
      const bool isLink = (e->attributes & kAttrSymlink) != 0;
      Westring path = prefix;
      path += e->name;
      if (isDirectory && request.recurse && (!isLink || request.followLinks)) {
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.directories.push_back(path);
        queue.changed.notify_one();
      }
      if (mask.Evaluate(*e, now) != 1) continue;
      int64_t offset = kMatchByName;
      if (contents) {
        // Only files have contents; a link counts as what it leads to. An
        // empty file holds no text, and the "files" of /proc that say
        // they are empty can block a read for ever (/proc/kmsg), which
        // no stop flag could end.
        if (!S_ISREG(e->mode) || e->size == 0) continue;
        offset = contents->FindFirst(path, &stop_);
        // A file whose search was broken off is not known to match.
        if (offset == kMatchByName || offset == kMatchStopped) continue;
      }
      add(*e, path, offset);
    }
    finder.Close();
  }
}
