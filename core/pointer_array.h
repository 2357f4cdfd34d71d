// PointerArray: the owning array of item pointers with a cursor that both
// ObjectStore (unsorted) and SortedCollection (in key order) are built on.
//
// The array grows by 13/10 (10, 13, 16, 20, 26, ... or 100, 130, 169, ...);
// inserting and removing move pointers with memmove. Items are destroyed
// through the virtual FreeItemUntyped of the typed container.
#pragma once

#include <cstdint>

class PointerArray {
 public:
  explicit PointerArray(int initialCapacity);
  // Releases the array only: the items are destroyed by the typed
  // container, while its FreeItem can still be called.
  virtual ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  int Count() const noexcept { return count_; }
  int Capacity() const noexcept { return capacity_; }
  // The cursor: -1 before the first item, Count() after the last.
  int CurrentIndex() const noexcept { return current_; }

  // Destroys the current item and removes it; the cursor then addresses the
  // following item.
  void DeleteCurrent();
  // Destroys every item, first to last; the count becomes 0 (the array is
  // kept). A FreeItem must not touch the container.
  void FreeAll();

 protected:
  virtual void FreeItemUntyped(void* item) = 0;

  // Puts item at index (0..Count()), moving the later ones up.
  void InsertAt(int index, void* item);
  void* FirstUntyped() noexcept;
  void* NextUntyped() noexcept;
  void* PreviousUntyped() noexcept;
  void* LastUntyped() noexcept;
  void* CurrentUntyped() const noexcept { return AtUntyped(current_); }
  void* SeekUntyped(int index) noexcept;
  void* AtUntyped(int index) const noexcept {
    return index >= 0 && index < count_ ? items_[index] : nullptr;
  }
  // Removes the current item without destroying it.
  void* DetachCurrentUntyped() noexcept;
  void SetCurrent(int index) noexcept { current_ = index; }
  void** Items() noexcept { return items_; }
  void* const* Items() const noexcept { return items_; }

 private:
  void** items_;
  int32_t count_;
  int32_t capacity_;
  int32_t current_;  // -1 .. count_
};
