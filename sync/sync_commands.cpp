/*
 * Sends the Compare Directories and Synchronize keys to their commands. Synchronize loads its
 * options from the settings into CSyncDlg. It then repeats the dialog, the scan and the
 * confirmation until the user either cancels or confirms a list that is not empty, and only then
 * are the operations performed.
 */
#include "sync/sync_commands.h"

#include "fileops/panel_command.h"
#include "fileops/prompts.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "settings/settings.h"
#include "sync/compare_directories.h"
#include "sync/sync_dialog.h"
#include "sync/synchronizer.h"

namespace {

TSyncOptions OptionsFromSettings() {
  TSyncOptions options;
  options.copyMissing = g_settings.syncCopyMissing;
  options.updateOlder = g_settings.syncUpdateOlder;
  options.deleteExtra = g_settings.syncDeleteExtra;
  options.fileFilter = g_settings.syncFilter;
  options.directoryFilter = g_settings.syncDirFilter;
  return options;
}

void StoreOptions(const TSyncOptions& options) {
  g_settings.syncCopyMissing = options.copyMissing;
  g_settings.syncUpdateOlder = options.updateOlder;
  g_settings.syncDeleteExtra = options.deleteExtra;
  g_settings.syncFilter = options.fileFilter;
  g_settings.syncDirFilter = options.directoryFilter;
}

}  // namespace

bool Synchronize(Panel& source, Panel& destination) {
  if (!destination.shown || destination.archive || source.archive) return false;
  // This is checked once before the dialog, because the two directories do not change inside the
  // loop.
  if (CSynchronizer::Overlap(source.directory, destination.directory)) {
    ShowCommandError(L"Directory cannot be synchronized into itself", destination.directory);
    return false;
  }
  CSyncDlg dialog(source.directory, destination.directory, OptionsFromSettings());
  for (;;) {
    if (!dialog.Ask()) return false;
    const TSyncOptions& options = dialog.Options();
    // The options are stored before the scan, so the choices are kept even when the user cancels
    // afterwards.
    StoreOptions(options);
    // The synchronizer is made anew each round, so every scan starts from an empty list.
    CSynchronizer sync(source.directory, destination.directory);
    // A nonzero result goes back to the dialog with the same choices still in it.
    if (sync.BuildList(options) != 0) continue;
    if (sync.Operations().Count() == 0) {
      AskFileOps(Westring(L"There is nothing to synchronize"), Westring(), kAnswersOk);
      continue;
    }
    {
      // The confirmation dialog's lifetime ends before Hide and Perform.
      CSyncConfirmDlg confirm(sync);
      if (!confirm.Ask()) continue;
    }
    dialog.Hide();
    sync.Perform();
    return true;
  }
}

bool HandleSyncCommand(IPanelPair& panels, KeyCode key, const MouseEvent& mouse) {
  (void)mouse;
  // The key counts as handled whether or not the compare actually ran.
  if (key == kCompareDirectoriesKey) {
    CompareDirectories(panels.Active(), panels.Passive());
    return true;
  }
  if (key != kSynchronizeKey) return false;
  // The active panel is the source. The panels are re-read only when operations were carried out.
  if (Synchronize(panels.Active(), panels.Passive())) panels.ReReadBoth();
  return true;
}
