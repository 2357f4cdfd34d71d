#include "fileops/copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "fileops/copy_data.h"
#include "fileops/copy_progress.h"
#include "fileops/delete.h"
#include "fileops/descriptions.h"
#include "fileops/fault_injection.h"
#include "fileops/file_error.h"
#include "fileops/open_for_writing.h"
#include "fileops/operation_state.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "ui/message_box.h"

CopyCommandState g_copyCommand{kOverwriteAsk, false, 0, false, CaseFilterName};

void ResetCopyCommand() { g_copyCommand = CopyCommandState{kOverwriteAsk, false, 0, false, CaseFilterName}; }

Westring CaseFilterName(const Westring& name, bool isDirectory) {
  Westring converted = name;
  return isDirectory ? converted.ToUpper() : converted.ToLower();
}

namespace fileops {

namespace {

int CopyWithQuestions(const std::string& source, const std::string& destination, CopyProgress* progress,
                      DescriptionContext* descriptions, int flags, bool move, bool approved);
int MoveEntryBytes(const std::string& source, const std::string& destination, int number, int count,
                   CopyProgress* progress, DescriptionContext* descriptions, int flags, bool copyInstead);
int CopyOneFileBytes(const std::string& source, const std::string& destination, int number, int count,
                     CopyProgress* progress, DescriptionContext* descriptions, int flags);

// Closes a descriptor when the scope ends.
class FdHolder {
 public:
  explicit FdHolder(int fd = -1) noexcept : fd_(fd) {}
  ~FdHolder() {
    if (fd_ >= 0) close(fd_);
  }
  FdHolder(const FdHolder&) = delete;
  FdHolder& operator=(const FdHolder&) = delete;
  int Get() const noexcept { return fd_; }
  // Closes now; 0 or the errno of close.
  int Close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

struct Stat {
  bool exists = false;
  struct stat st {};
};

Stat LStat(const std::string& path) {
  Stat s;
  s.exists = lstat(path.c_str(), &s.st) == 0;
  return s;
}

// Whether the destination is (or links to) a directory, and whether it is
// (or links to) a special file.
void Classify(const std::string& path, const Stat& s, bool* isDirectory, bool* isSpecial) {
  *isDirectory = *isSpecial = false;
  if (!s.exists) return;
  struct stat target = s.st;
  if (S_ISLNK(s.st.st_mode) && stat(path.c_str(), &target) != 0) return;
  *isDirectory = S_ISDIR(target.st_mode);
  *isSpecial = IsSpecialMode(target.st_mode);
}

bool SamePath(const std::string& a, const std::string& b) {
  std::string na, nb;
  if (!NormalisePath(a, na) || !NormalisePath(b, nb)) return false;
  // The directories may be reached through links: compare where they lead.
  return JoinPath(ResolvedPath(DirName(na)), BaseName(na)) == JoinPath(ResolvedPath(DirName(nb)), BaseName(nb));
}

// 0 after a successful delete of a moved source, -1 to stop, or
// kResultFailedReported when the source stayed (the user was asked).
int DeleteMovedSource(const std::string& source, CopyProgress* progress) {
  const int result = DeleteFile(source, kDeleteQuiet, progress);
  return result > 0 ? 0 : result < 0 ? -1 : kResultFailedReported;
}

void SetModificationTime(int fd, const struct stat& source) {
  const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  futimens(fd, times);
}

int CopyFileEntry(const std::string& source, const struct stat& sourceStat, const std::string& destination,
                  bool approved, bool move, CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  // Non-blocking, so that a FIFO without a writer reads as empty instead
  // of waiting for one.
  const int openFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = open(source.c_str(), openFlags);
  if (fd < 0 && (errno == EACCES || errno == EAGAIN)) fd = open(source.c_str(), openFlags);
  if (fd < 0) return errno;
  FdHolder in(fd);
  const bool regular = S_ISREG(sourceStat.st_mode);
  if (!regular) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (regular && !(flags & kCopyEvenIfOpen) && IsOpenForWriting(fd)) return kResultOpenForWriting;

  const Stat target = LStat(destination);
  bool targetIsDirectory, special;
  Classify(destination, target, &targetIsDirectory, &special);
  if (targetIsDirectory) return EISDIR;
  if (target.exists && !special && !approved) return kResultExists;

  // A special destination is written in place; an existing file is
  // replaced only when the new copy is complete; a new file is made
  // exclusively, so that nothing that appeared meanwhile is overwritten.
  std::string temporary;
  int outFd;
  if (special) {
    outFd = open(destination.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (outFd >= 0)
      fcntl(outFd, F_SETFL, fcntl(outFd, F_GETFL) & ~O_NONBLOCK);
    else
      outFd = -errno;
  } else if (target.exists) {
    outFd = CreateTemporaryFile(DirName(destination), &temporary);
  } else {
    outFd = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (outFd < 0) outFd = errno == EEXIST ? -kResultExists : -errno;
  }
  if (outFd < 0) return -outFd;
  FdHolder out(outFd);
  const std::string& written = temporary.empty() ? destination : temporary;

  int result = CopyFileData(in.Get(), out.Get(), regular && !special, source, progress);
  if (result == 0 && !special) {
    fchmod(out.Get(), sourceStat.st_mode & 07777);
    SetModificationTime(out.Get(), sourceStat);
  }
  const int closeError = out.Close();
  if (result == 0) result = closeError;
  in.Close();
  if (result != 0) {
    if (!special) unlink(written.c_str());
    return result;
  }
  if (!temporary.empty() && rename(temporary.c_str(), destination.c_str()) != 0) {
    result = errno;
    unlink(temporary.c_str());
    return result;
  }
  CopyDescription(descriptions, source, destination);
  return move ? DeleteMovedSource(source, progress) : 0;
}

struct LinkRequest {
  const std::string* target;
};

int MakeLink(const std::string& path, void* context) {
  const LinkRequest* request = static_cast<const LinkRequest*>(context);
  return symlink(request->target->c_str(), path.c_str()) == 0 ? 0 : errno;
}

int CopyLinkEntry(const std::string& source, const struct stat& sourceStat, const std::string& destination,
                  bool approved, bool move, CopyProgress* progress, DescriptionContext* descriptions) {
  std::vector<char> buffer(size_t(sourceStat.st_size > 0 ? sourceStat.st_size : PATH_MAX) + 1);
  const ssize_t n = readlink(source.c_str(), buffer.data(), buffer.size());
  if (n < 0) return errno;
  if (n == 0) return 0;
  const std::string target(buffer.data(), size_t(n));

  const Stat existing = LStat(destination);
  if (existing.exists) {
    bool isDirectory, special;
    Classify(destination, existing, &isDirectory, &special);
    // A link has no data to give a device, and must not take its place.
    if (special) return move ? DeleteMovedSource(source, progress) : 0;
    if (S_ISDIR(existing.st.st_mode)) return EISDIR;
    if (!approved) return kResultExists;
  }
  std::string made = destination;
  if (existing.exists) {
    LinkRequest request{&target};
    const int error = WithTemporaryName(DirName(destination), &made, MakeLink, &request);
    if (error != 0) return error;
  } else if (symlink(target.c_str(), destination.c_str()) != 0) {
    return errno == EEXIST ? kResultExists : errno;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
  utimensat(AT_FDCWD, made.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (made != destination && rename(made.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    unlink(made.c_str());
    return error;
  }
  CopyDescription(descriptions, source, destination);
  return move ? DeleteMovedSource(source, progress) : 0;
}

int ShowInvalidPath(const std::string& path) {
  AskFileOps(Westring(L"Invalid Path"), ToDisplay(path), kAnswersOk, true);
  return -1;
}

// True (after telling the user) when destination lies inside source or is
// source, by the paths as given and by where their links lead.
bool CopiesIntoItself(const std::string& source, const std::string& destination, CopyProgress* progress) {
  std::string normalSource, normalDestination;
  NormalisePath(source, normalSource);
  NormalisePath(destination, normalDestination);
  if (!IsInsideOrAt(normalDestination, normalSource) &&
      !IsInsideOrAt(ResolvedPath(normalDestination), ResolvedPath(normalSource)))
    return false;
  ProgressPause pause(progress);
  AskFileOps(Westring(L"Directory cannot be copied into itself"), ToDisplay(source), kAnswersOk, true);
  return true;
}

struct Child {
  std::string name;
  bool isDirectory;
};

// The entries of a directory except ".", ".." and descript.ion, listed
// before any is touched (so no directory stays open down a deep tree).
int ListChildren(const std::string& directory, std::vector<Child>& children) {
  children.clear();
  DIR* dir = opendir(directory.c_str());
  if (!dir) return errno;
  errno = 0;
  while (dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if ((name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) || IsDescriptionName(name)) continue;
    bool isDirectory = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      isDirectory = lstat(JoinPath(directory, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    children.push_back({name, isDirectory});
  }
  const int error = errno;
  closedir(dir);
  return error;
}

std::string FilteredName(const Child& child) {
  if (!g_copyCommand.caseFilterActive || child.isDirectory || !g_copyCommand.caseFilter) return child.name;
  return ToBytes(g_copyCommand.caseFilter(ToDisplay(child.name), false));
}

int CopyDirectoryEntry(const std::string& source, const struct stat& sourceStat, const std::string& destination,
                       bool move, CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  std::string normal;
  if (!NormalisePath(source, normal)) return ShowInvalidPath(source);
  if (!NormalisePath(destination, normal)) return ShowInvalidPath(destination);
  if (CopiesIntoItself(source, destination, progress)) return -1;
  // A dereferenced link back up the tree would copy forever.
  thread_local std::vector<std::pair<dev_t, ino_t>> ancestors;
  const std::pair<dev_t, ino_t> self(sourceStat.st_dev, sourceStat.st_ino);
  for (const auto& ancestor : ancestors)
    if (ancestor == self) return ELOOP;
  ancestors.push_back(self);
  struct Pop {
    ~Pop() { ancestors.pop_back(); }
  } pop;

  bool made = mkdir(destination.c_str(), 0700) == 0;
  if (!made) {
    const int error = errno;
    struct stat st;
    if (stat(destination.c_str(), &st) != 0) return error;
    if (!S_ISDIR(st.st_mode)) return kResultNotDirectory;
    // Only a bare name asks: the panel commands pass full paths.
    if (!g_copyCommand.mergeAll && source.find('/') == std::string::npos) {
      int answer;
      {
        ProgressPause pause(progress);
        answer = AskFileOps(Westring(L"Directory already exists, merge with source?"), ToDisplay(destination),
                            kAnswersOkCancelSkipAllNone);
      }
      if (answer == kAnswerCancel) return -1;
      if (answer == kAnswerAll)
        g_copyCommand.mergeAll = true;
      else if (answer != kAnswerOk)
        return kResultDirectorySkipped;
    }
  }

  std::vector<Child> children;
  const int listError = ListChildren(source, children);
  if (listError != 0) {
    if (made) rmdir(destination.c_str());
    return listError;
  }
  if (made) CopyDescription(descriptions, source, destination);

  DescriptionContext inner(source);
  int failures = 0;
  bool stopped = false;
  for (const Child& child : children) {
    const std::string from = JoinPath(source, child.name), to = JoinPath(destination, FilteredName(child));
    const int result = move ? MoveEntryBytes(from, to, 1, 1, progress, &inner, flags, true)
                            : CopyOneFileBytes(from, to, 1, 1, progress, &inner, flags);
    if (result < 0 || EscapePressed() || OperationCancelled()) {
      stopped = true;
      break;
    }
    if (result > 0) ++failures;
  }

  chmod(destination.c_str(), sourceStat.st_mode & 07777);
  if (made) {
    const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    utimensat(AT_FDCWD, destination.c_str(), times, 0);
  }
  if (stopped) return -1;
  if (failures > 0) return kResultFailedReported;
  return move ? RemoveMovedDirectory(source, progress) : 0;
}

int CopyEntryBytes(const std::string& source, const std::string& destination, bool approved, bool move,
                   CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    if (!(flags & kCopyDereference))
      return CopyLinkEntry(source, st, destination, approved, move, progress, descriptions);
    if (stat(source.c_str(), &st) != 0) return errno;
  }
  if (S_ISDIR(st.st_mode)) return CopyDirectoryEntry(source, st, destination, move, progress, descriptions, flags);
  return CopyFileEntry(source, st, destination, approved, move, progress, descriptions, flags);
}

int MoveAside(const std::string& path, void* context) {
  return RenameNoReplace(*static_cast<const std::string*>(context), path);
}

// A directory copied to where a non-directory is. The old entry is moved
// aside first and deleted only when the copy is complete; otherwise the
// partial copy goes and the old entry comes back. A move copies and then
// deletes the whole source tree, so that a failure leaves the source whole.
int ReplaceWithDirectory(const std::string& source, const std::string& destination, bool move, CopyProgress* progress,
                         DescriptionContext* descriptions, int flags) {
  std::string aside;
  int error = WithTemporaryName(DirName(destination), &aside, MoveAside, const_cast<std::string*>(&destination));
  if (error != 0) return error;
  const int result = CopyEntryBytes(source, destination, false, false, progress, descriptions, flags);
  if (result != 0) {
    RemoveTreeSilently(destination);
    RenameNoReplace(aside, destination);
    return result;
  }
  unlink(aside.c_str());
  if (!move) return 0;
  RemoveTreeSilently(source);
  RemoveDescription(DirName(source), BaseName(source));
  return 0;
}

bool OlderThan(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec < b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

// The IfOlder test: true when the destination is older than the source
// (overwrite); false skips. A time that cannot be read skips.
bool DestinationOlder(const std::string& source, const std::string& destination, int flags) {
  struct stat s, d;
  const int sourceOk = (flags & kCopyDereference) ? stat(source.c_str(), &s) : lstat(source.c_str(), &s);
  if (sourceOk != 0 || stat(destination.c_str(), &d) != 0) return false;
  return OlderThan(d, s);
}

enum class Overwrite { kYes, kSkip, kCancel, kAgain };

// The answer to an existing destination by the OverwriteMode, asking when
// it says Ask (or IfOlder, for the cases the time test does not decide).
Overwrite DecideOverwrite(const std::string& destination, CopyProgress* progress) {
  switch (g_copyCommand.overwriteMode) {
    case kOverwriteAlways:
      return Overwrite::kYes;
    case kOverwriteNever:
      return Overwrite::kSkip;
    default:
      break;
  }
  int answer;
  {
    ProgressPause pause(progress);
    answer = AskFileOps(Westring(L"File already exists, Overwrite?"), ToDisplay(destination),
                        kAnswersOkCancelSkipAllNoneAllOlder);
  }
  switch (answer) {
    case kAnswerOk:
      return Overwrite::kYes;
    case kAnswerAll:
      g_copyCommand.overwriteMode = kOverwriteAlways;
      return Overwrite::kYes;
    case kAnswerNone:
      g_copyCommand.overwriteMode = kOverwriteNever;
      return Overwrite::kSkip;
    case kAnswerAllOlder:
      g_copyCommand.overwriteMode = kOverwriteIfOlder;
      return Overwrite::kAgain;
    case kAnswerCancel:
      return Overwrite::kCancel;
    default:
      return Overwrite::kSkip;
  }
}

// "File cannot overwrite itself": -1 for Cancel, else 0 (skipped).
int RefuseSelfOverwrite(const std::string& source, CopyProgress* progress) {
  ProgressPause pause(progress);
  const int answer = AskFileOps(Westring(L"File cannot overwrite itself"), ToDisplay(source), kAnswersOkCancel);
  return answer == kAnswerCancel ? -1 : 0;
}

// The loop of one entry around CopyEntry: the IfOlder test, the questions
// for open files and existing destinations, and the error question.
int CopyWithQuestions(const std::string& source, const std::string& destination, CopyProgress* progress,
                      DescriptionContext* descriptions, int flags, bool move, bool approved) {
  OperationScope scope;
  if (g_copyCommand.overwriteMode == kOverwriteAlways) approved = true;
  bool replaceWithDirectory = false, replaced = false;
  while (true) {
    const Stat target = LStat(destination);
    bool targetIsDirectory, targetSpecial;
    Classify(destination, target, &targetIsDirectory, &targetSpecial);
    // Asked whatever the OverwriteMode: even Always must not copy a file
    // onto itself.
    if (target.exists && !targetIsDirectory && !targetSpecial && SamePath(source, destination))
      return RefuseSelfOverwrite(source, progress);
    if (target.exists && !targetIsDirectory && !targetSpecial && !approved &&
        g_copyCommand.overwriteMode == kOverwriteIfOlder) {
      if (!DestinationOlder(source, destination, flags)) return 0;
      approved = true;
    }

    const int result = replaceWithDirectory
                           ? ReplaceWithDirectory(source, destination, move, progress, descriptions, flags)
                           : CopyEntryBytes(source, destination, approved, move, progress, descriptions, flags);
    replaceWithDirectory = false;
    if (result == 0 || result == kResultDirectorySkipped || result == kResultFailedReported) return result;
    if (result < 0) return -1;

    if (result == kResultOpenForWriting) {
      if (g_copyCommand.openFilePolicy < 0) return result;
      if (g_copyCommand.openFilePolicy == 0) {
        int answer;
        {
          ProgressPause pause(progress);
          answer = AskFileOps(Westring(L"File is open for writing, copy anyway?"), ToDisplay(source),
                              kAnswersOkCancelSkipAllNone);
        }
        if (answer == kAnswerCancel) return -1;
        if (answer == kAnswerNone) g_copyCommand.openFilePolicy = -1;
        if (answer == kAnswerAll) g_copyCommand.openFilePolicy = 1;
        if (answer != kAnswerOk && answer != kAnswerAll) return 0;
      }
      flags |= kCopyEvenIfOpen;
      continue;
    }

    // 13 is also a plain "access denied": it means "exists" only while the
    // destination exists and overwriting is not approved yet.
    const Stat now = LStat(destination);
    bool nowDirectory, nowSpecial;
    Classify(destination, now, &nowDirectory, &nowSpecial);
    const bool existsQuestion =
        now.exists && !nowDirectory && !nowSpecial &&
        ((result == kResultExists && !approved) || (result == kResultNotDirectory && !replaced));
    if (existsQuestion) {
      // Approved already (Always, or older by the time test): a directory
      // that needs the place of a file takes it without a second question.
      const Overwrite decision = approved ? Overwrite::kYes : DecideOverwrite(destination, progress);
      switch (decision) {
        case Overwrite::kYes:
          approved = true;
          replaceWithDirectory = replaced = result == kResultNotDirectory;
          continue;
        case Overwrite::kAgain:
          continue;
        case Overwrite::kSkip:
          return 0;
        case Overwrite::kCancel:
          return -1;
      }
    }

    int code = result;
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(code, ToDisplay(source), ToDisplay(destination));
    }
    if (!retry) return code < 0 ? -1 : code;
  }
}

int CopyOneFileBytes(const std::string& source, const std::string& destination, int number, int count,
                     CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  if (progress) progress->ShowEntry(ToDisplay(source), ToDisplay(destination), number, count, Westring(L"Copying"));
  return CopyWithQuestions(source, destination, progress, descriptions, flags, false, false);
}

// Moves every entry of source into the existing directory destination,
// then removes source.
int MergeMove(const std::string& source, const std::string& destination, CopyProgress* progress, int flags) {
  std::vector<Child> children;
  const int listError = ListChildren(source, children);
  if (listError != 0) return listError;
  DescriptionContext inner(source);
  int failures = 0;
  for (const Child& child : children) {
    const int result = MoveEntryBytes(JoinPath(source, child.name), JoinPath(destination, child.name), 1, 1, progress,
                                      &inner, flags, false);
    if (result < 0 || EscapePressed() || OperationCancelled()) return -1;
    if (result > 0) ++failures;
  }
  if (failures > 0) return kResultFailedReported;
  return RemoveMovedDirectory(source, progress);
}

// A non-directory source renamed over the existing non-directory
// destination (rename replaces in one step, so nothing is lost), or a
// directory source put where a non-directory was.
int RenameOver(const std::string& source, const struct stat& sourceStat, const std::string& destination) {
  if (!S_ISDIR(sourceStat.st_mode)) return rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
  std::string aside;
  const int error = WithTemporaryName(DirName(destination), &aside, MoveAside, const_cast<std::string*>(&destination));
  if (error != 0) return error;
  const int result = RenameNoReplace(source, destination);
  if (result != 0) {
    RenameNoReplace(aside, destination);
    return result;
  }
  unlink(aside.c_str());
  return 0;
}

int MoveEntryBytes(const std::string& source, const std::string& destination, int number, int count,
                   CopyProgress* progress, DescriptionContext* descriptions, int flags, bool copyInstead) {
  OperationScope scope;
  if (progress) progress->ShowEntry(ToDisplay(source), ToDisplay(destination), number, count, Westring(L"Moving"));
  if (copyInstead) return CopyWithQuestions(source, destination, progress, descriptions, flags, true, false);

  struct stat sourceStat;
  const bool sourceKnown = lstat(source.c_str(), &sourceStat) == 0;
  if (sourceKnown && S_ISDIR(sourceStat.st_mode) && CopiesIntoItself(source, destination, progress)) return -1;

  bool approved = false;
  while (true) {
    const Stat target = LStat(destination);
    bool targetIsDirectory, targetSpecial;
    Classify(destination, target, &targetIsDirectory, &targetSpecial);
    // A device or FIFO receives the data; it is never renamed over.
    if (targetSpecial) return CopyWithQuestions(source, destination, progress, descriptions, flags, true, false);

    int error;
    if (g_fileOpsFaults.moveRenameCrossDevice)
      error = EXDEV;
    else if (approved && sourceKnown)
      error = RenameOver(source, sourceStat, destination);
    else
      error = RenameNoReplace(source, destination);

    if (error == 0) {
      MoveDescription(descriptions, source, destination);
      return OperationCancelled() ? -1 : 0;
    }
    if (error == EXDEV) return CopyWithQuestions(source, destination, progress, descriptions, flags, true, approved);

    if (error == EEXIST && sourceKnown && target.exists && !approved) {
      if (S_ISDIR(sourceStat.st_mode) && targetIsDirectory) return MergeMove(source, destination, progress, flags);
      if (!targetIsDirectory) {
        if (SamePath(source, destination)) return RefuseSelfOverwrite(source, progress);
        if (g_copyCommand.overwriteMode == kOverwriteIfOlder) {
          if (!DestinationOlder(source, destination, flags)) return 0;
          approved = true;
          continue;
        }
        switch (DecideOverwrite(destination, progress)) {
          case Overwrite::kYes:
            approved = true;
            continue;
          case Overwrite::kAgain:
            continue;
          case Overwrite::kSkip:
            return 0;
          case Overwrite::kCancel:
            return -1;
        }
      }
      error = EISDIR;
    }

    int code = error;
    bool retry;
    {
      ProgressPause pause(progress);
      retry = ReportFileError(code, ToDisplay(source), ToDisplay(destination));
    }
    if (!retry) return code < 0 ? -1 : code;
  }
}

}  // namespace

}  // namespace fileops

int CopyOneFile(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
                DescriptionContext* descriptions, int flags) {
  return fileops::CopyOneFileBytes(fileops::ToBytes(source), fileops::ToBytes(destination), number, count, progress,
                                   descriptions, flags);
}

int MoveEntry(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
              DescriptionContext* descriptions, int flags, bool copyInsteadOfRename) {
  return fileops::MoveEntryBytes(fileops::ToBytes(source), fileops::ToBytes(destination), number, count, progress,
                                 descriptions, flags, copyInsteadOfRename);
}

int CopyEntry(const Westring& source, const Westring& destination, bool overwriteApproved, bool move,
              CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  OperationScope scope;
  return fileops::CopyEntryBytes(fileops::ToBytes(source), fileops::ToBytes(destination), overwriteApproved, move,
                                 progress, descriptions, flags);
}

int RenameEntry(const Westring& from, const Westring& to) {
  return fileops::RenameNoReplace(fileops::ToBytes(from), fileops::ToBytes(to));
}
