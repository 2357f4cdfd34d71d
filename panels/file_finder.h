// The directory scanner: find-first, find-next and close over one
// directory, producing entry records.
//
// Names match a pattern of its own kind, not the selection wildcards: '*'
// matches any run, '?' exactly one character, everything else must be
// equal including case.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "core/estring.h"
#include "core/westring.h"
#include "panels/entry.h"

// Bits of the attribute mask; the others are accepted and ignored.
constexpr uint32_t kFindDotNames = 0x02;          // names beginning with '.'
constexpr uint32_t kFindDirectories = 0x10;       // directories too
constexpr uint32_t kFindSeparateRecords = 0x10000;  // a record of its own per result
constexpr uint32_t kFindDirectoriesOnly = 0x20000;
// Everything: the mask of an existence test.
constexpr uint32_t kFindAll = 0x37;

// Results besides 0 (found) and errno values.
constexpr int kFindNoMore = 0x40000001;
// The archive readers' success without a message.
constexpr int kFindArchiveSpecial = 0x40000002;

class FileFinder {
 public:
  FileFinder() = default;
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // path is a directory, '/', and a name pattern; without a '/' the
  // directory is ".", and an empty pattern (a path ending in '/') matches
  // every name. Opens the directory and finds the first match. 0 with
  // *found set; otherwise an errno value or kFindNoMore, *found null.
  // With kFindSeparateRecords the caller owns each record (FreeEntry);
  // otherwise every result is the same record, owned by the finder and
  // overwritten by the next call.
  int FindFirst(const Westring& path, uint32_t mask, entry** found);
  int FindNext(entry** found);
  // Closes the directory; FindNext then gives EBADF. Also done by the
  // destructor and by the next FindFirst.
  void Close() noexcept;

  // A test of the bare name for callers that want only some files: a name
  // that the listing tells is neither a directory nor a link, and that
  // fails the test, is passed over without a status call. Directories,
  // links and names of unknown type still come.
  void SetNameTest(std::function<bool(const wchar_t* name)> test) { nameTest_ = std::move(test); }

  // The open directory's descriptor between FindFirst and Close, or -1.
  int Descriptor() const noexcept;

  int LastError() const noexcept { return error_; }
  const Westring& Directory() const noexcept { return directory_; }
  const Westring& Pattern() const noexcept { return pattern_; }

  // The scanner's own name matching (see the top of this file).
  static bool MatchName(const wchar_t* pattern, const wchar_t* name) noexcept;

 private:
  // The result record filled from the status; null when memory runs out.
  entry* MakeRecord(const char* name, const wchar_t* wideName, int wideLength, const struct stat& status,
                    uint16_t attributes);

  Westring directory_;
  Westring pattern_;
  DIR* stream_ = nullptr;
  int error_ = 0;
  uint32_t mask_ = 0;
  bool matchAll_ = true;      // the pattern is "*" or empty: no matching needed
  uid_t uid_ = 0;             // the process's, for the read-only rule
  gid_t gid_ = 0;
  bool idsKnown_ = false;     // uid_ and gid_ read (once per finder)
  entry* inline_ = nullptr;   // the reused record, sized for the longest name
  std::function<bool(const wchar_t*)> nameTest_;
};
