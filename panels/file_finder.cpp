#include "panels/file_finder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/utf8.h"

namespace {

// d_name holds at most this many bytes, so a name never decodes to more
// characters.
constexpr int kMaxNameLength = sizeof(dirent::d_name) - 1;

// Names decode into a caller's buffer: a directory of 100,000 names must
// not cost 100,000 temporary allocations. out has room for strlen(bytes) + 1
// characters; returns the length. Bytes that are not UTF-8 are escaped so
// that the name leads back to the same file.
int DecodeName(const char* bytes, wchar_t* out) noexcept {
  return DecodeFileName(bytes, int(strlen(bytes)), out);
}

bool IsAllStars(const Westring& pattern) noexcept {
  for (int i = 0; i < pattern.Length(); ++i)
    if (pattern[i] != L'*') return false;
  return true;
}

}  // namespace

FileFinder::~FileFinder() {
  Close();
  FreeEntry(inline_);
}

bool FileFinder::MatchName(const wchar_t* pattern, const wchar_t* name) noexcept {
  // Greedy with one backtracking point: on a mismatch only the latest '*'
  // needs to take one more character, which keeps the match linear in
  // practice and never recursive.
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*name) {
    if (*pattern == L'*') {
      star = ++pattern;
      resume = name;
    } else if (*pattern != L'\0' && (*pattern == L'?' || *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == L'\0';
}

int FileFinder::Descriptor() const noexcept { return stream_ ? dirfd(stream_) : -1; }

void FileFinder::Close() noexcept {
  if (stream_) closedir(stream_);
  stream_ = nullptr;
}

int FileFinder::FindFirst(const Westring& path, uint32_t mask, entry** found) {
  *found = nullptr;
  Close();
  mask_ = mask;
  const int slash = path.FindLast(L'/');
  if (slash < 0) {
    directory_ = Westring(L".");
    pattern_ = path;
  } else {
    directory_ = slash == 0 ? Westring(L"/") : path.Left(slash);
    pattern_ = path.Mid(slash + 1);
  }
  matchAll_ = IsAllStars(pattern_);
  // A search reads thousands of directories with one finder.
  if (!idsKnown_) {
    uid_ = geteuid();
    gid_ = getegid();
    idsKnown_ = true;
  }
  stream_ = opendir(ToUtf8(directory_).c_str());
  if (!stream_) return error_ = errno;
  return FindNext(found);
}

int FileFinder::FindNext(entry** found) {
  *found = nullptr;
  if (!stream_) return error_ = EBADF;
  const int fd = dirfd(stream_);
  wchar_t wide[kMaxNameLength + 1];
  for (;;) {
    // readdir, not readdir64_r: glibc deprecated the _r form (its caller-
    // sized buffer cannot be made safe for every file system's longest
    // name), and readdir on a stream that only this object reads is
    // thread-safe. On 64-bit Linux it is the 64-bit form already.
    errno = 0;
    const dirent* d = readdir(stream_);
    if (!d) return error_ = errno != 0 ? errno : kFindNoMore;
    const char* name = d->d_name;
    if (name[0] == '.' && !(mask_ & kFindDotNames)) continue;
    // Where the file system tells the type, names the mask excludes cost no
    // status call. A link's type is that of its target, so it is not known yet.
    if (d->d_type != DT_UNKNOWN && d->d_type != DT_LNK) {
      const bool isDirectory = d->d_type == DT_DIR;
      if ((mask_ & kFindDirectoriesOnly) && !isDirectory) continue;
      if (!(mask_ & kFindDirectories) && isDirectory) continue;
    }
    const int length = DecodeName(name, wide);
    if (!matchAll_ && !MatchName(pattern_.c_str(), wide)) continue;
    if (nameTest_ && d->d_type != DT_UNKNOWN && d->d_type != DT_LNK && d->d_type != DT_DIR && !nameTest_(wide))
      continue;

    struct stat status;
    if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    uint16_t attributes = 0;
    if (S_ISLNK(status.st_mode)) {
      attributes |= kAttrSymlink;
      struct stat target;
      if (fstatat(fd, name, &target, 0) == 0)
        status = target;
      else
        attributes |= kAttrDanglingLink;  // the link's own status stays
    }
    const bool isDirectory = S_ISDIR(status.st_mode);
    if ((mask_ & kFindDirectoriesOnly) && !isDirectory) continue;
    if (!(mask_ & kFindDirectories) && isDirectory) continue;

    entry* record = MakeRecord(name, wide, length, status, attributes);
    if (!record) return error_ = ENOMEM;
    *found = record;
    return error_ = 0;
  }
}

entry* FileFinder::MakeRecord(const char* name, const wchar_t* wideName, int wideLength,
                              const struct stat& status, uint16_t attributes) {
  entry* record;
  if (mask_ & kFindSeparateRecords) {
    record = NewEntry(wideName, wideLength);
    if (!record) return nullptr;
  } else {
    if (!inline_) {
      inline_ = static_cast<entry*>(std::malloc(EntryRecordSize(kMaxNameLength)));
      if (!inline_) return nullptr;
    }
    record = inline_;
    std::wmemcpy(record->name, wideName, size_t(wideLength) + 1);
  }
  const bool isDirectory = S_ISDIR(status.st_mode);
  if (isDirectory) attributes |= kAttrDirectory;
  if (name[0] == '.' && std::strcmp(name, "..") != 0) attributes |= kAttrHidden;
  const mode_t mode = status.st_mode;
  const bool writable = (mode & S_IWOTH) || ((mode & S_IWGRP) && status.st_gid == gid_) ||
                        ((mode & S_IWUSR) && status.st_uid == uid_);
  if (!writable) attributes |= kAttrReadOnly;

  record->size = isDirectory ? 0 : uint64_t(status.st_size);
  record->attributes = attributes;
  record->mode = uint16_t(mode);
  record->uid = uint32_t(status.st_uid);
  record->gid = uint32_t(status.st_gid);
  record->mtime = Timestamp{int32_t(status.st_mtim.tv_nsec), int64_t(status.st_mtim.tv_sec)};
  record->tagged = 0;
  record->tagMark = 0;
  record->sizeKnown = 0;
  std::memset(record->preset, 0xFF, sizeof record->preset);
  record->treeNode = nullptr;
  record->sortClass = 0;
  return record;
}
