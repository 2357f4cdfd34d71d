// SortedCollection: an owning array of item pointers kept in key order.
//
// The concrete class says what the key of an item is (KeyOf) and how two
// keys compare (CompareKeys). Equal keys are refused unless duplicates are
// allowed; a collection marked unsorted appends without searching (for
// lists that keep their reading order).
#pragma once

#include <cstdint>

#include "core/pointer_array.h"

class SortedCollection : public PointerArray {
 public:
  static constexpr int kInitialCapacity = 100;

  SortedCollection() : PointerArray(kInitialCapacity) {}

  void SetAllowDuplicates(bool allow) noexcept { allowDuplicates_ = allow; }
  bool Unsorted() const noexcept { return unsorted_; }
  void SetUnsorted(bool unsorted) noexcept { unsorted_ = unsorted; }

 protected:
  virtual const void* KeyOfUntyped(const void* item) const = 0;
  virtual int CompareKeyWithItem(const void* key, const void* item) const = 0;

  // Binary search: 0 and the index of an equal item, or -1 and the index at
  // which the key would go. Among equal items, whichever the halving meets
  // first.
  int SearchUntyped(const void* key, int& index) const;
  void* FindUntyped(const void* key);
  void* FindNotGreaterUntyped(const void* key);
  // 0, or -1 when an equal key exists and duplicates are refused (the
  // caller still owns the item then).
  int InsertUntyped(void* item);

 private:
  bool allowDuplicates_ = false;
  bool unsorted_ = false;
};

template <class T, class K>
class TSortedCollection : public SortedCollection {
 public:
  ~TSortedCollection() override { FreeAll(); }

  int Search(const K& key, int& index) const { return SearchUntyped(&key, index); }
  // The equal item or null; it becomes current.
  T* Find(const K& key) { return static_cast<T*>(FindUntyped(&key)); }
  // The equal item, else the one just before where the key would go, else
  // null; it becomes current.
  T* FindNotGreater(const K& key) { return static_cast<T*>(FindNotGreaterUntyped(&key)); }
  // 0 when inserted (before an equal item); -1 when refused as a duplicate,
  // in which case the caller destroys the item.
  int Insert(T* item) { return InsertUntyped(item); }

  T* First() noexcept { return static_cast<T*>(FirstUntyped()); }
  T* Next() noexcept { return static_cast<T*>(NextUntyped()); }
  T* Previous() noexcept { return static_cast<T*>(PreviousUntyped()); }
  T* Last() noexcept { return static_cast<T*>(LastUntyped()); }
  T* Current() const noexcept { return static_cast<T*>(CurrentUntyped()); }
  T* At(int index) const noexcept { return static_cast<T*>(AtUntyped(index)); }
  T* DetachCurrent() noexcept { return static_cast<T*>(DetachCurrentUntyped()); }

 protected:
  // The key lives in the item, so that searching copies nothing.
  virtual const K& KeyOf(const T* item) const = 0;
  // Negative, zero or positive.
  virtual int CompareKeys(const K& a, const K& b) const = 0;
  // A collection that overrides FreeItem calls FreeAll() in its own
  // destructor: by the time ~TSortedCollection runs, the override is gone.
  virtual void FreeItem(T* item) { delete item; }

  const void* KeyOfUntyped(const void* item) const override {
    return &KeyOf(static_cast<const T*>(item));
  }
  int CompareKeyWithItem(const void* key, const void* item) const override {
    return CompareKeys(*static_cast<const K*>(key), KeyOf(static_cast<const T*>(item)));
  }
  void FreeItemUntyped(void* item) override { FreeItem(static_cast<T*>(item)); }
};
