#include "fileops/delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <map>
#include <vector>

#include "console/console.h"
#include "console/operation_state.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "fileops/descriptions.h"
#include "fileops/directory_stack.h"
#include "fileops/file_error.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "panels/tree_set.h"
#include "settings/settings.h"
#include "ui/message_box.h"
#include "ui/win.h"

DeleteCommandState g_deleteCommand;

void ResetDeleteCommand() { g_deleteCommand = DeleteCommandState(); }

namespace fileops {

namespace {

constexpr char kDescriptionFileName[] = "descript.ion";

// The "Deleting the file" window, made on first use and kept until the
// finish call, so that deleting many files does not flicker. A plain
// pointer: a window must not be destroyed after the console is gone (at
// exit), since putting back what it covered needs the console.
constexpr int kDeleteWindowMinWidth = 18;
Win* g_deleteWindow = nullptr;
int g_deleteWindowContent = kDeleteWindowMinWidth;

// Description lines of files deleted one of many (mode 1) by their
// directory, written by the finish call: a command that deletes many
// files of one directory rewrites its descript.ion once.
std::map<std::string, DescriptionFile> g_pendingDescriptions;

void FlushPendingDescriptions() {
  for (auto& pending : g_pendingDescriptions) pending.second.Flush(AT_FDCWD);
  g_pendingDescriptions.clear();
}

void DropDeleteWindow() {
  if (g_console) delete g_deleteWindow;
  g_deleteWindow = nullptr;
}

void CloseDeleteWindow() {
  DropDeleteWindow();
  g_deleteWindowContent = kDeleteWindowMinWidth;
}

void ShowDeleting(const Place& place, bool quiet) {
  if (!g_console) return;
  const Westring shown = place.Shown(g_console->Columns() - 10);
  if (shown.Length() > g_deleteWindowContent) {
    DropDeleteWindow();
    g_deleteWindowContent = shown.Length();
  }
  if (!g_deleteWindow && !quiet) {
    g_deleteWindow =
        new Win(g_deleteWindowContent + 4, 4, Colour(kColourMessages), Westring(L"Deleting the file"), kQuarterUp);
    g_deleteWindow->Show();
  }
  if (g_deleteWindow) {
    g_deleteWindow->ClearLine(1);
    g_deleteWindow->WriteCentred(1, shown);
  }
}

// Whether the user may write the entry itself (following a link): false
// with errno set otherwise.
bool Writable(const Place& place) { return faccessat(place.Dir(), place.Name(), W_OK, 0) == 0; }

// Whether the user may write the directory that holds the entry.
bool DirectoryWritable(const Place& place) {
  return faccessat(place.Dir(), JoinPath(place.Directory(), ".").c_str(), W_OK, 0) == 0;
}

// Not writable by the user while its directory is. A link is never
// read-only; the listing's type spares the look at the entry for most.
bool ReadOnlyFile(const Place& place, unsigned char type) {
  if (type == DT_LNK || Writable(place) || errno != EACCES) return false;
  struct stat st;
  if (type == DT_UNKNOWN && (fstatat(place.Dir(), place.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)))
    return false;
  return DirectoryWritable(place);
}

enum class Decision { kDelete, kSkip, kCancel };

// The read-only policy, asking while it says Ask.
Decision ReadOnlyDecision(const wchar_t* question, const Place& place, CopyProgress* progress) {
  switch (g_deleteCommand.readOnlyPolicy) {
    case kReadOnlyAll:
      return Decision::kDelete;
    case kReadOnlyNone:
      return Decision::kSkip;
    default:
      break;
  }
  ProgressPause pause(progress);
  switch (AskFileOps(Westring(question), place.Shown(), kAnswersOkCancelSkipAllNone)) {
    case kAnswerOk:
      return Decision::kDelete;
    case kAnswerAll:
      g_deleteCommand.readOnlyPolicy = kReadOnlyAll;
      return Decision::kDelete;
    case kAnswerNone:
      g_deleteCommand.readOnlyPolicy = kReadOnlyNone;
      return Decision::kSkip;
    case kAnswerCancel:
      return Decision::kCancel;
    default:
      return Decision::kSkip;
  }
}

// The entry is gone: so is its line, or the whole description file.
void Forget(const Place& place, DescriptionFile* descriptions) {
  const std::string base = place.Base();
  if (base == kDescriptionFileName)
    descriptions->Forget();
  else
    descriptions->Remove(base);
}

int DeleteFileOnce(const Place& place, int mode, CopyProgress* progress, DescriptionFile* descriptions,
                   unsigned char type) {
  const bool quiet = mode == kDeleteQuiet;
  ShowDeleting(place, quiet);
  // Linux lets a read-only file go without a word: ask first, as rm does.
  if (!quiet && g_deleteCommand.readOnlyPolicy != kReadOnlyAll && ReadOnlyFile(place, type)) {
    const Decision decision = ReadOnlyDecision(L"File is Read Only, Delete anyway?", place, progress);
    if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
  }
  bool readOnlyAsked = false;
  while (true) {
    if (unlinkat(place.Dir(), place.Name(), 0) == 0) {
      Forget(place, descriptions);
      return 1;
    }
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      if (quiet || IsDescriptionName(place.Base())) return 0;
    } else if (error == EACCES && !readOnlyAsked && ReadOnlyFile(place, type)) {
      readOnlyAsked = true;
      const Decision decision = ReadOnlyDecision(L"File is Read Only, Delete anyway?", place, progress);
      if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
      continue;
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, place.Shown());
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
}

void ShowMessage(const wchar_t* message, const Place& place, CopyProgress* progress) {
  ProgressPause pause(progress);
  AskFileOps(Westring(message), place.Shown(), kAnswersOk, true);
}

// Read-only directory: the policy, and on yes the owner's write permission
// added. 1 go on, 0 skip, -1 stop.
int ClearReadOnlyDirectory(const Place& place, CopyProgress* progress) {
  const Decision decision = ReadOnlyDecision(L"Directory is Read Only, Delete anyway?", place, progress);
  if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
  struct stat st;
  if (fstatat(place.Dir(), place.Name(), &st, 0) != 0 ||
      fchmodat(place.Dir(), place.Name(), (st.st_mode & 07777) | S_IWUSR, 0) != 0) {
    ShowMessage(L"Unable to clear Read Only flag", place, progress);
    return -1;
  }
  return 1;
}

// rmdir with its questions; the directory's line goes from descriptions.
// leftQuietly: a directory that is not empty stays without a message
// (something inside was skipped) and gives 0.
int RemoveEmptyDirectory(const Place& place, CopyProgress* progress, bool leftQuietly, DescriptionFile* descriptions) {
  bool clearedOnce = false;
  while (true) {
    if (unlinkat(place.Dir(), place.Name(), AT_REMOVEDIR) == 0) {
      descriptions->Remove(place.Base());
      return 1;
    }
    int error = errno;
    if ((error == ENOTEMPTY || error == EEXIST) && leftQuietly) return 0;
    if (error == ENOENT || error == ENOTDIR) {
      ShowMessage(L"Directory does not exist, cannot delete", place, progress);
      return 0;
    }
    if ((error == EACCES || error == EPERM) && !Writable(place) && errno == EACCES) {
      if (clearedOnce) {
        // Making it writable was not what it needed.
        g_deleteCommand.readOnlyPolicy = kReadOnlyAsk;
      } else {
        const int cleared = ClearReadOnlyDirectory(place, progress);
        if (cleared <= 0) return cleared;
        clearedOnce = true;
        continue;
      }
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, place.Shown());
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
}

// Enters the directory at place and lists it (the stack is one deeper
// after 0). The "does not exist" message and the error question with
// Retry: 0 skipped, -1 stop, 1 entered.
int EnterDirectory(const Place& place, std::vector<DirectoryEntry>& entries, CopyProgress* progress) {
  DirectoryStack& stack = *place.stack;
  while (true) {
    int error = stack.Push(place.name, O_RDONLY | O_NOFOLLOW);
    if (error == 0) {
      error = ReadDirectory(stack.Fd(), entries);
      if (error == 0) return 1;
      stack.Pop();
    }
    // A link where a directory should be is no directory to delete.
    if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
      ShowMessage(L"Directory does not exist, cannot delete", place, progress);
      return 0;
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, place.Shown());
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
}

bool HasDescriptionFile(const std::vector<DirectoryEntry>& entries) {
  for (const DirectoryEntry& entry : entries)
    if (entry.name == kDescriptionFileName) return true;
  return false;
}

// An empty descript.ion describes nothing: a directory holding only that
// is empty, and it goes.
void DropLoneEmptyDescriptions(int dir, std::vector<DirectoryEntry>& entries) {
  if (entries.size() != 1 || entries[0].type == DT_DIR || !IsDescriptionName(entries[0].name)) return;
  struct stat st;
  if (fstatat(dir, entries[0].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
    return;
  unlinkat(dir, entries[0].name.c_str(), 0);
  entries.clear();
}

// Linux refuses to unlink inside a directory that is not writable: the
// directory entered last (at its parent's place) is made writable first.
// 1 go on, 0 skip, -1 stop.
int MakeEnteredWritable(const Place& place, CopyProgress* progress) {
  DirectoryStack& stack = *place.stack;
  if (faccessat(stack.Fd(), ".", W_OK, 0) == 0 || errno != EACCES) return 1;
  stack.Pop();
  const int cleared = ClearReadOnlyDirectory(place, progress);
  if (cleared > 0 && stack.Push(place.name, O_RDONLY | O_NOFOLLOW) != 0) return 0;
  return cleared;
}

class DepthHold {
 public:
  DepthHold() { ++g_deleteCommand.treeDepth; }
  ~DepthHold() { --g_deleteCommand.treeDepth; }
  DepthHold(const DepthHold&) = delete;
  DepthHold& operator=(const DepthHold&) = delete;
};

// One directory of a tree deletion: its entries, listed before any goes,
// and its description file, written once when the walk leaves it.
struct DeleteFrame {
  std::string name;  // in the directory above
  std::vector<DirectoryEntry> entries;
  size_t next = 0;
  DescriptionFile descriptions;
  bool stopped = false;
  std::vector<std::string> removed;  // subdirectories that went (kept only for the tree cache)
};

// Deletes the tree of the directory entered last (stack one deeper than
// top, entries listed), then the directory itself: 1, 0 when something
// stayed, -1 stopped. Iterative, so the depth costs heap, not stack.
int DeleteTreeWalk(const Place& top, std::vector<DirectoryEntry> entries, const EntryFilter& filter,
                   CopyProgress* progress, DescriptionFile* topDescriptions) {
  DirectoryStack& stack = *top.stack;
  const bool telling = bool(g_treeCacheHooks.directoryRemoved);
  std::deque<DeleteFrame> frames;
  const bool present = HasDescriptionFile(entries);
  frames.push_back(DeleteFrame{top.name, std::move(entries), 0, DescriptionFile(std::string(), present), false, {}});
  int result = 1;
  while (true) {
    DeleteFrame& frame = frames.back();
    if (!frame.stopped && frame.next < frame.entries.size()) {
      if (EscapePressed() || OperationCancelled()) {
        frame.stopped = true;
        continue;
      }
      const DirectoryEntry entry = frame.entries[frame.next++];
      const Place place{&stack, entry.name};
      int outcome = 1;
      if (entry.type == DT_DIR) {
        std::vector<DirectoryEntry> inner;
        outcome = EnterDirectory(place, inner, progress);
        if (outcome > 0) {
          DropLoneEmptyDescriptions(stack.Fd(), inner);
          if (inner.empty()) {
            stack.Pop();
            outcome = RemoveEmptyDirectory(place, progress, false, &frame.descriptions);
            if (outcome > 0 && telling) frame.removed.push_back(entry.name);
          } else {
            outcome = MakeEnteredWritable(place, progress);
            if (outcome > 0) {
              const bool innerPresent = HasDescriptionFile(inner);
              frames.push_back(DeleteFrame{entry.name, std::move(inner), 0,
                                           DescriptionFile(std::string(), innerPresent), false, {}});
              continue;
            }
          }
        }
      } else if (!filter || filter(ToDisplay(entry.name))) {
        outcome = DeleteFileAt(place, kDeleteOneOfMany, progress, &frame.descriptions, entry.type);
      }
      if (outcome < 0) frame.stopped = true;
      continue;
    }

    // Leaving the directory: the window goes (the next file brings it
    // back), the descriptions are written, then the directory goes.
    CloseDeleteWindow();
    frame.descriptions.Flush(stack.Fd());
    std::vector<std::string> below;
    for (const std::string& name : frame.removed) below.push_back(stack.PathOf(name));
    const bool stopped = frame.stopped;
    const std::string name = frame.name;
    frames.pop_back();
    stack.Pop();
    const bool atTop = frames.empty();
    int outcome = -1;
    if (!stopped) {
      outcome = RemoveEmptyDirectory(Place{&stack, name}, progress, true,
                                     atTop ? topDescriptions : &frames.back().descriptions);
    }
    if (outcome > 0 && telling && !atTop) {
      frames.back().removed.push_back(name);
    } else if (outcome <= 0) {
      // Subdirectories removed while their parent stays are told to the
      // tree cache; a parent that goes takes its subtree along.
      for (const std::string& path : below) TellTreeCacheRemoved(path);
    }
    if (atTop) {
      result = outcome;
      break;
    }
    if (outcome < 0) frames.back().stopped = true;
  }
  return result;
}

int DeleteDirectoryBytes(const std::string& path, const EntryFilter& filter, CopyProgress* progress) {
  if (path == ".") return 0;
  DirectoryStack stack;
  std::string normal;
  if (!NormalisePath(path, normal)) {
    ShowMessage(L"Directory does not exist, cannot delete", Place{&stack, path}, progress);
    return 0;
  }
  const Place top{&stack, normal};
  DescriptionFile parentDescriptions(DirName(normal));
  std::vector<DirectoryEntry> entries;
  const int entered = EnterDirectory(top, entries, progress);
  if (entered <= 0) return entered;
  DropLoneEmptyDescriptions(stack.Fd(), entries);
  int result;
  if (entries.empty()) {
    stack.Pop();
    result = RemoveEmptyDirectory(top, progress, false, &parentDescriptions);
  } else {
    if (g_deleteCommand.treeDepth == 0 && !(g_settings.confirmations & kConfirmDeleteTree) &&
        !g_deleteCommand.deleteAllTrees) {
      int answer;
      {
        ProgressPause pause(progress);
        answer = ConfirmTreeDeletion(ToDisplay(normal), !(g_settings.confirmations & kConfirmTypedYes));
      }
      if (answer == 'a') {
        g_deleteCommand.deleteAllTrees = true;
      } else if (answer != 'y') {
        return -1;
      }
    }
    DepthHold depth;
    result = MakeEnteredWritable(top, progress);
    if (result <= 0) return result;
    result = DeleteTreeWalk(top, std::move(entries), filter, progress, &parentDescriptions);
  }
  parentDescriptions.Flush(AT_FDCWD);
  if (result > 0) TellTreeCacheRemoved(normal);
  return result;
}

}  // namespace

void TellTreeCacheRemoved(const std::string& path) {
  if (g_treeCacheHooks.directoryRemoved) g_treeCacheHooks.directoryRemoved(ToDisplay(path));
}

int DeleteFileAt(const Place& place, int mode, CopyProgress* progress, DescriptionFile* descriptions,
                 unsigned char type) {
  if (mode == kDeletePartialCopy) {
    g_deleteCommand.readOnlyPolicy = kReadOnlyAll;
    mode = kDeleteQuiet;
  }
  return DeleteFileOnce(place, mode, progress, descriptions, type);
}

int DeleteFile(const std::string& path, int mode, CopyProgress* progress) {
  if (mode == kDeleteFinish) {
    CloseDeleteWindow();
    FlushPendingDescriptions();
    return 0;
  }
  DirectoryStack caller;
  const Place place{&caller, path};
  if (mode == kDeleteOneOfMany) {
    const std::string directory = DirName(path);
    auto pending = g_pendingDescriptions.try_emplace(directory, directory).first;
    return DeleteFileAt(place, mode, progress, &pending->second);
  }
  DescriptionFile descriptions(DirName(path));
  const int result = DeleteFileAt(place, mode, progress, &descriptions);
  descriptions.Flush(AT_FDCWD);
  if (mode == kDeleteSingle) CloseDeleteWindow();
  return result;
}

int RemoveMovedDirectory(const Place& place, CopyProgress* progress, DescriptionFile* descriptions) {
  if (unlinkat(place.Dir(), place.Name(), AT_REMOVEDIR) == 0) {
    descriptions->Remove(place.Base());
  } else {
    // Lines for entries that were moved out are gone already; what is left
    // describes nothing that is still there.
    DirectoryStack& stack = *place.stack;
    std::vector<DirectoryEntry> entries;
    if ((errno == ENOTEMPTY || errno == EEXIST) && stack.Push(place.name, O_RDONLY | O_NOFOLLOW) == 0) {
      if (ReadDirectory(stack.Fd(), entries) == 0 && entries.size() == 1 && entries[0].type != DT_DIR &&
          IsDescriptionName(entries[0].name))
        unlinkat(stack.Fd(), entries[0].name.c_str(), 0);
      stack.Pop();
    }
    const int result = RemoveEmptyDirectory(place, progress, true, descriptions);
    if (result <= 0) return result < 0 ? -1 : kResultFailedReported;
  }
  if (place.stack->Depth() == 0) TellTreeCacheRemoved(place.name);
  return 0;
}

void RemoveTreeSilently(const Place& top) {
  DirectoryStack& stack = *top.stack;
  if (unlinkat(top.Dir(), top.Name(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  struct Frame {
    std::string name;
    std::vector<DirectoryEntry> entries;
    size_t next;
  };
  std::deque<Frame> frames;
  std::vector<DirectoryEntry> entries;
  if (stack.Push(top.name, O_RDONLY | O_NOFOLLOW) != 0) return;
  ReadDirectory(stack.Fd(), entries);
  frames.push_back(Frame{top.name, std::move(entries), 0});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next < frame.entries.size()) {
      const DirectoryEntry entry = frame.entries[frame.next++];
      if (entry.type != DT_DIR) {
        unlinkat(stack.Fd(), entry.name.c_str(), 0);
      } else if (stack.Push(entry.name, O_RDONLY | O_NOFOLLOW) == 0) {
        ReadDirectory(stack.Fd(), entries);
        frames.push_back(Frame{entry.name, std::move(entries), 0});
      }
      continue;
    }
    const std::string name = frame.name;
    frames.pop_back();
    stack.Pop();
    unlinkat(stack.Fd(), name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace fileops

int DeleteFile(const Westring& path, int mode, CopyProgress* progress) {
  OperationScope scope;
  return fileops::DeleteFile(fileops::ToBytes(path), mode, progress);
}

int DeleteDirectory(const Westring& path, const EntryFilter& filter, CopyProgress* progress) {
  OperationScope scope;
  return fileops::DeleteDirectoryBytes(fileops::ToBytes(path), filter, progress);
}
