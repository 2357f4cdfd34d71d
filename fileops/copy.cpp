#include "fileops/copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/operation_state.h"
#include "fileops/copy_data.h"
#include "fileops/copy_progress.h"
#include "fileops/delete.h"
#include "fileops/descriptions.h"
#include "fileops/directory_stack.h"
#include "fileops/fault_injection.h"
#include "fileops/file_error.h"
#include "fileops/open_for_writing.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "panels/tree_set.h"
#include "ui/message_box.h"

CopyCommandState g_copyCommand{kOverwriteAsk, false, 0, false, CaseFilterName};

void ResetCopyCommand() { g_copyCommand = CopyCommandState{kOverwriteAsk, false, 0, false, CaseFilterName}; }

Westring CaseFilterName(const Westring& name, bool isDirectory) {
  Westring converted = name;
  return isDirectory ? converted.ToUpper() : converted.ToLower();
}

namespace fileops {

namespace {

// What starting a directory gives: its walk goes on in the frame pushed
// for it, and its result comes when the walk leaves it.
constexpr int kEntered = INT_MIN;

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

Stat LStat(const Place& place) {
  Stat s;
  s.exists = fstatat(place.Dir(), place.Name(), &s.st, AT_SYMLINK_NOFOLLOW) == 0;
  return s;
}

// Whether the destination is (or links to) a directory, and whether it is
// (or links to) a special file.
void Classify(const Place& place, const Stat& s, bool* isDirectory, bool* isSpecial) {
  *isDirectory = *isSpecial = false;
  if (!s.exists) return;
  struct stat target = s.st;
  if (S_ISLNK(s.st.st_mode) && fstatat(place.Dir(), place.Name(), &target, 0) != 0) return;
  *isDirectory = S_ISDIR(target.st_mode);
  *isSpecial = IsSpecialMode(target.st_mode);
}

bool SamePath(const std::string& a, const std::string& b) {
  std::string na, nb;
  if (!NormalisePath(a, na) || !NormalisePath(b, nb)) return false;
  // The directories may be reached through links: compare where they lead.
  return JoinPath(ResolvedPath(DirName(na)), BaseName(na)) == JoinPath(ResolvedPath(DirName(nb)), BaseName(nb));
}

using Identity = std::pair<dev_t, ino_t>;
Identity IdentityOf(const struct stat& st) { return Identity(st.st_dev, st.st_ino); }

void SetModificationTime(int fd, const struct stat& source) {
  const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  futimens(fd, times);
}

// The description files one entry's copy reads and writes.
struct Descriptions {
  DescriptionContext* context;   // the caller's, for the source's directory (top entry only; may be null)
  DescriptionFile* source;       // the source's directory
  DescriptionFile* destination;  // the destination's directory
};

// One entry to copy or move, and where it goes.
struct Job {
  Place source, destination;
  Descriptions descriptions;
  int flags;  // CopyFlags
};

bool FindDescription(const Job& job, std::string* description) {
  const std::string base = job.source.Base();
  return job.descriptions.context ? job.descriptions.context->Find(base, description)
                                  : job.descriptions.source->Find(job.source.Dir(), base, description);
}

// (Both while the walk is at the entry's level.)
void CopyDescription(const Job& job) {
  std::string description;
  if (FindDescription(job, &description)) job.descriptions.destination->Add(job.destination.Base(), description);
}

void MoveDescription(const Job& job) {
  CopyDescription(job);
  job.descriptions.source->Remove(job.source.Base());
}

int MakeLink(int dir, const std::string& name, void* context) {
  return symlinkat(static_cast<const std::string*>(context)->c_str(), dir, name.c_str()) == 0 ? 0 : errno;
}

int MoveAside(int dir, const std::string& name, void* context) {
  const Place* place = static_cast<const Place*>(context);
  return RenameNoReplace(place->Dir(), place->name, dir, name);
}

bool OlderThan(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec < b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

// The IfOlder test: true when the destination is older than the source
// (overwrite); false skips. A time that cannot be read skips.
bool DestinationOlder(const Job& job, int flags) {
  struct stat s, d;
  const int follow = (flags & kCopyDereference) ? 0 : AT_SYMLINK_NOFOLLOW;
  if (fstatat(job.source.Dir(), job.source.Name(), &s, follow) != 0 ||
      fstatat(job.destination.Dir(), job.destination.Name(), &d, 0) != 0)
    return false;
  return OlderThan(d, s);
}

enum class Overwrite { kYes, kSkip, kCancel, kAgain };

enum class FrameKind {
  kCopy,   // a directory copied (or moved by copying) into its destination
  kMerge,  // a directory moved into an existing one, entry by entry
};

// One directory of the walk: its entries, listed before any is touched,
// and what to do with the directory itself when the walk leaves it.
struct Frame {
  FrameKind kind;
  Job job;  // the directory's own entry, in the level above
  int flags;
  bool move;               // a copy that deletes each source after its copy
  struct stat sourceStat;  // given to the copy when the walk leaves it
  bool made;               // the destination directory is new
  std::vector<DirectoryEntry> entries;
  size_t next = 0;
  int failures = 0;
  bool stopped = false;
  DescriptionFile sourceDescriptions;       // of the source directory
  DescriptionFile destinationDescriptions;  // of the destination directory
  // A directory that takes the place of a non-directory: the old entry,
  // moved aside, goes when the copy is complete and comes back otherwise.
  bool replacing = false;
  bool moveAfterReplace = false;
  std::string aside;
  std::vector<std::string> removed;  // moved subdirectories gone (kept only for the tree cache)
};

// One entry of a copy or move command and, for a directory, the walk
// through its tree: a frame per directory entered, so that the depth of a
// tree costs heap, not stack; both trees are walked relative to open
// directories (DirectoryStack), so no path is resolved again per entry.
class TreeCopy {
 public:
  explicit TreeCopy(CopyProgress* progress) : progress_(progress) {}

  int CopyOneFile(const std::string& source, const std::string& destination, int number, int count,
                  DescriptionContext* context, int flags) {
    return Run(source, destination, context, flags, [&](const Job& job) { return CopyOne(job, number, count); });
  }
  int MoveEntry(const std::string& source, const std::string& destination, int number, int count,
                DescriptionContext* context, int flags, bool copyInstead) {
    return Run(source, destination, context, flags,
               [&](const Job& job) { return MoveOne(job, number, count, copyInstead); });
  }
  int CopyEntry(const std::string& source, const std::string& destination, bool approved, bool move,
                DescriptionContext* context, int flags) {
    return Run(source, destination, context, flags,
               [&](const Job& job) { return CopyEntryAt(job, approved, move, job.flags); });
  }

 private:
  int Run(const std::string& source, const std::string& destination, DescriptionContext* context, int flags,
          const std::function<int(const Job&)>& start);
  int Walk(int result);
  int StartEntry(Frame& frame, const DirectoryEntry& entry);
  int Leave();

  int CopyOne(const Job& job, int number, int count);
  int MoveOne(const Job& job, int number, int count, bool copyInstead);
  int CopyWithQuestions(const Job& job, bool move, bool approved);
  int CopyEntryAt(const Job& job, bool approved, bool move, int flags);
  int CopyFileEntry(const Job& job, const struct stat& sourceStat, bool approved, bool move, int flags);
  int CopyLinkEntry(const Job& job, const struct stat& sourceStat, bool approved, bool move);
  int BeginDirectory(const Job& job, const struct stat& sourceStat, bool move, int flags, bool throughLink);
  int BeginMerge(const Job& job);
  // Enters the job's source (opened with sourceFlags) and destination
  // directories and lists the source's entries but its descript.ion
  // (described: it has one). 0, or an errno value with neither entered.
  int Enter(const Job& job, int sourceFlags, std::vector<DirectoryEntry>* entries, bool* described);
  int ReplaceWithDirectory(const Job& job, bool move, int flags);
  int FinishReplace(const Job& job, const std::string& aside, bool move, int result);
  int RenameOver(const Job& job, const struct stat& sourceStat);

  void ShowEntry(const Job& job, int number, int count, const wchar_t* title);
  int DeleteMovedSource(const Job& job);
  bool SameEntry(const Job& job) const;
  bool CopiesIntoItself(const Job& job);
  int RefuseIntoItself(const Place& source);
  int ShowInvalidPath(const Place& place);
  int RefuseSelfOverwrite(const Place& source);
  Overwrite DecideOverwrite(const Place& destination);

  CopyProgress* progress_;
  DirectoryStack source_, destination_;
  std::deque<Frame> frames_;
  // The directories entered on both sides: a source met again is a loop
  // through a dereferenced link, and a source that is one of the copies
  // would be copied into itself.
  std::set<Identity> sourceDirectories_, destinationDirectories_;
};

int TreeCopy::Run(const std::string& source, const std::string& destination, DescriptionContext* context, int flags,
                  const std::function<int(const Job&)>& start) {
  OperationScope scope;
  DescriptionFile sourceDescriptions(DirName(source)), destinationDescriptions(DirName(destination));
  const Job job{Place{&source_, source}, Place{&destination_, destination},
                Descriptions{context, &sourceDescriptions, &destinationDescriptions}, flags};
  const int result = Walk(start(job));
  sourceDescriptions.Flush(AT_FDCWD);
  destinationDescriptions.Flush(AT_FDCWD);
  return result;
}

int TreeCopy::Walk(int result) {
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    if (result != kEntered) {
      if (result < 0 || EscapePressed() || OperationCancelled())
        frame.stopped = true;
      else if (result > 0)
        ++frame.failures;
    }
    if (!frame.stopped && frame.next < frame.entries.size()) {
      const DirectoryEntry entry = frame.entries[frame.next++];
      result = StartEntry(frame, entry);
    } else {
      result = Leave();
    }
  }
  return result;
}

int TreeCopy::StartEntry(Frame& frame, const DirectoryEntry& entry) {
  Job job{Place{&source_, entry.name}, Place{&destination_, entry.name},
          Descriptions{nullptr, &frame.sourceDescriptions, &frame.destinationDescriptions}, frame.flags};
  if (frame.kind == FrameKind::kMerge) return MoveOne(job, 1, 1, false);
  if (g_copyCommand.caseFilterActive && entry.type != DT_DIR && g_copyCommand.caseFilter)
    job.destination.name = ToBytes(g_copyCommand.caseFilter(ToDisplay(entry.name), false));
  return frame.move ? MoveOne(job, 1, 1, true) : CopyOne(job, 1, 1);
}

int TreeCopy::Leave() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  frame.sourceDescriptions.Flush(source_.Fd());
  frame.destinationDescriptions.Flush(destination_.Fd());
  std::vector<std::string> below;
  for (const std::string& name : frame.removed) below.push_back(source_.PathOf(name));
  source_.Pop();
  destination_.Pop();
  const Job& job = frame.job;
  if (frame.kind == FrameKind::kCopy) {
    sourceDirectories_.erase(IdentityOf(frame.sourceStat));
    fchmodat(job.destination.Dir(), job.destination.Name(), frame.sourceStat.st_mode & 07777, 0);
    if (frame.made) {
      const timespec times[2] = {{0, UTIME_OMIT}, frame.sourceStat.st_mtim};
      utimensat(job.destination.Dir(), job.destination.Name(), times, 0);
    }
  }
  int result = 0;
  if (frame.stopped)
    result = -1;
  else if (frame.failures > 0)
    result = kResultFailedReported;
  else if (frame.kind == FrameKind::kMerge || frame.move)
    result = RemoveMovedDirectory(job.source, progress_, job.descriptions.source);
  if (frame.replacing) result = FinishReplace(job, frame.aside, frame.moveAfterReplace, result);

