#include "core/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/std_file.h"
#include "core/utf8.h"

namespace {

std::atomic<int> g_renameFault{0};

std::string Bytes(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  return std::string(bytes.c_str(), size_t(bytes.Length()));
}

Westring Wide(const std::string& bytes) { return PathFromBytes(bytes.c_str(), int(bytes.size())); }

std::string DirName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Symbolic links are followed this deep, as the kernel does.
constexpr int kMaxLinkDepth = 40;

// A temporary name keeps part of the file's name, so that a temporary file
// left behind by a crash tells what it belongs to; names near the system's
// limit leave room for the suffix.
constexpr size_t kKeptNameBytes = 200;

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// An empty file for the new contents, only this process's so far; 0 or the
// errno.
int CreateTemporary(const std::string& target, const ReplaceFileOptions& options, std::string& temporary) {
  // A fixed name that happens to be the file's own would remove the file.
  if (options.temporaryFor) temporary = Bytes(options.temporaryFor(Wide(target)));
  if (!temporary.empty() && temporary != target) {
    // One left by an earlier run that ended half-way is of no use.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    return 0;
  }
  const std::string pattern = DirName(target) + "/." + BaseName(target).substr(0, kKeptNameBytes) + ".vkl-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  temporary = name.data();
  return 0;
}

// What was written reaches the disk before it takes the old file's place.
int SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fsync(fd) != 0 ? errno : 0;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// data written over target from its start, the file cut after it. false in
// touched: the file was not changed (the failure came first).
int RewriteInPlace(const std::string& target, const char* data, size_t size, bool durable, bool& touched) {
  touched = false;
  StdFile out;
  // Appending keeps the contents until they are overwritten.
  int error = out.Open(target.c_str(), StdFile::kRead | StdFile::kWrite | StdFile::kAppend);
  if (error != 0) return error;
  // Reserving the blocks beyond the old size first: on a full disk the file
  // stays as it was. File systems without the call are written anyway.
  if (size > 0 && fallocate(out.Descriptor(), FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    error = errno;
    out.Close();
    return error;
  }
  touched = true;
  out.Seek(0);
  for (size_t done = 0; done < size && out.Error() == 0;) {
    const int n = int(std::min(size - done, size_t(1) << 20));
    out.Write(data + done, n);
    done += size_t(n);
  }
  out.Truncate(int64_t(size));
  out.Flush();
  if (out.Error() == 0 && durable && fsync(out.Descriptor()) != 0) error = errno;
  const int closeError = out.Close();
  return error != 0 ? error : closeError;
}

// The old file's mode and owner for the new one. The owner first: changing
// it may clear the set-id bits that the mode then puts back. Both are best
// effort (a user cannot give a file away, some file systems keep no owners).
void TakeOverAttributes(const std::string& temporary, const struct stat* old, mode_t newFileMode) {
  if (!old) {
    chmod(temporary.c_str(), newFileMode & ~CurrentUmask());
    return;
  }
  if (old->st_uid != geteuid() || old->st_gid != getegid()) {
    if (chown(temporary.c_str(), old->st_uid, old->st_gid) != 0) {
      // Not allowed to give the file away: at least keep its group.
      if (chown(temporary.c_str(), uid_t(-1), old->st_gid) != 0) errno = 0;
    }
  }
  chmod(temporary.c_str(), old->st_mode & 07777);
}

}  // namespace

void FailNextReplaceRename(int error) { g_renameFault = error; }

Westring ResolveLinkTarget(const Westring& path) {
  std::string current = Bytes(path);
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(current.c_str(), target.data(), PATH_MAX);
    if (n <= 0) break;
    std::string next(target.data(), size_t(n));
    if (next[0] != '/') next = DirName(current).append("/").append(next);
    current = next;
  }
  return Wide(current);
}

