/*
 * Binary search over the key-ordered pointers drives finding, floor lookup and insertion at the
 * right place.
 */
#include "core/sorted_collection.h"

int SortedCollection::SearchUntyped(const void* key, int& index) const {
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int order = CompareKeyWithItem(key, Items()[mid]);
    if (order == 0) {
      index = mid;
      return 0;
    }
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // When the loop ends, low is the insertion point: keys 10, 20, 30 searched for 25 end with low
  // 2.
  index = low;
  return -1;
}

void* SortedCollection::FindUntyped(const void* key) {
  int index;
  if (SearchUntyped(key, index) != 0) return nullptr;
  SetCurrent(index);
  return Items()[index];
}

void* SortedCollection::FindNotGreaterUntyped(const void* key) {
  int index;
  // For 25 that index 2 becomes 1, the item 20; a key below every item gives -1 and null.
  if (SearchUntyped(key, index) != 0) --index;
  if (index < 0) return nullptr;
  SetCurrent(index);
  return Items()[index];
}

int SortedCollection::InsertUntyped(void* item) {
  if (unsorted_) {
    InsertAt(Count(), item);
    return 0;
  }
  int index;
  if (SearchUntyped(KeyOfUntyped(item), index) == 0 && !allowDuplicates_) return -1;
  InsertAt(index, item);
  return 0;
}