  if (g_treeCacheHooks.directoryRemoved) {
    const bool gone = result == 0 && (frame.kind == FrameKind::kMerge || frame.move || frame.moveAfterReplace);
    if (gone && !frames_.empty()) {
      frames_.back().removed.push_back(job.source.name);
    } else if (!gone) {
      // Subdirectories removed while their parent stays are told to the
      // tree cache; a parent that goes takes its subtree along.
      for (const std::string& path : below) TellTreeCacheRemoved(path);
    }
  }
  return result < 0 ? -1 : result;
}

void TreeCopy::ShowEntry(const Job& job, int number, int count, const wchar_t* title) {
  if (!progress_) return;
  const int width = CopyProgress::NameWidth();
  progress_->ShowEntry(job.source.Shown(width), job.destination.Shown(width), number, count, Westring(title));
}

// 0 after a successful delete of a moved source, -1 to stop, or
// kResultFailedReported when the source stayed (the user was asked).
int TreeCopy::DeleteMovedSource(const Job& job) {
  const int result = DeleteFileAt(job.source, kDeleteQuiet, progress_, job.descriptions.source);
  return result > 0 ? 0 : result < 0 ? -1 : kResultFailedReported;
}

bool TreeCopy::SameEntry(const Job& job) const {
  if (source_.Depth() == 0) return SamePath(job.source.name, job.destination.name);
  return job.source.name == job.destination.name &&
         IdentityOf(source_.Stat()) == IdentityOf(destination_.Stat());
}

int TreeCopy::RefuseIntoItself(const Place& source) {
  ProgressPause pause(progress_);
  AskFileOps(Westring(L"Directory cannot be copied into itself"), source.Shown(), kAnswersOk, true);
  return -1;
}

// The top entry's test, by the paths as given and by where their links
// lead (inside the walk, the directories' identities tell).
bool TreeCopy::CopiesIntoItself(const Job& job) {
  std::string normalSource, normalDestination;
  NormalisePath(job.source.name, normalSource);
  NormalisePath(job.destination.name, normalDestination);
  if (!IsInsideOrAt(normalDestination, normalSource) &&
      !IsInsideOrAt(ResolvedPath(normalDestination), ResolvedPath(normalSource)))
    return false;
  RefuseIntoItself(job.source);
  return true;
}

int TreeCopy::ShowInvalidPath(const Place& place) {
  AskFileOps(Westring(L"Invalid Path"), place.Shown(), kAnswersOk, true);
  return -1;
}

// "File cannot overwrite itself": -1 for Cancel, else 0 (skipped).
int TreeCopy::RefuseSelfOverwrite(const Place& source) {
  ProgressPause pause(progress_);
  const int answer = AskFileOps(Westring(L"File cannot overwrite itself"), source.Shown(), kAnswersOkCancel);
  return answer == kAnswerCancel ? -1 : 0;
}

// The answer to an existing destination by the OverwriteMode, asking when
// it says Ask (or IfOlder, for the cases the time test does not decide).
Overwrite TreeCopy::DecideOverwrite(const Place& destination) {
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
    ProgressPause pause(progress_);
    answer = AskFileOps(Westring(L"File already exists, Overwrite?"), destination.Shown(),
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

int TreeCopy::CopyFileEntry(const Job& job, const struct stat& sourceStat, bool approved, bool move, int flags) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  // Non-blocking, so that a FIFO without a writer reads as empty instead
  // of waiting for one.
  const int openFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = openat(source.Dir(), source.Name(), openFlags);
  if (fd < 0 && (errno == EACCES || errno == EAGAIN)) fd = openat(source.Dir(), source.Name(), openFlags);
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
    outFd = openat(destination.Dir(), destination.Name(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (outFd >= 0)
      fcntl(outFd, F_SETFL, fcntl(outFd, F_GETFL) & ~O_NONBLOCK);
    else
      outFd = -errno;
  } else if (target.exists) {
    outFd = CreateTemporaryFile(destination.Dir(), destination.Directory(), &temporary);
  } else {
    outFd = openat(destination.Dir(), destination.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (outFd < 0) outFd = errno == EEXIST ? -kResultExists : -errno;
  }
  if (outFd < 0) return -outFd;
  FdHolder out(outFd);
  const std::string& written = temporary.empty() ? destination.name : temporary;

  int result = CopyFileData(in.Get(), out.Get(), regular && !special, [&] { return source.Shown(); }, progress_);
  if (result == 0 && !special) {
    fchmod(out.Get(), sourceStat.st_mode & 07777);
    SetModificationTime(out.Get(), sourceStat);
  }
  const int closeError = out.Close();
  if (result == 0) result = closeError;
  in.Close();
  if (result != 0) {
    if (!special) unlinkat(destination.Dir(), written.c_str(), 0);
    return result;
  }
  if (!temporary.empty() && renameat(destination.Dir(), temporary.c_str(), destination.Dir(), destination.Name()) != 0) {
    result = errno;
    unlinkat(destination.Dir(), temporary.c_str(), 0);
    return result;
  }
  CopyDescription(job);
  return move ? DeleteMovedSource(job) : 0;
}

int TreeCopy::CopyLinkEntry(const Job& job, const struct stat& sourceStat, bool approved, bool move) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  std::vector<char> buffer(size_t(sourceStat.st_size > 0 ? sourceStat.st_size : PATH_MAX) + 1);
  const ssize_t n = readlinkat(source.Dir(), source.Name(), buffer.data(), buffer.size());
  if (n < 0) return errno;
  if (n == 0) return 0;
  std::string target(buffer.data(), size_t(n));

  const Stat existing = LStat(destination);
  if (existing.exists) {
    bool isDirectory, special;
    Classify(destination, existing, &isDirectory, &special);
    // A link has no data to give a device, and must not take its place.
    if (special) return move ? DeleteMovedSource(job) : 0;
    if (S_ISDIR(existing.st.st_mode)) return EISDIR;
    if (!approved) return kResultExists;
  }
  std::string made = destination.name;
  if (existing.exists) {
    const int error = WithTemporaryName(destination.Dir(), destination.Directory(), &made, MakeLink, &target);
    if (error != 0) return error;
  } else if (symlinkat(target.c_str(), destination.Dir(), destination.Name()) != 0) {
    return errno == EEXIST ? kResultExists : errno;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
  utimensat(destination.Dir(), made.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (made != destination.name && renameat(destination.Dir(), made.c_str(), destination.Dir(), destination.Name()) != 0) {
    const int error = errno;
    unlinkat(destination.Dir(), made.c_str(), 0);
    return error;
  }
  CopyDescription(job);
  return move ? DeleteMovedSource(job) : 0;
}

int TreeCopy::BeginDirectory(const Job& job, const struct stat& sourceStat, bool move, int flags, bool throughLink) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  const bool top = source_.Depth() == 0;
  if (top) {
    std::string normal;
    if (!NormalisePath(source.name, normal)) return ShowInvalidPath(source);
    if (!NormalisePath(destination.name, normal)) return ShowInvalidPath(destination);
    if (CopiesIntoItself(job)) return -1;
  }
  const Identity self = IdentityOf(sourceStat);
  // A dereferenced link back up the tree would copy forever, and so would
  // one that leads into the copy.
  if (sourceDirectories_.count(self)) return ELOOP;
  if (destinationDirectories_.count(self)) return RefuseIntoItself(source);

  const bool made = mkdirat(destination.Dir(), destination.Name(), 0700) == 0;
  if (!made) {
    const int error = errno;
    struct stat st;
    if (fstatat(destination.Dir(), destination.Name(), &st, 0) != 0) return error;
    if (!S_ISDIR(st.st_mode)) return kResultNotDirectory;
    // Only a bare name asks: the panel commands pass full paths.
    if (!g_copyCommand.mergeAll && top && source.name.find('/') == std::string::npos) {
      int answer;
      {
        ProgressPause pause(progress_);
        answer = AskFileOps(Westring(L"Directory already exists, merge with source?"), destination.Shown(),
                            kAnswersOkCancelSkipAllNone);
      }
      if (answer == kAnswerCancel) return -1;
      if (answer == kAnswerAll)
        g_copyCommand.mergeAll = true;
      else if (answer != kAnswerOk)
        return kResultDirectorySkipped;
    }
  }
  // The directory's own description, looked up while the walk is still at
  // its level, goes to the copy once the copy's walk has begun.
  std::string description;
  const bool describe = made && FindDescription(job, &description);
  const std::string describedName = job.destination.Base();
  const auto undo = [&](int result) {
    if (made) unlinkat(destination.Dir(), destination.Name(), AT_REMOVEDIR);
    return result;
  };

  std::vector<DirectoryEntry> entries;
  bool described;
  const int error = Enter(job, O_RDONLY | (throughLink ? 0 : O_NOFOLLOW), &entries, &described);
  if (error != 0) return undo(error);
  const Identity copy = IdentityOf(destination_.Stat());
  if (copy == self) {
    destination_.Pop();
    source_.Pop();
    return RefuseIntoItself(source);
  }
  if (describe) job.descriptions.destination->Add(describedName, description);
  sourceDirectories_.insert(self);
  destinationDirectories_.insert(copy);
  frames_.push_back(Frame{FrameKind::kCopy, job, flags, move, sourceStat, made, std::move(entries), 0, 0, false,
                          DescriptionFile(std::string(), described), DescriptionFile(), false, false, {}, {}});
  return kEntered;
}

int TreeCopy::Enter(const Job& job, int sourceFlags, std::vector<DirectoryEntry>* entries, bool* described) {
  int error = source_.Push(job.source.name, sourceFlags);
  if (error == 0) {
    error = ReadDirectory(source_.Fd(), *entries);
    if (error != 0) source_.Pop();
  }
  if (error != 0) return error;
  error = destination_.Push(job.destination.name, O_PATH);
  if (error != 0) {
    source_.Pop();
    return error;
  }
  // The description file is not copied as an entry: its lines follow the
  // entries they describe.
  *described = false;
  const auto isDescriptions = [described](const DirectoryEntry& entry) {
    if (entry.name == "descript.ion") *described = true;
    return IsDescriptionName(entry.name);
  };
  entries->erase(std::remove_if(entries->begin(), entries->end(), isDescriptions), entries->end());
  return 0;
}

int TreeCopy::BeginMerge(const Job& job) {
  std::vector<DirectoryEntry> entries;
  bool described;
  const int error = Enter(job, O_RDONLY | O_NOFOLLOW, &entries, &described);
  if (error != 0) return error;
  frames_.push_back(Frame{FrameKind::kMerge, job, job.flags, true, {}, false, std::move(entries), 0, 0, false,
                          DescriptionFile(std::string(), described), DescriptionFile(), false, false, {}, {}});
  return kEntered;
}

int TreeCopy::CopyEntryAt(const Job& job, bool approved, bool move, int flags) {
  struct stat st;
  if (fstatat(job.source.Dir(), job.source.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  const bool link = S_ISLNK(st.st_mode);
  if (link) {
    if (!(flags & kCopyDereference)) return CopyLinkEntry(job, st, approved, move);
    if (fstatat(job.source.Dir(), job.source.Name(), &st, 0) != 0) return errno;
  }
  if (S_ISDIR(st.st_mode)) return BeginDirectory(job, st, move, flags, link);
  return CopyFileEntry(job, st, approved, move, flags);
}

// A directory copied to where a non-directory is. The old entry is moved
// aside first and deleted only when the copy is complete; otherwise the
// partial copy goes and the old entry comes back. A move copies and then
// deletes the whole source tree, so that a failure leaves the source whole.
int TreeCopy::ReplaceWithDirectory(const Job& job, bool move, int flags) {
  std::string aside;
  const int error = WithTemporaryName(job.destination.Dir(), job.destination.Directory(), &aside, MoveAside,
                                      const_cast<Place*>(&job.destination));
  if (error != 0) return error;
  const int result = CopyEntryAt(job, false, false, flags);
  if (result != kEntered) return FinishReplace(job, aside, move, result);
  Frame& frame = frames_.back();
  frame.replacing = true;
  frame.moveAfterReplace = move;
  frame.aside = aside;
  return kEntered;
}

int TreeCopy::FinishReplace(const Job& job, const std::string& aside, bool move, int result) {
  const Place& destination = job.destination;
  if (result != 0) {
    RemoveTreeSilently(destination);
    RenameNoReplace(destination.Dir(), aside, destination.Dir(), destination.name);
    return result;
  }
  unlinkat(destination.Dir(), aside.c_str(), 0);
  if (!move) return 0;
  RemoveTreeSilently(job.source);
  job.descriptions.source->Remove(job.source.Base());
  return 0;
}

int TreeCopy::CopyOne(const Job& job, int number, int count) {
  ShowEntry(job, number, count, L"Copying");
  return CopyWithQuestions(job, false, false);
}

// The loop of one entry around CopyEntryAt: the IfOlder test, the questions
// for open files and existing destinations, and the error question.
int TreeCopy::CopyWithQuestions(const Job& job, bool move, bool approved) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  int flags = job.flags;
  if (g_copyCommand.overwriteMode == kOverwriteAlways) approved = true;
  bool replaceWithDirectory = false, replaced = false;
  while (true) {
    const Stat target = LStat(destination);
    bool targetIsDirectory, targetSpecial;
    Classify(destination, target, &targetIsDirectory, &targetSpecial);
    // Asked whatever the OverwriteMode: even Always must not copy a file
    // onto itself.
    if (target.exists && !targetIsDirectory && !targetSpecial && SameEntry(job)) return RefuseSelfOverwrite(source);
    if (target.exists && !targetIsDirectory && !targetSpecial && !approved &&
        g_copyCommand.overwriteMode == kOverwriteIfOlder) {
      if (!DestinationOlder(job, flags)) return 0;
      approved = true;
    }

    const int result = replaceWithDirectory ? ReplaceWithDirectory(job, move, flags)
                                            : CopyEntryAt(job, approved, move, flags);
    if (result == kEntered) return kEntered;
    replaceWithDirectory = false;
    if (result == 0 || result == kResultDirectorySkipped || result == kResultFailedReported) return result;
    if (result < 0) return -1;

    if (result == kResultOpenForWriting) {
      if (g_copyCommand.openFilePolicy < 0) return result;
      if (g_copyCommand.openFilePolicy == 0) {
        int answer;
        {
          ProgressPause pause(progress_);
          answer = AskFileOps(Westring(L"File is open for writing, copy anyway?"), source.Shown(),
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
      const Overwrite decision = approved ? Overwrite::kYes : DecideOverwrite(destination);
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
      ProgressPause pause(progress_);
      retry = ReportFileError(code, source.Shown(), destination.Shown());
    }
    if (!retry) return code < 0 ? -1 : code;
  }
}

// A non-directory source renamed over the existing non-directory
// destination (rename replaces in one step, so nothing is lost), or a
// directory source put where a non-directory was.
int TreeCopy::RenameOver(const Job& job, const struct stat& sourceStat) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  if (!S_ISDIR(sourceStat.st_mode))
    return renameat(source.Dir(), source.Name(), destination.Dir(), destination.Name()) == 0 ? 0 : errno;
  std::string aside;
  const int error = WithTemporaryName(destination.Dir(), destination.Directory(), &aside, MoveAside,
                                      const_cast<Place*>(&destination));
  if (error != 0) return error;
  const int result = RenameNoReplace(source.Dir(), source.name, destination.Dir(), destination.name);
  if (result != 0) {
    RenameNoReplace(destination.Dir(), aside, destination.Dir(), destination.name);
    return result;
  }
  unlinkat(destination.Dir(), aside.c_str(), 0);
  return 0;
}

int TreeCopy::MoveOne(const Job& job, int number, int count, bool copyInstead) {
  const Place& source = job.source;
  const Place& destination = job.destination;
  ShowEntry(job, number, count, L"Moving");
  if (copyInstead) return CopyWithQuestions(job, true, false);

  struct stat sourceStat;
  const bool sourceKnown = fstatat(source.Dir(), source.Name(), &sourceStat, AT_SYMLINK_NOFOLLOW) == 0;
  if (sourceKnown && S_ISDIR(sourceStat.st_mode) && source_.Depth() == 0 && CopiesIntoItself(job)) return -1;

  bool approved = false;
  while (true) {
    const Stat target = LStat(destination);
    bool targetIsDirectory, targetSpecial;
    Classify(destination, target, &targetIsDirectory, &targetSpecial);
    // A device or FIFO receives the data; it is never renamed over.
    if (targetSpecial) return CopyWithQuestions(job, true, false);

    int error;
    if (g_fileOpsFaults.moveRenameCrossDevice)
      error = EXDEV;
    else if (approved && sourceKnown)
      error = RenameOver(job, sourceStat);
    else
      error = RenameNoReplace(source.Dir(), source.name, destination.Dir(), destination.name);

    if (error == 0) {
      MoveDescription(job);
      return OperationCancelled() ? -1 : 0;
    }
    if (error == EXDEV) return CopyWithQuestions(job, true, approved);

    if (error == EEXIST && sourceKnown && target.exists && !approved) {
      if (S_ISDIR(sourceStat.st_mode) && targetIsDirectory) return BeginMerge(job);
      if (!targetIsDirectory) {
        if (SameEntry(job)) return RefuseSelfOverwrite(source);
        if (g_copyCommand.overwriteMode == kOverwriteIfOlder) {
          if (!DestinationOlder(job, job.flags)) return 0;
          approved = true;
          continue;
        }
        switch (DecideOverwrite(destination)) {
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
      ProgressPause pause(progress_);
      retry = ReportFileError(code, source.Shown(), destination.Shown());
    }
    if (!retry) return code < 0 ? -1 : code;
  }
}

}  // namespace

}  // namespace fileops

int CopyOneFile(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
                DescriptionContext* descriptions, int flags) {
  fileops::TreeCopy copy(progress);
  return copy.CopyOneFile(fileops::ToBytes(source), fileops::ToBytes(destination), number, count, descriptions, flags);
}

int MoveEntry(const Westring& source, const Westring& destination, int number, int count, CopyProgress* progress,
              DescriptionContext* descriptions, int flags, bool copyInsteadOfRename) {
  fileops::TreeCopy move(progress);
  return move.MoveEntry(fileops::ToBytes(source), fileops::ToBytes(destination), number, count, descriptions, flags,
                        copyInsteadOfRename);
}

int CopyEntry(const Westring& source, const Westring& destination, bool overwriteApproved, bool move,
              CopyProgress* progress, DescriptionContext* descriptions, int flags) {
  fileops::TreeCopy copy(progress);
  return copy.CopyEntry(fileops::ToBytes(source), fileops::ToBytes(destination), overwriteApproved, move,
                        descriptions, flags);
}

int RenameEntry(const Westring& from, const Westring& to) {
  return fileops::RenameNoReplace(fileops::ToBytes(from), fileops::ToBytes(to));
}
