/*
 * Keeps syntax states in a map ordered by offset. Clear seeds offset 0 with the empty stack. Find
 * returns the nearest entry at or before an offset. Record adds unseen offsets and halves the map
 * once it passes kMaxEntries.
 */
#include "editor/syntax_state_store.h"

void CSyntaxStateStore::Clear() {
  states_.clear();
  states_.emplace(0, CContextStack());
}

int64_t CSyntaxStateStore::Find(int64_t offset, CContextStack& state) const {
  auto after = states_.upper_bound(offset);
  if (after == states_.begin()) {
    state.Clear();
    return 0;
  }
  --after;
  state = after->second;
  return after->first;
}

bool CSyntaxStateStore::FindExact(int64_t offset, CContextStack& state) const {
  const auto found = states_.find(offset);
  if (found == states_.end()) return false;
  state = found->second;
  return true;
}

void CSyntaxStateStore::Record(int64_t offset, const CContextStack& state) {
  if (offset < 0) return;
  if (!states_.emplace(offset, state).second) return;
  if (int(states_.size()) <= kMaxEntries) return;
  bool keep = true;  // offset 0, the first entry, always stays
  // Alternates keep and erase from the first entry on, so entries at 0, 10, 20 and 30 leave 0 and
  // 20.
  for (auto it = states_.begin(); it != states_.end();) {
    if (keep) {
      ++it;
    } else {
      it = states_.erase(it);
    }
    keep = !keep;
  }
}