int64_t FileModificationTime(const Westring& path) {
  struct stat st;
  if (stat(Bytes(path).c_str(), &st) != 0) return 0;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

namespace {

// ReplaceFileWith for the file target leads to, as stat found it (exists
// false: a new file); noTemporary tells that no temporary file could be
// made beside it.
ReplaceFileOutcome ReplaceThroughTemporary(const Westring& path, const std::string& target, bool exists,
                                           const struct stat& st,
                                           const std::function<int(const Westring&)>& write,
                                           const ReplaceFileOptions& options, bool& noTemporary) {
  ReplaceFileOutcome outcome;
  outcome.failedPath = path;
  noTemporary = false;
  std::string temporary;
  outcome.error = CreateTemporary(target, options, temporary);
  if (outcome.error != 0) {
    noTemporary = true;
    if (!temporary.empty()) outcome.failedPath = Wide(temporary);
    return outcome;
  }
  auto fail = [&](int error) {
    unlink(temporary.c_str());
    outcome.error = error;
    return outcome;
  };

  int error = write(Wide(temporary));
  if (error == 0 && options.durable) error = SyncFile(temporary);
  if (error != 0) return fail(error);
  TakeOverAttributes(temporary, exists ? &st : nullptr, options.newFileMode);

  if (options.beforeReplace && !options.beforeReplace()) {
    unlink(temporary.c_str());
    outcome.declined = true;
    return outcome;
  }

  if (const int fault = g_renameFault.exchange(0)) return fail(fault);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  // The new directory entry survives a crash only once the directory is on
  // disk too.
  const int directory = options.durable ? open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  outcome.failedPath = Westring();
  outcome.modificationTime = FileModificationTime(Wide(target));
  return outcome;
}

ReplaceFileOutcome ReplaceInPlace(const Westring& path, const std::string& target, const char* data, size_t size,
                                  const ReplaceFileOptions& options) {
  ReplaceFileOutcome outcome;
  outcome.failedPath = path;
  outcome.inPlace = true;
  if (options.beforeReplace && !options.beforeReplace()) {
    outcome.declined = true;
    return outcome;
  }
  bool touched = false;
  outcome.error = RewriteInPlace(target, data, size, options.durable, touched);
  if (outcome.error != 0) {
    outcome.damaged = touched;
    return outcome;
  }
  outcome.failedPath = Westring();
  outcome.modificationTime = FileModificationTime(Wide(target));
  return outcome;
}

// target's stat; false (with error) for a name that is there but no
// regular file.
bool StatTarget(const std::string& target, struct stat& st, bool& exists, int& error) {
  exists = stat(target.c_str(), &st) == 0;
  error = 0;
  if (exists && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return error == 0;
}

}  // namespace

ReplaceFileOutcome ReplaceFileWith(const Westring& path, const std::function<int(const Westring&)>& write,
                                   const ReplaceFileOptions& options) {
  const std::string target = Bytes(ResolveLinkTarget(path));
  struct stat st;
  bool exists = false, noTemporary = false;
  ReplaceFileOutcome outcome;
  outcome.failedPath = path;
  if (!StatTarget(target, st, exists, outcome.error)) return outcome;
  return ReplaceThroughTemporary(path, target, exists, st, write, options, noTemporary);
}

ReplaceFileOutcome ReplaceFileWithBytes(const Westring& path, const char* data, size_t size,
                                        const ReplaceFileOptions& options) {
  const std::string target = Bytes(ResolveLinkTarget(path));
  struct stat st;
  bool exists = false;
  ReplaceFileOutcome outcome;
  outcome.failedPath = path;
  if (!StatTarget(target, st, exists, outcome.error)) return outcome;
  if (exists && st.st_nlink > 1) return ReplaceInPlace(path, target, data, size, options);
  bool noTemporary = false;
  outcome = ReplaceThroughTemporary(
      path, target, exists, st,
      [&](const Westring& temporary) {
        StdFile out;
        const int error = out.Open(temporary, StdFile::kWrite);
        if (error != 0) return error;
        for (size_t done = 0; done < size && out.Error() == 0;) {
          const int n = int(std::min(size - done, size_t(1) << 20));
          out.Write(data + done, n);
          done += size_t(n);
        }
        return out.Close();
      },
      options, noTemporary);
  // A directory that takes no new file from this user may still hold a
  // file the user may write.
  if (noTemporary && exists && (outcome.error == EACCES || outcome.error == EPERM))
    return ReplaceInPlace(path, target, data, size, options);
  return outcome;
}

int ReplaceFile(const Westring& path, const std::function<void(StdFile&)>& write,
                const ReplaceFileOptions& options) {
  return ReplaceFileWith(
             path,
             [&](const Westring& temporary) {
               StdFile out;
               // The file exists already: it is only emptied.
               const int error = out.Open(temporary, StdFile::kWrite);
               if (error != 0) return error;
               write(out);
               return out.Close();
             },
             options)
      .error;
}
