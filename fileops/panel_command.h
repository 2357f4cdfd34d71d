#pragma once
// What the panel-level file commands share: the entries a command works on,
// their paths, the messages of the commands themselves, and what a command
// leaves for its caller, which re-reads the panels afterwards.

#include <functional>
#include <vector>

#include "core/westring.h"

struct Panel;
struct entry;

struct PanelCommandResult {
  // Something may have changed on disk: the caller re-reads the panels.
  bool ran = false;
  // The entry the cursor should land on after the re-read (a renamed entry,
  // a new directory), in whichever panel shows the directory that holds
  // it; empty for none.
  Westring cursorPath;
};

// Copy, Move and Delete where a panel shows an archive. The archiver
// commands are built from the file operations' parts (the copy dialog,
// target names, deletion), so the archive layer installs them here; unset,
// such a command does nothing.
struct TArchivePanelCommands {
  // Extracts from the archive source shows, or compresses into the one
  // destination shows; givenDestination (may be null) answers the
  // destination question instead of the user.
  std::function<PanelCommandResult(Panel& source, Panel& destination, bool move, const Westring* givenDestination)>
      copy;
  // Deletes the tagged members, or the one under the cursor.
  std::function<PanelCommandResult(Panel& panel)> remove;
};
extern TArchivePanelCommands g_archivePanelCommands;

bool IsParentEntry(const entry& e) noexcept;
bool IsDirectoryEntry(const entry& e) noexcept;

// The indexes a command works on: the tagged entries in panel order, or,
// with nothing tagged (or currentOnly), the entry under the cursor. Empty
// when that is ".." or the panel is empty.
std::vector<int> CommandEntries(const Panel& panel, bool currentOnly = false);

// directory + "/" + name, without doubling the root's "/".
Westring JoinDirectory(const Westring& directory, const Westring& name);
Westring EntryPath(const Panel& panel, const entry& e);
// The text after the last "/" (a trailing "/" ignored), and the text before
// it ("/" for an entry of the root). Backslashes are name characters here.
Westring LastComponent(const Westring& path);
Westring ParentDirectory(const Westring& path);

// A typed name as an absolute path: taken from directory unless it starts
// with "/", "." and ".." components resolved. A backslash stays a name
// character (unlike the copy destination's rules). False above "/".
bool PathFromPanel(const Westring& text, const Westring& directory, Westring& path);

// Puts the cursor on the entry of panel that holds path: the entry itself
// when path lies directly in the panel's directory, the first directory on
// the way when it lies deeper. False (nothing moved) when the panel's
// directory does not hold path or no such entry is listed.
bool PlaceCursorOnPath(Panel& panel, const Westring& path);

// A message of a command, with an OK button, through the file operations'
// replaceable prompts.
void ShowCommandError(const wchar_t* message, const Westring& detail);
