#pragma once
// Where the cursor was in the directories a panel left, so that going back
// to the parent puts it where it was.

#include "core/sorted_collection.h"
#include "core/westring.h"

struct TPanelPosition {
  Westring directory;   // the key, compared with case
  int top = 0;          // the first shown index
  Westring cursorName;  // the name under the cursor
  unsigned long age = 0;  // the stack's clock when last remembered; the smallest goes first
};

class CPosStack : public TSortedCollection<TPanelPosition, Westring> {
 public:
  // Most directories remembered; the oldest remembered goes first.
  static constexpr int kMaxPositions = 100;

  // Replaces what was remembered for directory, if anything.
  void Remember(const Westring& directory, int top, const Westring& cursorName);
  // Null when the directory was never left.
  const TPanelPosition* Lookup(const Westring& directory);

 protected:
  const Westring& KeyOf(const TPanelPosition* item) const override { return item->directory; }
  int CompareKeys(const Westring& a, const Westring& b) const override { return a.CompareExact(b.c_str()); }

 private:
  unsigned long clock_ = 0;
};
