/*
 * Shares the helpers of the panel file commands. They pick the entries a command works on, build
 * and split Westring paths, and resolve a typed name to an absolute path. They also place the
 * cursor after a re-read and show a command's message.
 */
#include "fileops/panel_command.h"

#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"

TArchivePanelCommands g_archivePanelCommands;

// Only the exact name ".." counts; "..x" does not.
bool IsParentEntry(const entry& e) noexcept { return e.name[0] == L'.' && e.name[1] == L'.' && e.name[2] == 0; }

bool IsDirectoryEntry(const entry& e) noexcept { return (e.attributes & kAttrDirectory) != 0; }

std::vector<int> CommandEntries(const Panel& panel, bool currentOnly) {
  std::vector<int> indexes;
  if (!currentOnly && panel.taggedCount > 0) {
    for (int i = 0; i < panel.entries.Count(); ++i) {
      const entry* e = panel.entries.At(i);
      if (e->tagged && !IsParentEntry(*e)) indexes.push_back(i);
    }
    // If every tagged entry was "..", the entry under the cursor is used instead.
    if (!indexes.empty()) return indexes;
  }
  const entry* current = panel.Current();
  if (current && !IsParentEntry(*current)) indexes.push_back(panel.CurrentIndex());
  return indexes;
}

Westring JoinDirectory(const Westring& directory, const Westring& name) {
  if (directory.IsEmpty()) return name;
  if (directory[directory.Length() - 1] == L'/') return directory + name;
  return directory + L"/" + name;
}

Westring EntryPath(const Panel& panel, const entry& e) { return JoinDirectory(panel.directory, Westring(e.name)); }

namespace {

// The length of path without one trailing "/" (the root keeps its own).
int TrimmedLength(const Westring& path) {
  int length = path.Length();
  // For example, "/usr/" gives 4 and "/" stays 1.
  if (length > 1 && path[length - 1] == L'/') --length;
  return length;
}

}  // namespace

Westring LastComponent(const Westring& path) {
  const int length = TrimmedLength(path);
  int start = length;
  while (start > 0 && path[start - 1] != L'/') --start;
  return path.Mid(start, length - start);
}

Westring ParentDirectory(const Westring& path) {
  int end = TrimmedLength(path);
  while (end > 0 && path[end - 1] != L'/') --end;
  // "/a" gives "/", a bare "a" gives an empty string, and "/usr/bin" gives "/usr".
  if (end <= 1) return end == 1 ? Westring(L"/") : Westring();
  return path.Left(end - 1);
}

bool PathFromPanel(const Westring& text, const Westring& directory, Westring& path) {
  // An absolute text ignores the panel's directory.
  const Westring joined = !text.IsEmpty() && text[0] == L'/' ? text : JoinDirectory(directory, text);
  std::string normal;
  if (!fileops::NormalisePath(fileops::ToBytes(joined), normal)) return false;
  path = fileops::ToDisplay(normal);
  return true;
}

bool PlaceCursorOnPath(Panel& panel, const Westring& path) {
  // Joining an empty name leaves the directory ending in "/", so the prefix test matches whole
  // components: "/usr/" does not hold "/usrx".
  const Westring directory = JoinDirectory(panel.directory, Westring());
  if (path.Length() <= directory.Length() || !path.Left(directory.Length()).EqualsExact(directory)) return false;
  Westring rest = path.Mid(directory.Length());
  const int slash = rest.FindFirst(L'/');
  // A deeper path keeps only its first component, the directory on the way.
  if (slash >= 0) rest.Truncate(slash);
  // A rest starting with "/" (a doubled slash) ends empty and places nothing.
  if (rest.IsEmpty()) return false;
  const int index = FindEntryExact(panel, rest.c_str());
  if (index < 0) return false;
  SetPanelCursor(panel, index);
  return true;
}

void ShowCommandError(const wchar_t* message, const Westring& detail) {
  AskFileOps(Westring(message), detail, kAnswersOk, true);
}
