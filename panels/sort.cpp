#include "panels/sort.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/case_table.h"
#include "panels/panel.h"

namespace {

// Ranks of the ASCII characters, so that the common names never reach the
// case table: lower case ranks as upper case, '_' as 1.
struct AsciiRanks {
  uint32_t rank[128];
  constexpr AsciiRanks() : rank() {
    for (uint32_t c = 0; c < 128; ++c) rank[c] = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    rank[uint32_t('_')] = 1;
  }
};
constexpr AsciiRanks kAscii;

inline uint32_t Rank(wchar_t c) noexcept {
  const uint32_t code = uint32_t(c);
  if (code < 128) return kAscii.rank[code];
  const uint32_t upper = uint32_t(CaseToUpper(c));
  return upper == uint32_t(L'_') ? 1 : upper;
}

// The extension a name sorts by: after the last '.', "" without one.
const wchar_t* Extension(const wchar_t* name) noexcept {
  const wchar_t* dot = std::wcsrchr(name, L'.');
  return dot ? dot + 1 : name + std::wcslen(name);
}

inline int ClassOrder(const entry* a, const entry* b) noexcept {
  return int(static_cast<unsigned char>(a->sortClass)) - int(static_cast<unsigned char>(b->sortClass));
}

int CompareTimes(const entry* a, const entry* b) noexcept {
  // Newer first.
  if (a->mtime.seconds != b->mtime.seconds) return a->mtime.seconds > b->mtime.seconds ? -1 : 1;
  if (a->mtime.nanoseconds != b->mtime.nanoseconds) return a->mtime.nanoseconds > b->mtime.nanoseconds ? -1 : 1;
  return CompareEntryNames(a->name, b->name);
}

int CompareSizes(const entry* a, const entry* b) noexcept {
  // Larger first.
  if (a->size != b->size) return a->size > b->size ? -1 : 1;
  return CompareEntryNames(a->name, b->name);
}

// The extension is found once per entry rather than once per comparison.
struct ExtensionItem {
  entry* item;
  const wchar_t* extension;
};

}  // namespace

int CompareEntryNames(const wchar_t* a, const wchar_t* b) noexcept {
  for (;; ++a, ++b) {
    // Names in one directory often share long beginnings; equal characters
    // rank equally without a look at the case table.
    if (*a == *b) {
      if (*a == 0) return 0;
      continue;
    }
    const uint32_t ra = Rank(*a), rb = Rank(*b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
  }
}

void SortEntries(entry** items, int count, int sortMode) {
  if (count < 2) return;
  const int mode = sortMode % 5;
  const int direction = sortMode >= kPanelSortReverseName ? -1 : 1;
  switch (mode) {
    case kPanelSortName:
      std::stable_sort(items, items + count, [direction](const entry* a, const entry* b) {
        if (int c = ClassOrder(a, b)) return c < 0;
        return direction * CompareEntryNames(a->name, b->name) < 0;
      });
      break;
    case kPanelSortExtension: {
      std::vector<ExtensionItem> keyed(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) keyed[size_t(i)] = {items[i], Extension(items[i]->name)};
      std::stable_sort(keyed.begin(), keyed.end(), [direction](const ExtensionItem& a, const ExtensionItem& b) {
        if (int c = ClassOrder(a.item, b.item)) return c < 0;
        int c = CompareEntryNames(a.extension, b.extension);
        if (c == 0) c = CompareEntryNames(a.item->name, b.item->name);
        return direction * c < 0;
      });
      for (int i = 0; i < count; ++i) items[i] = keyed[size_t(i)].item;
      break;
    }
    case kPanelSortTime:
      std::stable_sort(items, items + count, [direction](const entry* a, const entry* b) {
        if (int c = ClassOrder(a, b)) return c < 0;
        return direction * CompareTimes(a, b) < 0;
      });
      break;
    case kPanelSortSize:
      std::stable_sort(items, items + count, [direction](const entry* a, const entry* b) {
        if (int c = ClassOrder(a, b)) return c < 0;
        return direction * CompareSizes(a, b) < 0;
      });
      break;
    default:
      std::stable_partition(items, items + count, [](const entry* e) { return e->sortClass == kSortClassParent; });
      break;
  }
}

void SortPanel(Panel& panel) {
  EntryStore& store = panel.entries;
  const int count = store.Count();
  if (count < 2) return;
  // The store offers no access to its array; taking the pointers off the
  // end costs no moves, and appending them again reuses the array.
  std::vector<entry*> items(static_cast<size_t>(count));
  for (int i = count - 1; i >= 0; --i) {
    store.Seek(i);
    items[size_t(i)] = store.DetachCurrent();
  }
  SortEntries(items.data(), count, panel.sortMode);
  for (entry* e : items) store.Append(e);
}
