// The order of a panel's entries: the class first ("..", directories,
// hidden files, other files), whatever the direction, then the key of the
// sort mode, ties broken by the name.
#pragma once

#include "panels/entry.h"

struct Panel;

// The name order of the panels: characters compare by their upper case
// (CaseTable) with '_' ranked below every other character, so "a_b"
// precedes "aab"; a prefix precedes the longer name; names that differ
// only in case are equal.
int CompareEntryNames(const wchar_t* a, const wchar_t* b) noexcept;

// Orders count entry pointers by a sort mode (PanelSortMode); stable, so
// entries that compare equal keep the read order. The unsorted modes keep
// the read order except that ".." moves to the front, where every panel
// shows it.
void SortEntries(entry** items, int count, int sortMode);

// Sorts the panel's list by its sortMode. The cursor index stays; the
// caller puts the cursor back on its entry if it wants to.
void SortPanel(Panel& panel);
