/*
 * Asks for a directory name, turns it into an absolute path from the panel's directory and creates
 * it. Failures are reported through the file operations' messages, and the tree cache is told of
 * each directory made.
 */
#include "fileops/make_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/delete.h"
#include "fileops/file_error.h"
#include "panels/mount_info.h"
#include "panels/panel.h"
#include "panels/tree_set.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

bool NewDirectoryPath(const Westring& text, const Panel& panel, Westring& path) {
  // Expansion works on UTF-8 bytes, and the result is turned back into Westring for the join with
  // the panel's directory.
  const Westring expanded = PathFromBytes(ExpandPath(ToUtf8(text), ProcessEnvironment()));
  if (!PathFromPanel(expanded, panel.directory, path)) return false;
  if (IsCaseFilteredFileSystem(panel.fileSystemType, g_settings.caseFilter)) {
    const Westring name = LastComponent(path);
    // Only the last component is changed; the parent keeps its case.
    path = JoinDirectory(ParentDirectory(path), CaseFilterName(name, true));
  }
  return true;
}

bool CreateNewDirectory(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  while (mkdir(bytes.c_str(), 0777) != 0) {
    int error = errno;
    struct stat st;
    // An existing entry, directory or file, gets its own message with no Retry; EACCES counts too
    // when lstat finds something at the path.
    if ((error == EEXIST || error == EACCES) && lstat(bytes.c_str(), &st) == 0) {
      ShowCommandError(S_ISDIR(st.st_mode) ? L"Directory already exists" : L"File already exists named", path);
      return false;
    }
    // Retry runs mkdir again; Skip and Cancel end the command as failed.
    if (!ReportFileError(error, path)) return false;
  }
  if (g_treeCacheHooks.directoryCreated) g_treeCacheHooks.directoryCreated(path);
  return true;
}

PanelCommandResult MakeDirectory(Panel& panel) {
  PanelCommandResult result;
  // Nothing is made inside an archive.
  if (panel.archive) return result;
  Westring text;
  Dialog dialog(76, 6, Colour(kColourMessages), Westring(), kQuarterUp);
  dialog.Add<StaticText>(1, 0, Westring(L"Create the directory"));
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 72, 512);
  dialog.Add<PushButton>(28, 3, kNewGroup, Westring(L"_OK"), 13);
  dialog.Add<PushButton>(36, 3, kSameGroup, Westring(L"Cancel"), 27);
  dialog.SetFocus(field->Index());
  // Only the OK button's value 13 carries on.
  if (dialog.Run() != 13) return result;
  dialog.CommitAll();
  if (text.IsEmpty()) return result;

  Westring path;
  if (!NewDirectoryPath(text, panel, path)) {
    ShowCommandError(L"Invalid path", text);
    return result;
  }
  result.ran = CreateNewDirectory(path);
  if (result.ran) result.cursorPath = path;
  return result;
}
