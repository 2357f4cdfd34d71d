// ObjectStore: an unsorted, owning array of item pointers with a cursor.
//
// Iteration in the program is First(), then Next() until null. The store
// owns its items and destroys them through FreeItem, which a derived store
// may override (for example to return items to a pool).
#pragma once

#include <algorithm>
#include <cstdint>

class ObjectStore {
 public:
  static constexpr int kInitialCapacity = 10;

  ObjectStore();
  // Releases the array only: the items are destroyed by the typed store,
  // while its FreeItem can still be called.
  virtual ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  int Count() const noexcept { return count_; }
  int Capacity() const noexcept { return capacity_; }
  // The cursor: -1 before the first item, Count() after the last.
  int CurrentIndex() const noexcept { return current_; }

  // Destroys the current item and removes it; the cursor then addresses the
  // following item.
  void DeleteCurrent();
  // Destroys every item; the count becomes 0 (the array is kept).
  void FreeAll();

 protected:
  virtual void FreeItemUntyped(void* item) = 0;

  // Returns the index of the new item, which becomes current.
  int AppendUntyped(void* item);
  void* FirstUntyped() noexcept;
  void* NextUntyped() noexcept;
  void* PreviousUntyped() noexcept;
  void* LastUntyped() noexcept;
  void* CurrentUntyped() const noexcept { return AtUntyped(current_); }
  void* SeekUntyped(int index) noexcept;
  void* AtUntyped(int index) const noexcept;
  // Removes the current item without destroying it.
  void* DetachCurrentUntyped() noexcept;
  void** Items() noexcept { return items_; }

 private:
  int32_t current_;   // -1 .. count_
  int32_t count_;
  void** items_;
  int32_t capacity_;  // grows by 13/10: 10, 13, 16, 20, 26, ...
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
