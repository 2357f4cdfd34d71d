#include "core/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= size_t(n);
  }
  return 0;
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

// The finished temporary file copied over target in place, for a file
// whose other hard links must see the new text too.
int CopyOver(const std::string& temporary, const std::string& target, bool& targetTouched) {
  targetTouched = false;
  const int in = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    close(in);
    return error;
  }
  std::vector<char> buffer(size_t(1) << 20);
  int error = 0;
  off_t total = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    targetTouched = true;
    error = WriteAll(out, buffer.data(), size_t(n));
    if (error != 0) break;
    total += n;
  }
  if (error == 0) {
    targetTouched = true;
    if (ftruncate(out, total) != 0) error = errno;
  }
  if (error == 0 && fsync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  return error;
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
    if (next[0] != '/') next = DirName(current) + "/" + next;
    current = next;
  }
  return Wide(current);
}

int64_t FileModificationTime(const Westring& path) {
  struct stat st;
  if (stat(Bytes(path).c_str(), &st) != 0) return 0;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

ReplaceFileOutcome ReplaceFileWith(const Westring& path, const std::function<int(const Westring&)>& write,
                                   const ReplaceFileOptions& options) {
  ReplaceFileOutcome outcome;
  outcome.failedPath = path;
  const std::string target = Bytes(ResolveLinkTarget(path));
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    outcome.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return outcome;
  }

  std::string temporary;
  outcome.error = CreateTemporary(target, options, temporary);
  if (outcome.error != 0) {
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

  if (options.keepHardLinks && exists && st.st_nlink > 1) {
    bool touched = false;
    error = CopyOver(temporary, target, touched);
    if (error != 0) {
      outcome.error = error;
      if (touched) {
        outcome.keptTemporary = Wide(temporary);
      } else {
        unlink(temporary.c_str());
      }
      return outcome;
    }
    unlink(temporary.c_str());
  } else {
    if (const int fault = g_renameFault.exchange(0)) return fail(fault);
    if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    // The new directory entry survives a crash only once the directory is
    // on disk too.
    const int directory =
        options.durable ? open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (directory >= 0) {
      fsync(directory);
      close(directory);
    }
  }
  outcome.failedPath = Westring();
  outcome.modificationTime = FileModificationTime(Wide(target));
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
