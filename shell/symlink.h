// Making symbolic links to the file under the cursor or to the tagged
// files (Ctrl+Shift+F5), with absolute or relative targets.
#pragma once

#include "core/westring.h"

struct Panel;

// The content of a relative link that lives in linkDirectory and points to
// target (both absolute and normalised): after the leading components the
// two share, one ".." for each remaining component of linkDirectory, then
// the remaining components of target, joined with '/'. "." when nothing
// remains (a link to its own directory).
Westring RelativeLinkText(const Westring& linkDirectory, const Westring& target);

// Creates the link linkName (absolute) pointing to target (absolute). With
// relative the content is relative to the link's directory, both
// directories taken with their symbolic links resolved where they exist,
// since the system resolves ".." in a link from the real directory. A
// failure asks the file-error question; Retry tries again. True when the
// link was made.
bool MakeOneLink(const Westring& linkName, const Westring& target, bool relative);

// The title line of the dialog: for one file "Make symbolic link to
// "name" as" (the name shortened to 45), for several "Make symbolic links
// to 3 files in".
Westring LinkPrompt(int count, const Westring& name);

// Ctrl+Shift+F5: the dialog (destination field, "Relative Link" from and
// back into RelativeLinks, OK, Cancel, F10-Tree, Dir Hist, and F5, F6 and
// Alt+D switching the field between a full path and a bare name), then
// the links. One file: the link the field names (inside the field's
// directory, under the file's name, when the field ends in '/'). Several:
// the field must be an existing directory ("Destination must be a valid
// directory" otherwise, and the dialog stays); each tagged entry gets a
// link of its name there, is untagged on success, and the first failure
// ends the loop. A relative field is taken from the panel's directory.
// True when links were attempted: the caller re-reads the panels.
bool MakeLinks(Panel& panel, const Westring& otherDirectory);
