/*
 * Makes the name absolute and saves the whole console's cells, cursor position and cursor size. It
 * then runs a TextViewer on the file and puts the screen back however viewing ended. An Open
 * failure is reported in a message box before restoring. On success Run is followed by Close, and
 * the viewer is destroyed before the screen comes back.
 */
#include "viewer/view_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "console/console.h"
#include "core/utf8.h"
#include "ui/message_box.h"
#include "viewer/text_viewer.h"

std::function<void(const Westring& fileName, int64_t offset)> g_viewerEditHook;

Westring AbsoluteFileName(const Westring& fileName) {
  // An empty name or one starting with '/' comes back unchanged, and so does the name when getcwd
  // fails.
  if (fileName.IsEmpty() || fileName[0] == L'/') return fileName;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof(buffer))) return fileName;
  Westring path = PathFromBytes(buffer);
  path.AddTrailingSlash();
  Westring rest = fileName;
  while (rest.Left(2).EqualsExact(L"./")) rest = rest.Mid(2);
  path.Append(rest);
  return path;
}

KeyCode ViewFile(const Westring& fileName, int64_t startOffset) {
  CConsole& console = *g_console;
  const Westring name = AbsoluteFileName(fileName);
  const int columns = console.Columns(), lines = console.Lines();
  std::unique_ptr<Cell[]> saved(console.GetCells(0, 0, columns, lines));
  int cursorColumn = 0, cursorLine = 0;
  console.GetCursorPosition(cursorColumn, cursorLine);
  const int cursorSize = console.GetCursorSize();
  auto restore = [&] {
    // The saved buffer holds exactly columns × lines cells, so it is put back only when the
    // console still has that size.
    if (console.Columns() == columns && console.Lines() == lines) console.PutCells(0, 0, columns, lines, saved.get());
    console.SetCursorPosition(cursorColumn, cursorLine);
    console.SetCursorSize(cursorSize);
  };

  KeyCode result = KC_ESC;
  {
    TextViewer viewer;
    const int error = viewer.Open(name, startOffset);
    if (error != 0) {
      struct stat st;
      const Estring bytes = ToUtf8(name);
      // EINVAL on a path that stat finds to be something other than a regular file gets its own
      // message instead of the system's error text.
      if (error == EINVAL && stat(bytes.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A FIFO, socket or terminal could keep the viewer waiting for ever.
        MessageBox(Westring(L"Error"), Westring(L"Not a regular file"), name, kAnswersOk, kMessageError);
      } else {
        ErrorBox(error, name);
      }
      restore();
      return KC_ESC;
    }
    result = viewer.Run();
    viewer.Close();
  }
  restore();
  return result;
}
