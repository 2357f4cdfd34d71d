/*
 * Keeps the found records of File find in the memory pool of the process-wide list, each an entry
 * whose name is the full path and whose preset bytes carry the match offset. Add lays records out
 * aligned in the pool, while Clear forgets them all and resets the pool in one go. FoundLineText
 * and SearchSummaryText format what the dialog shows from them.
 */
#include "find/found_files.h"

#include <cstring>
#include <cwchar>

#include "panels/column_text.h"
#include "panels/sort.h"
#include "settings/settings.h"
#include "ui/message_box.h"

namespace {

// The pool hands out unaligned bytes; records hold 64-bit fields.
constexpr size_t kRecordAlignment = alignof(entry);

constexpr int kSizeColumnWidth = 10;
// Size, date, time and the mark before the path.
constexpr int kLinePrefixWidth = 28;
// Columns of the screen not given to the path: on 80 columns a path is shortened to 46.
constexpr int kPathRoom = 34;

}  // namespace

int64_t MatchOffset(const entry& record) noexcept {
  int64_t offset;
  static_assert(sizeof offset == sizeof record.preset, "the offset fills the display-cache bytes");
  // memcpy reads the eight bytes wherever they sit, with no alignment or aliasing demand on
  // preset.
  std::memcpy(&offset, record.preset, sizeof offset);
  return offset;
}

void SetMatchOffset(entry& record, int64_t offset) noexcept { std::memcpy(record.preset, &offset, sizeof offset); }

bool FFEntryStore::Remove(int index) {
  // Detaching only drops the pointer: FreeItem does nothing, and the record stays in the pool
  // until Clear.
  if (!Seek(index)) return false;
  DetachCurrent();
  return true;
}

int FFEntryStore::IndexOf(const entry* record) const {
  // Searches from the end, where the newest records are.
  for (int i = Count() - 1; i >= 0; --i)
    if (At(i) == record) return i;
  return -1;
}

bool FFEntryStore::Remove(const entry* record) { return Remove(IndexOf(record)); }

void FFEntryStore::SortBy(int sortMode) { SortEntries(reinterpret_cast<entry**>(Items()), Count(), sortMode); }

void TFoundFiles::Clear() {
  std::lock_guard<std::mutex> hold(lock);
  // Pointers are dropped before the pool is reset, so the store never holds memory that was handed
  // back.
  records.FreeAll();
  pool.Reset();
  ++generation;
}

entry* TFoundFiles::Add(const entry& scanned, const Westring& path, int64_t offset) {
  size_t bytes = EntryRecordSize(size_t(path.Length()));
  // Rounded up to the alignment: with 150 bytes and an alignment of 8 this gives 152, and 160 are
  // taken, as the aligned start lies at most 7 bytes in.
  bytes = (bytes + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
  // Placed at the first aligned address of a piece one alignment larger.
  void* memory = pool.Allocate(bytes + kRecordAlignment);
  if (!memory) return nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the pool's pieces carry no alignment of their own
  auto* record = reinterpret_cast<entry*>((address + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment);
  // Only the fixed fields before the name are copied; the name is replaced by the path and its
  // terminator.
  std::memcpy(record, &scanned, offsetof(entry, name));
  std::wmemcpy(record->name, path.c_str(), size_t(path.Length()));
  record->name[path.Length()] = L'\0';
  record->tagged = 0;
  record->treeNode = nullptr;
  if (record->attributes & kAttrDirectory)
    record->sortClass = kSortClassDirectory;
  else
    record->sortClass = (record->attributes & (kAttrHidden | kAttrSystem)) ? kSortClassHidden : kSortClassFile;
  SetMatchOffset(*record, offset);
  records.Append(record);
  return record;
}

int TFoundFiles::Count() {
  // Takes the lock, so a caller already holding it, as Add's callers do, must not call this.
  std::lock_guard<std::mutex> hold(lock);
  return records.Count();
}

uint64_t TFoundFiles::TotalSize() {
  std::lock_guard<std::mutex> hold(lock);
  uint64_t total = 0;
  for (int i = 0; i < records.Count(); ++i) total += records.At(i)->size;
  return total;
}

TFoundFiles& FoundFiles() {
  static TFoundFiles* const found = new TFoundFiles;
  return *found;
}

Westring FoundLineText(const entry& record, int screenColumns) {
  const Westring path = ShortenMiddle(Westring(record.name), screenColumns - kPathRoom);
  // A file that could not be opened shows the message in place of its size, date and time.
  if (MatchOffset(record) == kMatchOpenError) {
    Westring line(L"Error opening");
    line.JustifyLeft(kLinePrefixWidth);
    return line + path;
  }
  Westring line;
  if (record.attributes & kAttrDirectory) {
    line = Westring(L"\x25BASUBDIR\x25C4");
    line.JustifyRight(kSizeColumnWidth);
  } else {
    line = SizeText(record.size, kSizeColumnWidth, g_settings.thousandSep);
  }
  line += L' ';
  line += DateColumnText(record);
  line += L' ';
  line += TimeColumnText(record, g_settings.timeMode);
  line += L' ';
  line += (record.attributes & kAttrHidden) ? wchar_t(0x2591) : L' ';
  return line + path;
}

Westring SearchSummaryText(bool stopped, int count, uint64_t bytes) {
  Westring text(stopped ? L"Search Stopped:" : L"Search Complete:");
  // Pads the label to 18, so the count starts at column 18 for both wordings.
  text.JustifyLeft(18);
  wchar_t number[32];
  std::swprintf(number, 32, L"%d", count);
  text += number;
  text += count == 1 ? L" match uses " : L" matches use ";
  // The formatter's field keeps large totals in plain digits; the blanks
  // it pads with would only push "bytes" away from the number.
  Westring size = SizeText(bytes, 20, g_settings.thousandSep);
  size.TrimLeft();
  text += size;
  text += L" bytes";
  return text;
}
