#pragma once
// What a panel inside an archive reads its entries from. A panel can show
// the inside of an archive file as if it were a directory; its chain of
// open archive levels is Panel::archive, a type the panels never look
// into. Reading such a directory, changing directory into, through and out
// of archives, closing the levels and the tree of an archive's directories
// all go through IArchiveLevels, which the archive layer implements and
// installs at start-up. Until then an archive file is a plain file.

#include <functional>
#include <memory>

#include "core/westring.h"

class CArchiveLevel;
struct Panel;
struct entry;

// One pass over the entries of the panel's directory inside its innermost
// archive level, each a record of its own (the caller frees it), with the
// results of FileFinder: 0, ENOENT (the directory is not in the archive),
// kFindNoMore.
class IArchiveEntryReader {
 public:
  virtual ~IArchiveEntryReader() = default;
  virtual int FindFirst(Panel& panel, entry** found) = 0;
  virtual int FindNext(entry** found) = 0;
};

// What change directory does with the levels: the components it enters
// are looked up in the archive that holds them, and an archive file opens
// a level that becomes the panel's only when the whole path could be
// entered (Commit); otherwise the panel keeps the levels it had.
class IArchivePathWalk {
 public:
  virtual ~IArchivePathWalk() = default;
  // True when parent lies inside an archive of the walk; enterable then
  // tells whether name is a directory there.
  virtual bool CheckInside(const Westring& parent, const Westring& name, bool& enterable) const = 0;
  // Opens path (a file of the file system) as a new level; false when it
  // is not an archive.
  virtual bool OpenArchive(const Westring& path) = 0;
  // Closes the panel's levels that do not hold the target and adds the
  // ones opened on the way.
  virtual void Commit(Panel& panel) = 0;
};

class IArchiveLevels {
 public:
  virtual ~IArchiveLevels() = default;

  // A walk towards target; the levels of chain that hold it stay.
  virtual std::unique_ptr<IArchivePathWalk> StartWalk(CArchiveLevel* chain, const Westring& target) = 0;
  virtual std::unique_ptr<IArchiveEntryReader> NewReader() = 0;
  // Before a re-read: levels the panel's directory has left are closed; a
  // level whose archive file is gone, or no longer an archive, is closed
  // too, and the panel moves to the directory that held it; a changed
  // archive file (size, time, or the names' code page) is read again.
  virtual void PrepareReread(Panel& panel) = 0;
  // Closes every level of the panel.
  virtual void CloseAll(Panel& panel) = 0;

  // For the tree of an archive's directories: the level's archive file
  // (absolute and normalised), whether that file changed since it was
  // listed, and each directory inside it ("src/lib"), once, in listing
  // order.
  virtual const Westring& Path(const CArchiveLevel& level) const = 0;
  virtual bool HasChanged(const CArchiveLevel& level) const = 0;
  virtual void ForEachDirectory(const CArchiveLevel& level,
                                const std::function<void(const wchar_t* directory)>& visit) const = 0;
};

// The installed implementation; null while panels see no archives.
IArchiveLevels* ArchiveLevels() noexcept;
void SetArchiveLevels(IArchiveLevels* levels) noexcept;
