#pragma once
// Where a copy or move puts an entry: the user's destination text made
// into a path, and the target for each source under it (rename masks
// included).

#include "core/westring.h"

// A name built from name by a mask holding "*" or "?". The mask is walked
// once with a read position in the name: "*" copies the name up to its next
// "."; "?" copies one character; "." skips the name to its next ".", writes
// "." and steps over that "."; anything else is written as it is.
// "*.bak" on "archive.tar.gz" gives "archive.bak".
Westring ApplyRenameMask(const Westring& name, const Westring& mask);

// The user's destination text as a path: backslashes become "/", a
// relative text is taken from sourceDirectory, "." components vanish and a
// component of n dots (n >= 2) goes up n - 1 levels. A trailing "/" is
// kept, since it says "into this directory". False when the text would go
// above "/" (the command then shows "Invalid path").
bool NormaliseDestination(const Westring& text, const Westring& sourceDirectory, Westring& out);

// The destination path for one source: a last component with "*" or "?"
// is a rename mask for the source's name; a destination ending in "/", or
// an existing directory, receives the source under its own name, unless
// the source is a directory and the destination is that directory itself or
// has its name (a directory merged into its namesake); anything else is the
// new name itself.
Westring MakeTargetName(const Westring& source, const Westring& destination);
