// The listing of one archive file: its format recognised from the content,
// every member's path, sizes, time and attributes read by the format's own
// reader, sorted so that a directory's members are found by binary search.
//
// Formats, tried in this order (the first that accepts the file decides):
// ZIP, RAR, LHARC, ARJ, ACE, HA, TAR/GZIP, GZIP, TAR, 7ZIP, TAR/BZIP2,
// BZIP2, XZ, then the tars compressed with xz and zstd and single zstd
// files: TAR/XZ, TAR/ZSTD, ZSTD. A reader that does not see its signature passes silently; one
// that finds damage after its signature reports it (a message naming the
// archive) and passes too, so that the next readers are still tried.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/memory_pool.h"
#include "core/object_store.h"
#include "core/time.h"
#include "core/westring.h"
#include "panels/read_progress.h"
#include "settings/archiver_definition.h"

constexpr uint64_t kUnknownArchiveSize = ~uint64_t(0);
constexpr int kNotAnArchive = -1;

// Bits of TArchiveEntry::attributes, as in the panels' entries.
constexpr uint16_t kArchiveAttrReadOnly = 0x01;
constexpr uint16_t kArchiveAttrHidden = 0x02;
constexpr uint16_t kArchiveAttrSystem = 0x04;
constexpr uint16_t kArchiveAttrDirectory = 0x10;
constexpr uint16_t kArchiveAttrArchive = 0x20;
constexpr uint16_t kArchiveAttrSymlink = 0x100;

// One member, allocated from the store's pool with its strings, which are
// stored once per archive however often they occur.
struct TArchiveEntry {
  // '/'-separated, no leading "./", empty at the top. For an entry that
  // stands for a directory member this is that directory itself.
  const wchar_t* directory;
  const wchar_t* name;        // empty for a directory member
  const wchar_t* linkTarget;  // symbolic links of tar archives; else empty
  uint64_t size;              // kUnknownArchiveSize when the format does not say
  uint64_t packedSize;
  Timestamp mtime;
  uint32_t owner;             // numeric ids, or up to 4 bytes as stored
  uint32_t group;
  uint16_t attributes;        // kArchiveAttr*
  uint16_t mode;              // Unix mode; 0 when the format gives none
  uint8_t leadingDotSlash;    // the stored path began with "./" or was "."
  // The stored path was absolute or had ".." components, which the
  // listing dropped; extracting it could write outside the destination.
  uint8_t climbsOut;
};

// What a reader knows of one member; the store normalises it.
struct TArchiveMember {
  Westring path;              // as stored, decoded; '\\' separates too
  Westring linkTarget;
  bool directory = false;     // also when path ends in '/'
  uint64_t size = kUnknownArchiveSize;
  uint64_t packedSize = 0;
  uint16_t attributes = 0;
  Timestamp mtime{0, 0};
  uint32_t owner = 0;
  uint32_t group = 0;
  uint16_t mode = 0;
};

// What reading an archive does through the user interface; tests replace
// it. Null members: a message box (nothing without a console), real time,
// Esc in the console's input.
struct TArchiveHooks {
  // message is the first line, archive the detail line (the archive's path).
  std::function<void(const Westring& message, const Westring& archive)> report;
  ProgressIndicatorThread::WaitFunction progressWait;
  // Asked now and then while reading; true stops the read as failed.
  std::function<bool()> breakRequested;
};
// Installs hooks; returns the previous ones.
TArchiveHooks SetArchiveHooks(TArchiveHooks hooks);

class ArchiveEntryStore : public TObjectStore<TArchiveEntry> {
 public:
  ArchiveEntryStore();
  ~ArchiveEntryStore() override;

  // Reads the archive at path (made absolute against the working directory
  // and normalised). False, with the store marked as not an archive, when
  // the file cannot be opened, is not a regular file, or no reader accepts
  // it. Names are decoded with codePage (see CArchiveNameDecoder).
  bool Open(const Westring& path, int codePage);

  bool IsArchive() const noexcept { return format_ != kNotAnArchive; }
  // An ArchiveFormat, or kNotAnArchive.
  int Format() const noexcept { return format_; }
  const Westring& Path() const noexcept { return path_; }
  int CodePage() const noexcept { return codePage_; }
  // The archive file's as it was read.
  uint64_t FileSize() const noexcept { return fileSize_; }
  // Whether the file now differs in size or time from what was read; a
  // file that is gone has changed too. exists tells which.
  bool HasChanged(bool* exists = nullptr) const;

  // The member directory/name (name empty: the directory member), or null.
  const TArchiveEntry* Find(const Westring& directory, const Westring& name) const;
  // The index of the first entry not before (directory, name).
  int LowerBound(const wchar_t* directory, const wchar_t* name) const;
  // Whether path is a directory of the archive: the top, a directory member,
  // or one implied by the paths of other members.
  bool IsDirectory(const Westring& path) const;
  // Whether path names a member or a directory of the archive.
  bool Exists(const Westring& path) const;

  // For the readers. Adds a member after normalising its path: '\\' becomes
  // '/', empty, "." and ".." components are dropped (so "/abs" and "../x"
  // stay inside the archive), and a path that began with "./" or was "."
  // sets leadingDotSlash. A member whose path is left empty (other than a
  // directory) is not added. False when memory runs out.
  bool AddMember(const TArchiveMember& member);
  // Forgets every entry (a reader gave up half-way).
  void Clear();

 private:
  void* Allocate(size_t bytes);
  const wchar_t* Intern(const wchar_t* text, size_t length);
  void SortEntries();

  void FreeItem(TArchiveEntry*) override {}  // the pool owns the entries

  Westring path_;
  int format_ = kNotAnArchive;
  int codePage_ = 0;
  uint64_t fileSize_ = 0;
  Timestamp fileTime_{0, 0};
  std::unique_ptr<MemoryPool> pool_;
  std::unordered_set<std::wstring_view> strings_;
};
