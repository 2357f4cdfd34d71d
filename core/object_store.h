// ObjectStore: an unsorted, owning array of item pointers with a cursor.
//
// Iteration in the program is First(), then Next() until null. The store
// owns its items and destroys them through FreeItem, which a derived store
// may override (for example to return items to a pool).
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/pointer_array.h"

class ObjectStore : public PointerArray {
 public:
  static constexpr int kInitialCapacity = 10;

  ObjectStore() : PointerArray(kInitialCapacity) {}

 protected:
  // Returns the index of the new item, which becomes current.
  int AppendUntyped(void* item) {
    InsertAt(Count(), item);
    SetCurrent(Count() - 1);
    return Count() - 1;
  }
};

template <class T>
class TObjectStoreAbstract : public ObjectStore {
 public:
  int Append(T* item) { return AppendUntyped(item); }
  T* First() noexcept { return static_cast<T*>(FirstUntyped()); }
  T* Next() noexcept { return static_cast<T*>(NextUntyped()); }
  T* Previous() noexcept { return static_cast<T*>(PreviousUntyped()); }
  T* Last() noexcept { return static_cast<T*>(LastUntyped()); }
  T* Current() const noexcept { return static_cast<T*>(CurrentUntyped()); }
  // Moves the cursor to index (clamped to -1..Count()); the item or null.
  T* Seek(int index) noexcept { return static_cast<T*>(SeekUntyped(index)); }
  // The item at index or null; the cursor stays.
  T* At(int index) const noexcept { return static_cast<T*>(AtUntyped(index)); }
  // The caller owns the returned item.
  T* DetachCurrent() noexcept { return static_cast<T*>(DetachCurrentUntyped()); }

  // Reorders the pointers; less(const T*, const T*) as for std::sort.
  template <class Less>
  void Sort(Less less) {
    T** items = reinterpret_cast<T**>(Items());
    std::stable_sort(items, items + Count(), less);
  }

 protected:
  void FreeItemUntyped(void* item) override { FreeItem(static_cast<T*>(item)); }
  virtual void FreeItem(T* item) { delete item; }
};

// A store that overrides FreeItem must call FreeAll() in its own destructor:
// by the time ~TObjectStore runs, the override is gone.
template <class T>
class TObjectStore : public TObjectStoreAbstract<T> {
 public:
  TObjectStore() = default;
  ~TObjectStore() override { this->FreeAll(); }
};
