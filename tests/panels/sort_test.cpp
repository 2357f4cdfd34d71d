/*
 * Tests panel sorting: SortPanel in each sort mode on a fixed set of entries, CompareEntryNames
 * alone, and SortEntries keeping read order for equal keys. Fill() builds entries in read order
 * with a sortClass, a size and an mtime. Entries of class 'A' or '1' are marked as directories. In
 * the sorted modes the class order '1', 'A', 'B', 'C' holds, and the reverse modes reverse only
 * the order within a class. The two unsorted modes move ".." first and keep read order for the
 * rest.
 */
#include "panels/sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel.h"
#include "tests/panels/panel_test_support.h"

namespace {

struct Item {
  const wchar_t* name;
  char sortClass;
  uint64_t size;
  int64_t seconds;
  int32_t nanoseconds;
};

// In read order: what the scan might return.
const Item kItems[] = {
    {L"x", 'C', 20, 200, 0},
    {L"zdir", 'A', 0, 20, 0},
    {L"a.c", 'C', 20, 200, 0},
    {L"aab", 'C', 30, 300, 0},
    {L".h", 'B', 1, 1, 0},
    {L"..", '1', 0, -1, -1},
    {L"b.c", 'C', 5, 100, 0},
    {L"Adir", 'A', 0, 10, 0},
    {L"a_b", 'C', 10, 100, 0},
};

void Fill(Panel& panel) {
  for (const Item& item : kItems) {
    entry* e = NewEntry(item.name);
    e->sortClass = item.sortClass;
    e->size = item.size;
    // Nanoseconds come first in the braces and seconds second.
    e->mtime = Timestamp{item.nanoseconds, item.seconds};
    // Only directories get an attribute. ".h" is class 'B' but stays a file.
    if (item.sortClass == 'A' || item.sortClass == '1') e->attributes = kAttrDirectory;
    panel.entries.Append(e);
  }
}

TEST(Sort, EveryModeKeepsTheClassesInOrder) {
  struct Case {
    int mode;
    std::vector<std::wstring> order;
  } cases[] = {
      {kPanelSortName, {L"..", L"Adir", L"zdir", L".h", L"a_b", L"a.c", L"aab", L"b.c", L"x"}},
      // No extension sorts first; equal extensions by name.
      {kPanelSortExtension, {L"..", L"Adir", L"zdir", L".h", L"a_b", L"aab", L"x", L"a.c", L"b.c"}},
      // Newer first; equal times by name.
      {kPanelSortTime, {L"..", L"zdir", L"Adir", L".h", L"aab", L"a.c", L"x", L"a_b", L"b.c"}},
      // Larger first; equal sizes by name.
      {kPanelSortSize, {L"..", L"Adir", L"zdir", L".h", L"aab", L"a.c", L"x", L"a_b", L"b.c"}},
      {kPanelSortUnsorted, {L"..", L"x", L"zdir", L"a.c", L"aab", L".h", L"b.c", L"Adir", L"a_b"}},
      {kPanelSortReverseName, {L"..", L"zdir", L"Adir", L".h", L"x", L"b.c", L"aab", L"a.c", L"a_b"}},
      {kPanelSortReverseExtension, {L"..", L"zdir", L"Adir", L".h", L"b.c", L"a.c", L"x", L"aab", L"a_b"}},
      {kPanelSortReverseTime, {L"..", L"Adir", L"zdir", L".h", L"b.c", L"a_b", L"x", L"a.c", L"aab"}},
      // Directories still first; the smallest file first.
      {kPanelSortReverseSize, {L"..", L"zdir", L"Adir", L".h", L"b.c", L"a_b", L"x", L"a.c", L"aab"}},
      {kPanelSortReverseUnsorted, {L"..", L"x", L"zdir", L"a.c", L"aab", L".h", L"b.c", L"Adir", L"a_b"}},
  };
  // Worked example for the time mode: zdir (20 s) comes before Adir (10 s). Among files, aab (300)
  // comes first, then a.c and x (both 200) by name, then a_b and b.c (both 100), with a_b first.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // Each mode gets a fresh panel, so no case sees an order left by another.
    Panel panel;
    Fill(panel);
    panel.sortMode = c.mode;
    SortPanel(panel);
    EXPECT_EQ(Names(panel), c.order);
  }
}

TEST(Sort, NameComparison) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {L"a_b", L"aab", -1},  // '_' below every letter
      {L"a_b", L"a.b", -1},  // and below every punctuation mark
      {L"_", L"0", -1},
      {L"ABC", L"abc", 0},   // case ignored
      {L"ab", L"abc", -1},   // a prefix first
      {L"b", L"abc", 1},
      {L"\u00e9t\u00e9", L"\u00c9T\u00c9", 0},  // beyond ASCII through the case table
      {L"\u00e9", L"f", 1},
      {L"", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.a << "' against '" << c.b << "'");
    // Both directions are checked, so the comparison must be antisymmetric. Only the sign of the
    // result counts, not its size.
    const int ab = CompareEntryNames(c.a, c.b), ba = CompareEntryNames(c.b, c.a);
    // This maps any result to -1, 0 or 1. For example, -7 gives (0) - (1) = -1.
    EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
    EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
  }
}

TEST(Sort, TiesKeepReadOrderAndNanosecondsCount) {
  // "B" and "b" compare equal: stable in both directions.
  const struct {
    const wchar_t* name;
    int32_t nanoseconds;
  } read[] = {{L"b", 1}, {L"a", 2}, {L"B", 1}, {L"c", 2}};
  struct Case {
    int mode;
    std::vector<std::wstring> order;
  } cases[] = {
      {kPanelSortName, {L"a", L"b", L"B", L"c"}},
      {kPanelSortReverseName, {L"c", L"b", L"B", L"a"}},
      {kPanelSortTime, {L"a", L"c", L"b", L"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    std::vector<entry*> items;
    for (const auto& r : read) {
      entry* e = NewEntry(r.name);
      e->sortClass = kSortClassFile;
      e->mtime = Timestamp{r.nanoseconds, 50};
      items.push_back(e);
    }
    // This sorts the raw array in place with no panel, and sortClass is the same for all entries,
    // so only the mode's key and the tie rule act.
    SortEntries(items.data(), int(items.size()), c.mode);
    std::vector<std::wstring> order;
    for (entry* e : items) {
      order.emplace_back(e->name);
      // The vector does not own the entries, so each one is freed here after its name is copied.
      FreeEntry(e);
    }
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
