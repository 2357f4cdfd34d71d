// A panel inside an archive: the chain of open archive levels, what
// change directory and re-read do with it, and the members of the
// current inner directory turned into panel entries.
//
// A panel inside an archive has as its directory the archive file's path
// followed by the directory inside the archive ("/home/u/a.zip/src/lib").
// The innermost level is Panel::archive; each level points to the one it
// was opened from. An archive that is itself a member of another (a name
// with an archive's extension) is extracted by the outer archive's
// archiver into a private temporary directory, which goes when its level
// closes; such a nested level can be browsed, viewed and extracted from,
// but not changed.
//
// The panels reach all of this only through panels/archive_levels.h, which
// InstallArchiveLevels fills.
#pragma once

#include <memory>
#include <vector>

#include "archive/archive_entry_store.h"
#include "core/westring.h"
#include "panels/archive_levels.h"
#include "panels/entry.h"

struct Panel;

class CArchiveLevel {
 public:
  CArchiveLevel(std::unique_ptr<ArchiveEntryStore> store, CArchiveLevel* outer)
      : store_(std::move(store)), outer_(outer), path_(store_->Path()) {}
  ~CArchiveLevel();
  CArchiveLevel(const CArchiveLevel&) = delete;
  CArchiveLevel& operator=(const CArchiveLevel&) = delete;

  // The archive as the panel's path names it: absolute and normalised. For
  // a nested archive, the outer archive's path and the member's.
  const Westring& Path() const noexcept { return path_; }
  // The file the archivers read: Path() but for a nested archive, whose
  // extracted copy this is.
  const Westring& FilePath() const noexcept { return store_->Path(); }
  bool IsNested() const noexcept { return !temporary_.IsEmpty(); }
  // Makes this the level of a member of the outer archive named path,
  // extracted below temporary (removed with the level).
  void SetNested(const Westring& path, const Westring& temporary);
  ArchiveEntryStore& Store() noexcept { return *store_; }
  const ArchiveEntryStore& Store() const noexcept { return *store_; }
  CArchiveLevel* Outer() const noexcept { return outer_; }

  // Whether path is the archive itself or lies inside it.
  bool Holds(const Westring& path) const;
  // The directory inside the archive that path (which it holds) names: ""
  // for the archive itself.
  Westring InnerDirectory(const Westring& path) const;

 private:
  std::unique_ptr<ArchiveEntryStore> store_;
  CArchiveLevel* outer_;
  Westring path_;
  Westring temporary_;
};

// Whether file is the extracted copy of a nested archive that a panel has
// open (changes to it would not reach the outer archive).
bool IsNestedArchiveCopy(const Westring& file);

// Reads path as an archive when it is a regular file of a known format;
// null otherwise (damage was reported by the reader). Names are decoded
// with the settings' code page.
std::unique_ptr<CArchiveLevel> OpenArchiveLevel(const Westring& path, CArchiveLevel* outer);

// Closes the panel's innermost level; all of them.
void CloseArchiveLevel(Panel& panel);
void CloseArchiveLevels(Panel& panel);

// What change directory does with the levels: the components it enters
// are looked up in the archive that holds them, and an archive file opens
// a level that becomes the panel's only when the whole path could be
// entered (Commit); otherwise the panel keeps the levels it had.
class CArchivePathWalk : public IArchivePathWalk {
 public:
  // Levels of chain that hold target stay; the others will be closed.
  CArchivePathWalk(CArchiveLevel* chain, const Westring& target);
  ~CArchivePathWalk() override;
  CArchivePathWalk(const CArchivePathWalk&) = delete;
  CArchivePathWalk& operator=(const CArchivePathWalk&) = delete;

  // True when parent lies inside an archive of the walk; enterable then
  // tells whether name is a directory there, or a member that is itself an
  // archive (which is then extracted and opened as a new level).
  bool CheckInside(const Westring& parent, const Westring& name, bool& enterable) const override;
  // Opens path (a file of the file system) as a new level; false when it
  // is not an archive.
  bool OpenArchive(const Westring& path) override;
  // Closes the panel's levels that do not hold the target and adds the
  // ones opened on the way.
  void Commit(Panel& panel) override;

 private:
  CArchiveLevel* LevelHolding(const Westring& path) const;
  // Extracts the member name of level's inner directory and opens it as a
  // level; false when it is not an archive or cannot be extracted.
  bool OpenNested(CArchiveLevel& level, const Westring& inner, const Westring& name, const Westring& path) const;

  CArchiveLevel* kept_;  // the innermost level of the old chain that stays
  // Nested archives are opened while the walk checks a path.
  mutable std::vector<std::unique_ptr<CArchiveLevel>> opened_;
};

// Before a re-read: levels the panel's directory has left (going to the
// parent) are closed; a level whose archive file is gone, or no longer an
// archive, is closed too, and the panel moves to the directory that held
// it; a changed archive file (size, time, or the names' code page) is read
// again.
void PrepareArchiveReread(Panel& panel);

// The re-read's scanner inside an archive: the members of the panel's
// inner directory as panel entries, each a record of its own (the caller
// frees it), directories implied by deeper members included. Symbolic
// links' targets go into the panel's link target cache for the status
// line. Results as FileFinder's: 0, ENOENT (the inner directory is not in
// the archive), kFindNoMore.
class CArchiveFinder : public IArchiveEntryReader {
 public:
  int FindFirst(Panel& panel, entry** found) override;
  int FindNext(entry** found) override;

 private:
  entry* MakeFile(const TArchiveEntry& member);
  entry* MakeDirectory(const wchar_t* name, size_t length, const TArchiveEntry* member);
  // Whether the target is there (or cannot be known to be missing).
  bool RememberLinkTarget(const TArchiveEntry& member);

  Panel* panel_ = nullptr;
  const ArchiveEntryStore* store_ = nullptr;
  Westring inner_;
  int index_ = 0;
};

// Ctrl+\ inside an archive: to the directory that holds the outermost
// archive, re-read, with the cursor on the archive file. False when the
// panel is not inside an archive or that directory cannot be entered.
bool LeaveArchive(Panel& panel, int rows);

// Makes the panels read archives through the functions above.
void InstallArchiveLevels();
