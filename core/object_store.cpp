/*
 * Keeps item pointers in a growable array with a cursor. Appending grows the array by 13/10 when
 * it is full and makes the new item current. The navigation methods move the cursor within
 * -1..count_ and return the item there or null. Removal closes the gap with memmove.
 */
#include "core/object_store.h"

#include <cstring>

ObjectStore::ObjectStore()
    : current_(-1), count_(0), items_(new void*[kInitialCapacity]), capacity_(kInitialCapacity) {}

ObjectStore::~ObjectStore() {
  delete[] items_;
}

int ObjectStore::AppendUntyped(void* item) {
  if (count_ == capacity_) {
    // Integer growth: a full array of 10 becomes 13, then 16, then 20.
    int grown = capacity_ * 13 / 10;
    void** fresh = new void*[grown];
    std::memcpy(fresh, items_, sizeof(void*) * static_cast<size_t>(count_));
    delete[] items_;
    items_ = fresh;
    capacity_ = grown;
  }
  items_[count_] = item;
  current_ = count_++;
  return current_;
}

void* ObjectStore::FirstUntyped() noexcept {
  current_ = 0;
  return AtUntyped(current_);
}

void* ObjectStore::NextUntyped() noexcept {
  // Stopping at count_ keeps repeated Next calls past the end returning null instead of running
  // on.
  if (current_ < count_) ++current_;
  return AtUntyped(current_);
}

void* ObjectStore::PreviousUntyped() noexcept {
  if (current_ >= 0) --current_;
  return AtUntyped(current_);
}

void* ObjectStore::LastUntyped() noexcept {
  current_ = count_ - 1;
  return AtUntyped(current_);
}

void* ObjectStore::SeekUntyped(int index) noexcept {
  current_ = std::clamp(index, -1, count_);
  return AtUntyped(current_);
}

void* ObjectStore::AtUntyped(int index) const noexcept {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

void* ObjectStore::DetachCurrentUntyped() noexcept {
  if (current_ < 0 || current_ >= count_) return nullptr;
  void* item = items_[current_];
  std::memmove(items_ + current_, items_ + current_ + 1,
               sizeof(void*) * static_cast<size_t>(count_ - current_ - 1));
  // The cursor index is left as is, so it now addresses the item that followed the removed one.
  --count_;
  return item;
}

void ObjectStore::DeleteCurrent() {
  void* item = DetachCurrentUntyped();
  if (item) FreeItemUntyped(item);
}

void ObjectStore::FreeAll() {
  // Items are destroyed first to last; a FreeItem must not touch the store.
  for (int i = 0; i < count_; ++i) FreeItemUntyped(items_[i]);
  count_ = 0;
  current_ = -1;
}
