/*
 * InsertAt grows storage when it is full and shifts later pointers up. The cursor methods set
 * current_ and read through AtUntyped, which returns null outside 0..count_-1. Removal shifts
 * later pointers down, and the typed subclasses destroy items through FreeItemUntyped.
 */
#include "core/pointer_array.h"

#include <algorithm>
#include <cstring>

PointerArray::PointerArray(int initialCapacity)
    : items_(new void*[initialCapacity]), count_(0), capacity_(initialCapacity), current_(-1) {}

PointerArray::~PointerArray() { delete[] items_; }

void PointerArray::InsertAt(int index, void* item) {
  if (count_ == capacity_) {
    const int grown = capacity_ * 13 / 10;
    void** fresh = new void*[grown];
    std::memcpy(fresh, items_, sizeof(void*) * static_cast<size_t>(count_));
    delete[] items_;
    items_ = fresh;
    capacity_ = grown;
  }
  // Moves count_ - index pointers up one slot: inserting x at 1 into a, b, c moves b and c, giving
  // a, x, b, c; at index count_ nothing moves.
  std::memmove(items_ + index + 1, items_ + index, sizeof(void*) * static_cast<size_t>(count_ - index));
  items_[index] = item;
  ++count_;
}

void* PointerArray::FirstUntyped() noexcept {
  current_ = 0;
  return AtUntyped(current_);
}

void* PointerArray::NextUntyped() noexcept {
  if (current_ < count_) ++current_;
  return AtUntyped(current_);
}

void* PointerArray::PreviousUntyped() noexcept {
  if (current_ >= 0) --current_;
  return AtUntyped(current_);
}

void* PointerArray::LastUntyped() noexcept {
  current_ = count_ - 1;
  return AtUntyped(current_);
}

void* PointerArray::SeekUntyped(int index) noexcept {
  // With three items, Seek(50) leaves the cursor at 3 and returns null, and Seek(-7) leaves it at
  // -1.
  current_ = std::clamp(index, -1, count_);
  return AtUntyped(current_);
}

void* PointerArray::DetachCurrentUntyped() noexcept {
  if (current_ < 0 || current_ >= count_) return nullptr;
  void* item = items_[current_];
  std::memmove(items_ + current_, items_ + current_ + 1,
               sizeof(void*) * static_cast<size_t>(count_ - current_ - 1));
  --count_;
  return item;
}

void PointerArray::DeleteCurrent() {
  void* item = DetachCurrentUntyped();
  if (item) FreeItemUntyped(item);
}

void PointerArray::FreeAll() {
  for (int i = 0; i < count_; ++i) FreeItemUntyped(items_[i]);
  count_ = 0;
  current_ = -1;
}
