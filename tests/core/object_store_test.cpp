/*
 * Tests TObjectStore, an owning array of pointers with a cursor, and the string stores built on
 * it. Tracked objects count their destructions into a caller's integer, so each test can tell
 * which items the store deleted, detached or handed to an overriding FreeItem. First, Next,
 * Previous, Last and Seek move the cursor. Append sets it to the new item, and At reads by index
 * without moving it.
 */
#include "core/object_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/string_store.h"

namespace {

// Counts destructions, so that ownership mistakes show up as wrong totals.
struct Tracked {
  Tracked(int v, int* counter) : value(v), destroyed(counter) {}
  ~Tracked() { ++*destroyed; }
  int value;
  int* destroyed;
};

class TrackedStore : public TObjectStore<Tracked> {};

// Walks the store with its own cursor, so a call leaves the cursor past the end.
std::vector<int> Values(TrackedStore& store) {
  std::vector<int> values;
  for (Tracked* t = store.First(); t; t = store.Next()) values.push_back(t->value);
  return values;
}

TEST(ObjectStore, CapacityGrowsByThirteenTenths) {
  int destroyed = 0;
  // Capacity starts at 10 and is multiplied by 1.3, rounded down (10, 13, 16, 20, 26). It grows
  // only when an append finds the array full, so the eleventh item raises it to 13.
  const int kCapacityAfter[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 13, 13, 13, 16, 16, 16, 20, 20, 20, 20, 26};
  {
    TrackedStore store;
    EXPECT_EQ(store.Capacity(), 10);
    for (int i = 0; i < 21; ++i) {
      EXPECT_EQ(store.Append(new Tracked(i, &destroyed)), i);
      EXPECT_EQ(store.Capacity(), kCapacityAfter[i]) << "after " << i + 1 << " items";
      EXPECT_EQ(store.CurrentIndex(), i);  // the new item is current
    }
    EXPECT_EQ(store.At(20)->value, 20);
  }
  // All 21 items are deleted when the store goes out of scope at the end of the block.
  EXPECT_EQ(destroyed, 21);
}

TEST(ObjectStore, CursorMovesAndStopsAtTheEnds) {
  int destroyed = 0;
  TrackedStore store;
  EXPECT_EQ(store.First(), nullptr);
  EXPECT_EQ(store.Last(), nullptr);
  for (int i = 0; i < 3; ++i) store.Append(new Tracked(i, &destroyed));
  EXPECT_EQ(store.First()->value, 0);
  EXPECT_EQ(store.Next()->value, 1);
  EXPECT_EQ(store.Next()->value, 2);
  EXPECT_EQ(store.Next(), nullptr);
  EXPECT_EQ(store.Next(), nullptr);
  EXPECT_EQ(store.Previous()->value, 2);  // one step back from past the end
  EXPECT_EQ(store.Last()->value, 2);
  EXPECT_EQ(store.Seek(1)->value, 1);
  EXPECT_EQ(store.Current()->value, 1);
  // A missing index gives null; the cursor is left where Previous then yields the last item.
  EXPECT_EQ(store.Seek(7), nullptr);
  EXPECT_EQ(store.Previous()->value, 2);
  EXPECT_EQ(store.Seek(0)->value, 0);
  // Previous from the first item gives null, and the following Next gives item 0 again.
  EXPECT_EQ(store.Previous(), nullptr);
  EXPECT_EQ(store.Next()->value, 0);
  EXPECT_EQ(store.At(1)->value, 1);
  EXPECT_EQ(store.CurrentIndex(), 0);  // At leaves the cursor alone
  EXPECT_EQ(store.At(3), nullptr);
  EXPECT_EQ(store.At(-1), nullptr);
}

TEST(ObjectStore, DetachAndDeleteCurrent) {
  int destroyed = 0;
  TrackedStore store;
  for (int i = 0; i < 4; ++i) store.Append(new Tracked(i, &destroyed));
  store.Seek(1);
  // Detaching removes the pointer without deleting the object. The caller then owns it, and the
  // cursor moves to the following item.
  Tracked* detached = store.DetachCurrent();
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->value, 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(store.Current()->value, 2);  // the following item
  delete detached;
  // Deleting item 2 through FreeItem brings the count to two, with the manual delete above.
  store.DeleteCurrent();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(store.Current()->value, 3);
  EXPECT_EQ(Values(store), (std::vector<int>{0, 3}));
  store.Last();
  // Stepping past the end leaves nothing current, so detaching gives null.
  store.Next();
  EXPECT_EQ(store.DetachCurrent(), nullptr);
  store.DeleteCurrent();  // nothing current: nothing happens
  EXPECT_EQ(store.Count(), 2);
  store.FreeAll();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(store.First(), nullptr);
}

// A store whose FreeItem does not delete: the override must be what runs.
class RecyclingStore : public TObjectStore<Tracked> {
 public:
  // FreeAll runs here, so the override is still in effect: once the base destructor runs, virtual
  // calls no longer reach the derived class.
  ~RecyclingStore() override { FreeAll(); }
  std::vector<Tracked*> recycled;

 protected:
  // Keeps the pointer instead of deleting it. Whoever reads recycled then owns it.
  void FreeItem(Tracked* item) override { recycled.push_back(item); }
};

TEST(ObjectStore, DerivedFreeItemDecides) {
  int destroyed = 0;
  std::vector<Tracked*> recycled;
  {
    RecyclingStore store;
    store.Append(new Tracked(1, &destroyed));
    store.Append(new Tracked(2, &destroyed));
    store.First();
    store.DeleteCurrent();
    EXPECT_EQ(store.recycled.size(), 1u);
    store.FreeAll();
    // Copied out before the store and its vector are destroyed at the end of the block.
    recycled = store.recycled;
  }
  EXPECT_EQ(destroyed, 0);
  ASSERT_EQ(recycled.size(), 2u);
  for (Tracked* t : recycled) delete t;
}

TEST(ObjectStore, SortReordersPointers) {
  int destroyed = 0;
  TrackedStore store;
  for (int v : {3, 1, 2}) store.Append(new Tracked(v, &destroyed));
  // The comparator receives item pointers, and only their order in the store changes.
  store.Sort([](const Tracked* a, const Tracked* b) { return a->value < b->value; });
  EXPECT_EQ(Values(store), (std::vector<int>{1, 2, 3}));
}

TEST(StringStore, AppendsCopiesInOrder) {
  WestringStore store;
  Westring text(L"b");
  // Strings and literals are stored as copies: changing text afterwards leaves item 0 as "b".
  store.Append(text);
  store.Append(L"a");
  store.Append(new Westring(L"c"));
  text = L"changed";
  ASSERT_EQ(store.Count(), 3);
  EXPECT_TRUE(store.At(0)->EqualsExact(L"b"));
  EXPECT_TRUE(store.At(1)->EqualsExact(L"a"));
  EXPECT_TRUE(store.At(2)->EqualsExact(L"c"));
  EstringStore narrow;
  narrow.Append("x");
  EXPECT_STREQ(narrow.First()->c_str(), "x");
}

}  // namespace
