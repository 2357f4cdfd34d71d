// Tagging the entries of a panel: one entry (Insert), a group by an
// expression, inverting, and restoring the tags from before the last
// group change. ".." is never tagged; the tagged count and size follow
// every change.
#pragma once

#include "core/westring.h"

struct Panel;

// Whether directories take part in a group command: TagDirs, toggled by
// Shift held with the command (shiftState bit 4); unselecting always
// includes them.
bool DirectoriesTakePart(bool select, int shiftState);

// Sets or clears the tag of the entry at index; false when nothing changed
// (out of range, "..", already so).
bool SetEntryTag(Panel& panel, int index, bool tagged);
// Insert: toggles the tag of the entry at index.
void ToggleEntryTag(Panel& panel, int index);
// taggedCount and taggedSize recomputed from the entries.
void RecountTags(Panel& panel);

// Keeps the names of the tagged entries for RestoreSelection. The group
// commands call it before they change anything; single-entry tagging
// does not, so a restore undoes the last group change rather than the
// last Insert. File operations that clear tags call it too.
void RememberSelection(Panel& panel);

// Gives every entry that takes part and matches expression the tag state
// of select. Taking part: files always, directories with
// directoriesTakePart, and when selecting never the description files
// named exactly "descript.ion", "EA DATA. SF" or "WP ROOT. SF". Returns
// the number of entries whose tag changed, or -1 for a syntax error, which
// changes nothing.
int SelectGroup(Panel& panel, const Westring& expression, bool select, bool directoriesTakePart);

// Flips the tag of every file, and of every directory with
// directoriesTakePart (entries that do not take part keep their tags).
// The description files above are never tagged by inverting either.
// Returns the number of entries whose tag changed.
int InvertSelection(Panel& panel, bool directoriesTakePart);

// Puts back the tags remembered by the last RememberSelection and
// remembers the present ones instead, so that a second restore undoes the
// first. False, changing nothing, when nothing was remembered in the
// panel's present directory.
bool RestoreSelection(Panel& panel);
