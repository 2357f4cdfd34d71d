#pragma once
// The found-file list of File find: one process-wide store of entry
// records that outlives the dialog, the search values shown again when the
// dialog reopens, and the text of a list line.
//
// A found record is an entry whose name holds the full path and whose
// preset bytes hold the match offset (see MatchOffset).

#include <cstdint>
#include <mutex>

#include "core/memory_pool.h"
#include "core/westring.h"
#include "find/content_search.h"
#include "panels/entry.h"

int64_t MatchOffset(const entry& record) noexcept;
void SetMatchOffset(entry& record, int64_t offset) noexcept;

// Records live in the pool of their list and die with it: removing one
// from the store only forgets it.
class FFEntryStore : public TObjectStore<entry> {
 public:
  FFEntryStore() = default;
  ~FFEntryStore() override { FreeAll(); }

  // Forgets the record at index; false out of range.
  bool Remove(int index);
  // Forgets record wherever it is now; false when it is not held.
  bool Remove(const entry* record);
  // The index of record, or -1.
  int IndexOf(const entry* record) const;
  // In the order of a panel sort mode (PanelSortMode), by the panels'
  // comparators.
  void SortBy(int sortMode);

 protected:
  void FreeItem(entry*) override {}
};

// What the search found and what it looked for. Every member that the
// search thread touches is guarded by lock.
struct TFoundFiles {
  std::mutex lock;
  FFEntryStore records;
  MemoryPool pool;
  // Bumped whenever the list is cleared, so that a view holding an index
  // knows its index belongs to an older list.
  uint64_t generation = 0;

  // What the search thread is reading now, for the dialog's status line.
  Westring scanning;
  // The totals of the last search, shown again when the dialog reopens.
  Westring status;

  // The dialog's own: the line selected at the last visit and the values
  // of the last Find.
  int lastSelected = 0;
  Westring mask = Westring(L"*");
  Westring text;
  int codePage = 0;

  // Empties the list and frees its records. Takes the lock.
  void Clear();
  // A copy of scanned with path as its name, allocated from the pool;
  // the caller holds the lock. Null when memory runs out.
  entry* Add(const entry& scanned, const Westring& path, int64_t offset);
  int Count();
  // Sum of the sizes of all records.
  uint64_t TotalSize();
};

// The one list of the process. Never destroyed, so that a search thread
// still blocked in the kernel at exit never reaches freed memory.
TFoundFiles& FoundFiles();

// The list line of a record for a screen of screenColumns: size column,
// date, time, the hidden mark and the path.
Westring FoundLineText(const entry& record, int screenColumns);

// The status text after a search: "Search Complete:" or "Search Stopped:",
// the count from column 18 and the bytes the records use.
Westring SearchSummaryText(bool stopped, int count, uint64_t bytes);
