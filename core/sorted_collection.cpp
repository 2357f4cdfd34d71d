#include "core/sorted_collection.h"

#include <cstring>

SortedCollection::SortedCollection()
    : allowDuplicates_(false),
      unsorted_(false),
      items_(new void*[kInitialCapacity]),
      count_(0),
      capacity_(kInitialCapacity),
      current_(-1) {}

SortedCollection::~SortedCollection() {
  delete[] items_;
}

int SortedCollection::SearchUntyped(const void* key, int& index) const {
  int low = 0;
  int high = count_ - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int order = CompareKeyWithItem(key, items_[mid]);
    if (order == 0) {
      index = mid;
      return 0;
    }
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  index = low;
  return -1;
}

void* SortedCollection::FindUntyped(const void* key) {
  int index;
  if (SearchUntyped(key, index) != 0) return nullptr;
  current_ = index;
  return items_[index];
}

void* SortedCollection::FindNotGreaterUntyped(const void* key) {
  int index;
  if (SearchUntyped(key, index) != 0) --index;
  if (index < 0) return nullptr;
  current_ = index;
  return items_[index];
}

int SortedCollection::InsertUntyped(void* item) {
  if (unsorted_) {
    InsertAt(count_, item);
    return 0;
  }
  int index;
  if (SearchUntyped(KeyOfUntyped(item), index) == 0 && !allowDuplicates_) return -1;
  InsertAt(index, item);
  return 0;
}

void SortedCollection::InsertAt(int index, void* item) {
  if (count_ == capacity_) {
    int grown = capacity_ * 13 / 10;
    void** fresh = new void*[grown];
    std::memcpy(fresh, items_, sizeof(void*) * static_cast<size_t>(count_));
    delete[] items_;
    items_ = fresh;
    capacity_ = grown;
  }
  std::memmove(items_ + index + 1, items_ + index, sizeof(void*) * static_cast<size_t>(count_ - index));
  items_[index] = item;
  ++count_;
}

void* SortedCollection::FirstUntyped() noexcept {
  current_ = 0;
  return AtUntyped(current_);
}

void* SortedCollection::NextUntyped() noexcept {
  if (current_ < count_) ++current_;
  return AtUntyped(current_);
}

void* SortedCollection::PreviousUntyped() noexcept {
  if (current_ >= 0) --current_;
  return AtUntyped(current_);
}

void* SortedCollection::LastUntyped() noexcept {
  current_ = count_ - 1;
  return AtUntyped(current_);
}

void* SortedCollection::AtUntyped(int index) const noexcept {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

void* SortedCollection::DetachCurrentUntyped() noexcept {
  if (current_ < 0 || current_ >= count_) return nullptr;
  void* item = items_[current_];
  std::memmove(items_ + current_, items_ + current_ + 1,
               sizeof(void*) * static_cast<size_t>(count_ - current_ - 1));
  --count_;
  return item;
}

void SortedCollection::DeleteCurrent() {
  void* item = DetachCurrentUntyped();
  if (item) FreeItemUntyped(item);
}

void SortedCollection::FreeAll() {
  for (int i = 0; i < count_; ++i) FreeItemUntyped(items_[i]);
  count_ = 0;
  current_ = -1;
}
