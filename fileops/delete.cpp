#include "fileops/delete.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/console.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "fileops/descriptions.h"
#include "fileops/file_error.h"
#include "fileops/operation_state.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "settings/settings.h"
#include "ui/message_box.h"
#include "ui/win.h"

DeleteCommandState g_deleteCommand;
TreeCacheHooks g_treeCacheHooks;

void ResetDeleteCommand() { g_deleteCommand = DeleteCommandState(); }

namespace fileops {

namespace {

// The "Deleting the file" window, made on first use and kept until the
// finish call, so that deleting many files does not flicker. A plain
// pointer: a window must not be destroyed after the console is gone (at
// exit), since putting back what it covered needs the console.
constexpr int kDeleteWindowMinWidth = 18;
Win* g_deleteWindow = nullptr;
int g_deleteWindowContent = kDeleteWindowMinWidth;

void DropDeleteWindow() {
  if (g_console) delete g_deleteWindow;
  g_deleteWindow = nullptr;
}

void CloseDeleteWindow() {
  DropDeleteWindow();
  g_deleteWindowContent = kDeleteWindowMinWidth;
}

void ShowDeleting(const std::string& path, bool quiet) {
  if (!g_console) return;
  const Westring shown = ShortenMiddle(ToDisplay(path), g_console->Columns() - 10);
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

bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

// Not writable by the user while its directory is.
bool ReadOnlyFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return !Writable(path) && errno == EACCES && Writable(DirName(path));
}

enum class Decision { kDelete, kSkip, kCancel };

// The read-only policy, asking while it says Ask.
Decision ReadOnlyDecision(const wchar_t* question, const std::string& path, CopyProgress* progress) {
  switch (g_deleteCommand.readOnlyPolicy) {
    case kReadOnlyAll:
      return Decision::kDelete;
    case kReadOnlyNone:
      return Decision::kSkip;
    default:
      break;
  }
  ProgressPause pause(progress);
  switch (AskFileOps(Westring(question), ToDisplay(path), kAnswersOkCancelSkipAllNone)) {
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

int DeleteFileOnce(const std::string& path, int mode, CopyProgress* progress) {
  const bool quiet = mode == kDeleteQuiet;
  ShowDeleting(path, quiet);
  if (!quiet && ReadOnlyFile(path)) {
    const Decision decision = ReadOnlyDecision(L"File is Read Only, Delete anyway?", path, progress);
    if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
  }
  bool readOnlyAsked = false;
  while (true) {
    if (unlink(path.c_str()) == 0) {
      RemoveDescription(DirName(path), BaseName(path));
      return 1;
    }
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      if (quiet || IsDescriptionName(BaseName(path))) return 0;
    } else if (error == EACCES && !readOnlyAsked && ReadOnlyFile(path)) {
      readOnlyAsked = true;
      const Decision decision = ReadOnlyDecision(L"File is Read Only, Delete anyway?", path, progress);
      if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
      continue;
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, ToDisplay(path));
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
}

void ShowMessage(const wchar_t* message, const std::string& path, CopyProgress* progress) {
  ProgressPause pause(progress);
  AskFileOps(Westring(message), ToDisplay(path), kAnswersOk, true);
}

// Read-only directory: the policy, and on yes the owner's write permission
// added. 1 go on, 0 skip, -1 stop.
int ClearReadOnlyDirectory(const std::string& path, CopyProgress* progress) {
  const Decision decision = ReadOnlyDecision(L"Directory is Read Only, Delete anyway?", path, progress);
  if (decision != Decision::kDelete) return decision == Decision::kCancel ? -1 : 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    ShowMessage(L"Unable to clear Read Only flag", path, progress);
    return -1;
  }
  return 1;
}

void DirectoryRemoved(const std::string& path) {
  RemoveDescription(DirName(path), BaseName(path));
  if (g_treeCacheHooks.directoryRemoved) g_treeCacheHooks.directoryRemoved(ToDisplay(path));
}

// rmdir with its questions. leftQuietly: a directory that is not empty
// stays without a message (something inside was skipped) and gives 0.
int RemoveEmptyDirectory(const std::string& path, CopyProgress* progress, bool leftQuietly) {
  bool clearedOnce = false;
  while (true) {
    if (rmdir(path.c_str()) == 0) {
      DirectoryRemoved(path);
      return 1;
    }
    int error = errno;
    if ((error == ENOTEMPTY || error == EEXIST) && leftQuietly) return 0;
    if (error == ENOENT || error == ENOTDIR) {
      ShowMessage(L"Directory does not exist, cannot delete", path, progress);
      return 0;
    }
    if ((error == EACCES || error == EPERM) && !Writable(path) && errno == EACCES) {
      if (clearedOnce) {
        // Making it writable was not what it needed.
        g_deleteCommand.readOnlyPolicy = kReadOnlyAsk;
      } else {
        const int cleared = ClearReadOnlyDirectory(path, progress);
        if (cleared <= 0) return cleared;
        clearedOnce = true;
        continue;
      }
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, ToDisplay(path));
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
}

struct Child {
  std::string name;
  bool isDirectory;
};

// The entries except "." and ".."; an errno value on failure.
int ListDirectory(const std::string& path, std::vector<Child>& children) {
  children.clear();
  DIR* dir = opendir(path.c_str());
  if (!dir) return errno;
  errno = 0;
  while (dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    bool isDirectory = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      isDirectory = lstat(JoinPath(path, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    children.push_back({name, isDirectory});
  }
  const int error = errno;
  closedir(dir);
  return error;
}

// An empty descript.ion describes nothing: such a directory is empty.
bool OnlyEmptyDescriptions(const std::string& path, const std::vector<Child>& children) {
  if (children.size() != 1 || children[0].isDirectory || !IsDescriptionName(children[0].name)) return false;
  struct stat st;
  return lstat(JoinPath(path, children[0].name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

class DepthHold {
 public:
  DepthHold() { ++g_deleteCommand.treeDepth; }
  ~DepthHold() { --g_deleteCommand.treeDepth; }
  DepthHold(const DepthHold&) = delete;
  DepthHold& operator=(const DepthHold&) = delete;
};

int DeleteDirectoryBytes(const std::string& path, const EntryFilter& filter, CopyProgress* progress);

int DeleteTree(const std::string& path, const std::vector<Child>& children, const EntryFilter& filter,
               CopyProgress* progress) {
  if (g_deleteCommand.treeDepth == 0 && !(g_settings.confirmations & kConfirmDeleteTree) &&
      !g_deleteCommand.deleteAllTrees) {
    int answer;
    {
      ProgressPause pause(progress);
      answer = ConfirmTreeDeletion(ToDisplay(path), !(g_settings.confirmations & kConfirmTypedYes));
    }
    if (answer == 'a')
      g_deleteCommand.deleteAllTrees = true;
    else if (answer != 'y')
      return -1;
  }

  bool stopped = false;
  {
    DepthHold depth;
    // Linux refuses to unlink inside a directory that is not writable.
    if (!Writable(path) && errno == EACCES) {
      const int cleared = ClearReadOnlyDirectory(path, progress);
      if (cleared <= 0) return cleared;
    }
    for (const Child& child : children) {
      if (EscapePressed() || OperationCancelled()) {
        stopped = true;
        break;
      }
      const std::string childPath = JoinPath(path, child.name);
      int result = 1;
      if (child.isDirectory)
        result = DeleteDirectoryBytes(childPath, filter, progress);
      else if (!filter || filter(ToDisplay(child.name)))
        result = DeleteFile(childPath, kDeleteOneOfMany, progress);
      if (result < 0) {
        stopped = true;
        break;
      }
    }
    DeleteFile(std::string(), kDeleteFinish, progress);
  }
  if (stopped) return -1;
  return RemoveEmptyDirectory(path, progress, true);
}

int DeleteDirectoryBytes(const std::string& path, const EntryFilter& filter, CopyProgress* progress) {
  if (path == ".") return 0;
  std::string normal;
  if (!NormalisePath(path, normal)) {
    ShowMessage(L"Directory does not exist, cannot delete", path, progress);
    return 0;
  }
  std::vector<Child> children;
  while (true) {
    int error = ListDirectory(normal, children);
    if (error == 0) break;
    if (error == ENOENT || error == ENOTDIR) {
      ShowMessage(L"Directory does not exist, cannot delete", normal, progress);
      return 0;
    }
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(error, ToDisplay(normal));
    }
    if (!retry) return error < 0 ? -1 : 0;
  }
  if (OnlyEmptyDescriptions(normal, children)) {
    unlink(JoinPath(normal, children[0].name).c_str());
    children.clear();
  }
  if (!children.empty()) return DeleteTree(normal, children, filter, progress);
  return RemoveEmptyDirectory(normal, progress, false);
}

}  // namespace

int DeleteFile(const std::string& path, int mode, CopyProgress* progress) {
  if (mode == kDeleteFinish) {
    CloseDeleteWindow();
    return 0;
  }
  if (mode == kDeletePartialCopy) {
    g_deleteCommand.readOnlyPolicy = kReadOnlyAll;
    mode = kDeleteQuiet;
  }
  const int result = DeleteFileOnce(path, mode, progress);
  if (mode == kDeleteSingle) CloseDeleteWindow();
  return result;
}

int RemoveMovedDirectory(const std::string& path, CopyProgress* progress) {
  // Lines for entries that were moved out are gone already; what is left
  // describes nothing that is still there.
  std::vector<Child> children;
  if (ListDirectory(path, children) == 0 && children.size() == 1 && !children[0].isDirectory &&
      IsDescriptionName(children[0].name))
    unlink(JoinPath(path, children[0].name).c_str());
  const int result = RemoveEmptyDirectory(path, progress, true);
  return result > 0 ? 0 : result < 0 ? -1 : kResultFailedReported;
}

void RemoveTreeSilently(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  std::vector<Child> children;
  ListDirectory(path, children);
  for (const Child& child : children) RemoveTreeSilently(JoinPath(path, child.name));
  rmdir(path.c_str());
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
