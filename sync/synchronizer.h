#pragma once
// Synchronize: the list of operations that makes a destination tree follow
// a source tree (make directory, copy, update, delete file, delete
// directory), built from scans of both trees and carried out with the file
// operations engine.
//
// Nothing outside the list is touched: a directory to delete is removed
// only when it is empty by the time its turn comes (what is left in it was
// not on the list), a file listed as missing is not overwritten without a
// question if it has appeared since, and a file listed for update is
// replaced only while it is still older than its source.

#include <cstdint>
#include <vector>

#include "core/sorted_collection.h"
#include "core/westring.h"

class CExpression;
class CopyProgress;

// The options of the Synchronize dialog. Empty filters take everything.
struct TSyncOptions {
  bool copyMissing = true;
  bool updateOlder = true;
  bool deleteExtra = false;
  Westring fileFilter = Westring(L"*");
  Westring directoryFilter = Westring(L"*");
};

// What carrying out the list came to.
struct TSyncResult {
  int done = 0;         // operations that succeeded
  int failed = 0;       // operations that failed and were skipped by the user
  bool stopped = false;  // a cancel (or Esc) ended the run before the end of the list
  bool lastSucceeded = false;
};

class CSynchronizer {
 public:
  // Bits of TDirectoryItem::attributes, as on panel entries.
  static constexpr uint16_t kDirectory = 0x10;
  static constexpr uint16_t kSymlink = 0x100;

  struct TDirectoryItem {
    Westring path;  // relative to the scanned root, components joined by '/'
    int64_t time = 0;  // modification time in seconds; a link's own
    int64_t size = 0;  // a link's own
    uint16_t attributes = 0;
    // A real directory: the scan goes into it, and it is made or removed
    // as a directory. A link to a directory is copied as a link.
    bool IsTree() const noexcept { return (attributes & kDirectory) && !(attributes & kSymlink); }
  };

  // One scanned tree, in exact (case-sensitive) order of the relative paths.
  class CDirectoryContents : public TSortedCollection<TDirectoryItem, Westring> {
   public:
    // Scans root recursively, hidden entries included: a directory is
    // taken when it satisfies directoryFilter, anything else when it
    // satisfies fileFilter (null filters take everything); the scan goes
    // into taken directories that are not links. A directory that cannot
    // be read is reported with Retry, Skip and Cancel; a skipped one is
    // remembered as unknown. Esc stops the scan. Returns 0, or -1 when the
    // user cancelled or pressed Esc.
    int Scan(const Westring& root, const CExpression* fileFilter, const CExpression* directoryFilter);

    // Relative paths of the directories that could not be read ("" for the
    // root itself).
    const std::vector<Westring>& Unreadable() const noexcept { return unreadable_; }
    // Whether path lies inside a directory whose contents are unknown.
    bool InsideUnreadable(const Westring& path) const;

    // Takes the item; false for a path held already (the caller keeps the
    // item). Items that come in order are appended without a search.
    bool Add(TDirectoryItem* item);

   protected:
    const Westring& KeyOf(const TDirectoryItem* item) const override { return item->path; }
    int CompareKeys(const Westring& a, const Westring& b) const override { return a.CompareExact(b.c_str()); }

   private:
    class Scanner;
    std::vector<Westring> unreadable_;
  };

  enum OperationKind { kMkDir = 0, kCopy = 1, kUpdate = 2, kDelete = 3, kDelDir = 4 };

  struct TSyncOperation {
    Westring path;  // relative to both roots
    int kind = kCopy;
    int64_t size = 0;  // bytes a Copy or Update writes
  };

  // Made directories first, then copies, updates and file deletions
  // together by path, then removed directories, each after everything
  // inside it.
  class CSyncOperationList : public TSortedCollection<TSyncOperation, TSyncOperation> {
   public:
    // The bytes of every Copy and Update.
    int64_t TotalBytes() const noexcept { return totalBytes_; }
    // Takes the operation (and its bytes); false for a duplicate, which
    // the caller keeps. Operations that come in order are appended without
    // a search.
    bool Add(TSyncOperation* operation);
    void Clear();

    // The order above: negative, zero or positive.
    static int Compare(const TSyncOperation& a, const TSyncOperation& b);

   protected:
    const TSyncOperation& KeyOf(const TSyncOperation* item) const override { return *item; }
    int CompareKeys(const TSyncOperation& a, const TSyncOperation& b) const override { return Compare(a, b); }

   private:
    int64_t totalBytes_ = 0;
  };

  CSynchronizer(const Westring& source, const Westring& destination);

  const Westring& Source() const noexcept { return source_; }
  const Westring& Destination() const noexcept { return destination_; }

  // Scans both trees and merges them into the list (replacing what it
  // held). Items below a directory that one side could not read take no
  // part. Returns 0, or -1 when the user stopped a scan; a filter with a
  // syntax error gives -1 as well, and an empty list.
  int BuildList(const TSyncOptions& options);
  // The merge alone, for lists of items from elsewhere.
  void Merge(CDirectoryContents& source, CDirectoryContents& destination, const TSyncOptions& options);

  CSyncOperationList& Operations() noexcept { return operations_; }
  const CSyncOperationList& Operations() const noexcept { return operations_; }

  // Full paths of an operation's source and destination.
  Westring SourcePath(const TSyncOperation& operation) const;
  Westring DestinationPath(const TSyncOperation& operation) const;

  // Carries the list out in order with the progress window; the engine's
  // questions decide about failures (Skip goes on, Cancel stops), and Esc
  // stops between operations and inside a copy.
  TSyncResult Perform();

  // Whether one path is the other or lies inside it, by the components as
  // written and by where their links lead.
  static bool Overlap(const Westring& a, const Westring& b);

 private:
  // One operation: 0 done, a positive error skipped by the user, -1 stop.
  int PerformOne(const TSyncOperation& operation, int number, int count, CopyProgress* progress);
  int MakeDirectory(const Westring& path);
  int RemoveDirectory(const Westring& path);

  Westring source_;
  Westring destination_;
  CSyncOperationList operations_;
};
