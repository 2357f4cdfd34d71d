#include "panels/position_stack.h"

void CPosStack::Remember(const Westring& directory, int top, const Westring& cursorName) {
  TPanelPosition* position = Find(directory);
  if (!position) {
    position = new TPanelPosition;
    position->directory = directory;
    if (Insert(position) != 0) {
      delete position;
      return;
    }
  }
  position->top = top;
  position->cursorName = cursorName;
  position->age = ++clock_;
  if (Count() <= kMaxPositions) return;
  // A linear scan: it runs once per directory change over at most 101 items.
  int oldest = 0;
  for (int i = 1; i < Count(); ++i)
    if (At(i)->age < At(oldest)->age) oldest = i;
  TPanelPosition* victim = At(oldest);
  // Find makes the item current, so that DeleteCurrent removes it.
  Find(victim->directory);
  DeleteCurrent();
}

const TPanelPosition* CPosStack::Lookup(const Westring& directory) { return Find(directory); }
