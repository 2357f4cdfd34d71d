/*
 * Runs the internal editor on a file and turns a path into the absolute name the editor is opened
 * with, with "." and ".." components resolved. EditFile saves the console's cells, the cursor and
 * the Clock setting, and runs the editor in its own scope so that it is destroyed before those are
 * put back.
 */
#include "editor/edit_file.h"

#include <limits.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "console/console.h"
#include "core/utf8.h"
#include "editor/editor.h"
#include "editor/viewer_shared.h"
#include "settings/settings.h"

Westring AbsoluteEditPath(const Westring& path) {
  Westring full = path;
  if (full.IsEmpty() || full[0] != L'/') {
    char buffer[PATH_MAX];
    // When getcwd fails, the root directory becomes the base.
    Westring directory = getcwd(buffer, sizeof(buffer)) ? PathFromBytes(buffer) : Westring(L"/");
    directory.AddTrailingSlash();
    full = directory + path;
  }
  // The per-file memory is keyed by the name: "a/./b" and "a/x/../b" must
  // find the same record.
  std::vector<Westring> parts;
  int start = 1;
  // The loop runs one step past the last character, so the final component is taken even without a
  // trailing slash. Example: "/a/./b/../c" gives the parts a and c, and the result "/a/c".
  for (int i = 1; i <= full.Length(); ++i) {
    if (i < full.Length() && full[i] != L'/') continue;
    const Westring part = full.Mid(start, i - start);
    start = i + 1;
    if (part.IsEmpty() || part.EqualsExact(L".")) continue;
    if (part.EqualsExact(L"..")) {
      // A ".." at the root stays at the root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  Westring result;
  for (const Westring& part : parts) result += Westring(L"/") + part;
  // When every component cancels out, "/" is returned rather than an empty name.
  return result.IsEmpty() ? Westring(L"/") : result;
}

bool EditFile(const Westring& path, int64_t startOffset, int markLength) {
  if (!g_console) return false;
  CConsole& console = *g_console;
  const int columns = console.Columns(), lines = console.Lines();
  std::unique_ptr<Cell[]> screen(console.GetCells(0, 0, columns, lines));
  int cursorColumn = 0, cursorLine = 0;
  console.GetCursorPosition(cursorColumn, cursorLine);
  const int cursorSize = console.GetCursorSize();
  const bool clock = g_settings.clock;
  g_settings.clock = false;

  bool ran = false;
  {
    VKEditor::CEditor editor;
    if (editor.Open(AbsoluteEditPath(path), startOffset, markLength)) {
      ran = true;
      editor.Run();
      editor.Close();
    }
  }

  g_settings.clock = clock;
  // The saved cells are put back only when the console still has the size they were taken at,
  // since after a resize they would not fit the screen.
  if (console.Columns() == columns && console.Lines() == lines) console.PutCells(0, 0, columns, lines, screen.get());
  console.SetCursorPosition(cursorColumn, cursorLine);
  console.SetCursorSize(cursorSize);
  return ran;
}

bool EditFileAtMatch(const Westring& path, int64_t offset, const Westring& searchText) {
  // An empty search text leaves the last search string as it was, and its length of 0 marks
  // nothing.
  if (!searchText.IsEmpty()) g_viewerSearchString = searchText;
  return EditFile(path, offset, searchText.Length());
}
