#include "fileops/copy_command.h"

#include <sys/stat.h>

#include <memory>

#include "console/operation_state.h"
#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/copy_dialog.h"
#include "fileops/copy_progress.h"
#include "fileops/delete.h"
#include "fileops/descriptions.h"
#include "fileops/target_name.h"
#include "panels/mount_info.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "panels/tree_set.h"
#include "settings/settings.h"

namespace {

bool IsExistingDirectory(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasWildcard(const Westring& text) { return text.FindFirst(L'*') >= 0 || text.FindFirst(L'?') >= 0; }

// Several entries need a directory to go into. A rename mask names the
// directory before it (the entries keep going there under masked names).
bool CheckDestinationForSeveral(const Westring& destination) {
  Westring directory = destination;
  if (HasWildcard(LastComponent(destination))) directory = ParentDirectory(destination);
  if (IsExistingDirectory(directory)) return true;
  const bool endsInSlash = !destination.IsEmpty() && destination[destination.Length() - 1] == L'/';
  ShowCommandError(endsInSlash ? L"Directory does not exist" : L"Destination must be a valid directory", destination);
  return false;
}

}  // namespace

PanelCommandResult CopyMoveFiles(Panel& source, Panel& destination, int flags, const Westring* givenDestination) {
  PanelCommandResult result;
  const bool move = flags & kCopyMoveMove;
  const bool inPlace = flags & kCopyMoveCurrentInPlace;

  ResetCopyCommand();
  g_copyCommand.caseFilterActive = IsCaseFilteredFileSystem(source.fileSystemType, g_settings.caseFilter);

  const std::vector<int> indexes = CommandEntries(source, inPlace);
  if (indexes.empty()) return result;
  const bool tagged = !inPlace && source.taggedCount > 0;
  const entry& first = *source.entries.At(indexes[0]);

  // A panel inside an archive extracts from it; F5 and F6 into a panel
  // that shows an archive add to the archive. Copying beside itself
  // (Shift+F5, Shift+F6) has no meaning inside an archive.
  if (source.archive) {
    if (inPlace || !g_archivePanelCommands.copy) return result;
    return g_archivePanelCommands.copy(source, destination, move, givenDestination);
  }
  if (destination.archive && !givenDestination && !inPlace) {
    if (!g_archivePanelCommands.copy) return result;
    return g_archivePanelCommands.copy(source, destination, move, nullptr);
  }

  Westring text;
  int copyFlags = 0;
  if (givenDestination) {
    text = *givenDestination;
  } else {
    CopyDialogSetup setup;
    setup.move = move;
    setup.count = int(indexes.size());
    setup.name = first.name;
    setup.directory = IsDirectoryEntry(first);
    setup.link = (first.attributes & kAttrSymlink) != 0;
    setup.destination = inPlace ? Westring(first.name) : destination.directory;
    setup.destinationDirectory = destination.directory;
    CCopyDlg dialog(setup);
    if (!dialog.Ask()) return result;
    text = dialog.Destination();
    g_copyCommand.overwriteMode = OverwriteMode(dialog.OverwriteChoice());
    if (dialog.ShowsDereference() && dialog.Dereference()) copyFlags |= kCopyDereference;
  }

  Westring target;
  if (!NormaliseDestination(text, source.directory, target)) {
    ShowCommandError(L"Invalid path", text);
    return result;
  }
  if (indexes.size() > 1 && !CheckDestinationForSeveral(target)) return result;

  result.ran = true;
  DescriptionContext descriptions(source.directory);
  CopyProgress progress;
  int64_t totalBytes = 0;
  if (tagged)
    totalBytes = int64_t(source.taggedSize);
  else if (!IsDirectoryEntry(first))
    totalBytes = int64_t(first.size);
  progress.Begin(totalBytes);

  // Entries done are untagged; the selection before that can come back.
  if (tagged) RememberSelection(source);
  const int count = int(indexes.size());
  // Held around the whole loop, so that the break key pressed during one
  // entry stops the entries after it too.
  OperationScope scope;
  for (int number = 1; number <= count; ++number) {
    const int index = indexes[size_t(number - 1)];
    const entry& e = *source.entries.At(index);
    const Westring from = EntryPath(source, e);
    const Westring to = MakeTargetName(from, target);
    const int outcome = move ? MoveEntry(from, to, number, count, &progress, &descriptions, copyFlags)
                             : CopyOneFile(from, to, number, count, &progress, &descriptions, copyFlags);
    if (outcome == 0) {
      SetEntryTag(source, index, false);
      if ((e.attributes & kAttrDirectory) && !(e.attributes & kAttrSymlink)) {
        const auto& hook = move ? g_treeCacheHooks.directoryMoved : g_treeCacheHooks.directoryCopied;
        if (hook) hook(from, to);
      }
      if (count == 1) result.cursorPath = to;
    }
    if (outcome < 0 || OperationCancelled() || EscapePressed()) break;
  }
  progress.Close();
  return result;
}
