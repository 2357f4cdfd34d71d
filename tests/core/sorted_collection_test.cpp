/*
 * Tests TSortedCollection through a small subclass whose items are ordered by an int key, and the
 * case-insensitive StringCollection and FnStringCollection. The subclass supplies KeyOf and
 * CompareKeys, which the collection uses to search, to place inserted items and to detect
 * duplicates. The collection also keeps a current position, shared by First/Next, Find,
 * FindNotGreater and the Current calls, so each of these calls moves it. Items are heap-allocated
 * and handed to Insert; one refused as a duplicate stays with the caller.
 */
#include "core/sorted_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_collection.h"

namespace {

// key decides the order. tag tells apart items with equal keys in the duplicate test.
struct Item {
  int key;
  int tag;
};

class ItemCollection : public TSortedCollection<Item, int> {
 protected:
  const int& KeyOf(const Item* item) const override { return item->key; }
  // Comparisons are used instead of a - b, so extreme ints cannot overflow the result.
  int CompareKeys(const int& a, const int& b) const override { return a < b ? -1 : a > b ? 1 : 0; }
};

// Walks First then Next until null, which leaves the collection's current position at its end.
std::vector<int> Keys(ItemCollection& c) {
  std::vector<int> keys;
  for (Item* i = c.First(); i; i = c.Next()) keys.push_back(i->key);
  return keys;
}

// Search returns 0 with the match's index, or -1 with the insertion point. For example, 25 falls
// between 20 at index 1 and 30 at index 2, giving 2, and 99 gives Count, here 5. index starts at
// -7 to prove Search writes it in every case.
TEST(SortedCollection, SearchGivesFoundIndexOrInsertionPoint) {
  ItemCollection c;
  for (int k : {50, 10, 40, 20, 30}) EXPECT_EQ(c.Insert(new Item{k, 0}), 0);
  EXPECT_EQ(Keys(c), (std::vector<int>{10, 20, 30, 40, 50}));
  struct Case {
    int key, result, index;
  } cases[] = {{10, 0, 0}, {30, 0, 2}, {50, 0, 4}, {5, -1, 0}, {25, -1, 2}, {99, -1, 5}};
  for (const Case& k : cases) {
    int index = -7;
    EXPECT_EQ(c.Search(k.key, index), k.result) << k.key;
    EXPECT_EQ(index, k.index) << k.key;
  }
}

// A successful Find sets the current index, and a failed one leaves it as it was. FindNotGreater
// returns the largest key at or below the argument (25 gives 20, 99 gives 30). 5 gives null and
// leaves the current item at 30.
TEST(SortedCollection, FindAndFindNotGreaterSetCurrent) {
  ItemCollection c;
  for (int k : {10, 20, 30}) c.Insert(new Item{k, 0});
  EXPECT_EQ(c.Find(20)->key, 20);
  EXPECT_EQ(c.CurrentIndex(), 1);
  EXPECT_EQ(c.Find(25), nullptr);
  EXPECT_EQ(c.CurrentIndex(), 1);
  EXPECT_EQ(c.FindNotGreater(25)->key, 20);
  EXPECT_EQ(c.FindNotGreater(30)->key, 30);
  EXPECT_EQ(c.CurrentIndex(), 2);
  EXPECT_EQ(c.FindNotGreater(99)->key, 30);
  EXPECT_EQ(c.FindNotGreater(5), nullptr);
  EXPECT_EQ(c.Current()->key, 30);
}

TEST(SortedCollection, DuplicatesRefusedUnlessAllowed) {
  ItemCollection c;
  c.Insert(new Item{1, 0});
  Item* dup = new Item{1, 1};
  // Insert returns -1 for an equal key and does not keep the item.
  EXPECT_EQ(c.Insert(dup), -1);  // the caller still owns it
  delete dup;
  EXPECT_EQ(c.Count(), 1);
  c.SetAllowDuplicates(true);
  EXPECT_EQ(c.Insert(new Item{1, 2}), 0);
  EXPECT_EQ(c.Insert(new Item{1, 3}), 0);
  // With duplicates allowed, the expected tags 3, 2, 0 show that each new equal item lands before
  // the equal ones already there.
  EXPECT_EQ(c.Count(), 3);
  // Each equal item goes before the one the search met.
  std::vector<int> tags;
  for (Item* i = c.First(); i; i = c.Next()) tags.push_back(i->tag);
  EXPECT_EQ(tags, (std::vector<int>{3, 2, 0}));
}

TEST(SortedCollection, UnsortedAppendsInArrivalOrder) {
  ItemCollection c;
  c.SetUnsorted(true);
  // In unsorted mode, repeated keys are accepted too, and the items keep the order they came in.
  for (int k : {3, 1, 3, 2}) EXPECT_EQ(c.Insert(new Item{k, 0}), 0);
  EXPECT_EQ(Keys(c), (std::vector<int>{3, 1, 3, 2}));
}

// Each growth multiplies capacity by 13/10: the 101st item raises 100 to 130, and the 131st raises
// 130 to 169. Because -1 sits at the front, At(130) is the last item, key 129.
TEST(SortedCollection, CapacityStartsAt100AndGrowsByThirteenTenths) {
  ItemCollection c;
  EXPECT_EQ(c.Capacity(), 100);
  for (int k = 0; k < 100; ++k) c.Insert(new Item{k, 0});
  EXPECT_EQ(c.Capacity(), 100);
  c.Insert(new Item{-1, 0});  // at the front: every pointer moves
  EXPECT_EQ(c.Capacity(), 130);
  for (int k = 100; k < 130; ++k) c.Insert(new Item{k, 0});
  EXPECT_EQ(c.Capacity(), 169);
  EXPECT_EQ(c.At(0)->key, -1);
  EXPECT_EQ(c.At(130)->key, 129);
}

// After DeleteCurrent, the item that followed (3) becomes current. DetachCurrent removes 3 without
// freeing it, so the test deletes it.
TEST(SortedCollection, DeleteAndDetachCurrent) {
  ItemCollection c;
  for (int k : {1, 2, 3, 4}) c.Insert(new Item{k, 0});
  c.Find(2);
  c.DeleteCurrent();
  EXPECT_EQ(c.Current()->key, 3);
  Item* detached = c.DetachCurrent();
  EXPECT_EQ(detached->key, 3);
  delete detached;
  EXPECT_EQ(Keys(c), (std::vector<int>{1, 4}));
  c.FreeAll();
  EXPECT_EQ(c.Count(), 0);
}

struct AddCase {
  const char* text;
  int result;
};

// Add returns 1 when it adds the text and 0 when an equal text, ignoring case, is already there.
// The first spelling is kept. The empty string is a valid entry that sorts first, which gives
// ToList its leading comma.
TEST(StringCollection, AddIgnoresCase) {
  const AddCase cases[] = {{"beta", 1}, {"Alpha", 1}, {"ALPHA", 0}, {"alpha", 0}, {"gamma", 1}, {"BETA", 0}, {"", 1}};
  StringCollection c;
  for (const AddCase& a : cases) EXPECT_EQ(c.Add(a.text), a.result) << a.text;
  EXPECT_EQ(c.Count(), 4);
  EXPECT_STREQ(c.ToList().c_str(), ",Alpha,beta,gamma");
  EXPECT_STREQ(c.Find("GAMMA")->c_str(), "gamma");
}

// ReadList splits on commas, treats a double-quoted part as one item without its quotes, and
// returns how many items were new. In the first list ZIP repeats zip, giving 3. In the second, Rar
// repeats rar and only tar is added, giving 1.
TEST(StringCollection, ReadsAndWritesCommaLists) {
  StringCollection c;
  EXPECT_EQ(c.ReadList("zip,\"a,b\",ZIP,rar"), 3);
  EXPECT_STREQ(c.ToList().c_str(), "a,b,rar,zip");
  EXPECT_EQ(c.ReadList("Rar,tar"), 1);
  EXPECT_EQ(c.Count(), 4);
  StringCollection empty;
  EXPECT_EQ(empty.ReadList(""), 0);
  EXPECT_STREQ(empty.ToList().c_str(), "");
}

TEST(FnStringCollection, AddIgnoresCase) {
  FnStringCollection c;
  EXPECT_EQ(c.Add(L"Readme"), 1);
  EXPECT_EQ(c.Add(L"README"), 0);
  EXPECT_EQ(c.Add(L"makefile"), 1);
  EXPECT_EQ(c.Count(), 2);
  // Ordering ignores case, so "makefile" sorts before "Readme". Find ignores case as well but
  // returns the stored spelling.
  EXPECT_TRUE(c.First()->EqualsExact(L"makefile"));
  EXPECT_TRUE(c.Find(L"readme")->EqualsExact(L"Readme"));
}

}  // namespace
