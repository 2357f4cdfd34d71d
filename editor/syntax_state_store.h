#pragma once
// CSyntaxStateStore: the syntax state valid at line starts of a file, by
// offset, so that colouring far into a file starts from a recorded state
// instead of from the beginning every time. The viewer keeps one per file.

#include <cstdint>
#include <map>

#include "editor/syntax.h"

class CSyntaxStateStore {
 public:
  // Enough for a far walk through a large file; past it every other entry
  // goes, so that the store stays small and still covers the whole file.
  static constexpr int kMaxEntries = 65536;

  CSyntaxStateStore() { Clear(); }

  // Back to the initial state: the empty stack at offset 0.
  void Clear();
  // The entry with the greatest offset not above offset: its offset, and
  // its state in state.
  int64_t Find(int64_t offset, CContextStack& state) const;
  // The state recorded at offset exactly; false when there is none.
  bool FindExact(int64_t offset, CContextStack& state) const;
  // Records state at offset unless that offset is present already.
  void Record(int64_t offset, const CContextStack& state);
  int Count() const noexcept { return int(states_.size()); }

 private:
  std::map<int64_t, CContextStack> states_;
};
