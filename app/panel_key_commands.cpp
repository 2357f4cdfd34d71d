/*
 * Runs the panel screen's commands that open something outside the panels: the manual, the
 * Confirmations and Colours dialogs, the information of the entry under the cursor, desktop
 * launchers for tagged programs, and the desktop's file manager. HandlePanelKeyCommand dispatches
 * by key to small helpers that work on the active panel. The helpers that only make sense on a
 * real directory's file list beep otherwise.
 */
#include "app/panel_key_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "app/desktop_launch.h"
#include "app/file_information.h"
#include "app/options_dialogs.h"
#include "app/panel_pair.h"
#include "archive/archive_level.h"
#include "console/console.h"
#include "core/utf8.h"
#include "panels/panel.h"
#include "settings/app_paths.h"
#include "settings/settings.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"

namespace {

constexpr KeyCode kShiftF1 = 0x30054, kAltShiftF9 = 0x30070, kAltF6 = 0x1006D, kCtrlW = 0x17;

Westring EntryPath(const Panel& panel, const entry& e) {
  Westring path = panel.directory;
  path.AddTrailingSlash();
  path.Append(e.name);
  return path;
}

// The directory the desktop's file manager opens: inside an archive the
// one that holds the archive.
Westring OpenableDirectory(const Panel& panel) {
  // Walks Outer() out to the archive level that sits in a real directory, so nested archives still
  // give a directory on disk.
  const CArchiveLevel* outermost = panel.archive;
  while (outermost && outermost->Outer()) outermost = outermost->Outer();
  return outermost ? outermost->Path().DirectoryPart() : panel.directory;
}

// The programs among the tagged entries, or the entry under the cursor
// when none is tagged: regular files with an execute bit.
std::vector<Westring> TaggedPrograms(const Panel& panel) {
  // Any tagged entry takes precedence over the entry under the cursor.
  std::vector<const entry*> chosen;
  for (int i = 0; i < panel.entries.Count(); ++i)
    if (panel.entries.At(i)->tagged) chosen.push_back(panel.entries.At(i));
  if (chosen.empty() && panel.Current()) chosen.push_back(panel.Current());
  std::vector<Westring> programs;
  for (const entry* e : chosen) {
    const Westring path = EntryPath(panel, *e);
    struct stat st;
    // Entries that stat cannot read are left out, as are directories and files with no execute
    // bit.
    if (stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) programs.push_back(path);
  }
  return programs;
}

void MakeDesktopLaunchers(Panel& panel) {
  // Archives and the Info view have no files on disk to launch, so the key only beeps.
  if (panel.archive || panel.content != kPanelShowsFiles) {
    g_console->Beep();
    return;
  }
  const std::vector<Westring> programs = TaggedPrograms(panel);
  if (programs.empty()) {
    MessageBox(Westring(L"Desktop Launchers"), Westring(L"No program is tagged"));
    return;
  }
  const Westring directory = DesktopDirectory();
  const int written = WriteDesktopLaunchers(directory, programs);
  // A count of 0 shows no message at all.
  if (written > 0)
    MessageBox(Westring(L"Desktop Launchers"),
               FromUtf8(Estring::Printf("%d launcher%s written to", written, written == 1 ? "" : "s")), directory,
               kAnswersOk);
}

void ShowEntryInformation(const Panel& panel) {
  const entry* e = panel.Current();
  if (!e || panel.archive || panel.content != kPanelShowsFiles) {
    g_console->Beep();
    return;
  }
  ShowFileInformation(EntryPath(panel, *e));
}

void EditColours() {
  // The dialog edits a working copy, and only OK copies it back into the settings.
  uint8_t colours[kColourCount];
  std::copy(g_settings.colours, g_settings.colours + kColourCount, colours);
  if (RunColoursDialog(colours)) std::copy(colours, colours + kColourCount, g_settings.colours);
  // The command-line attribute is reapplied whether or not the colours changed.
  g_console->SetDefaultAttribute(Colour(kColourCommandLine));
}

}  // namespace

bool HandlePanelKeyCommand(CPanelPair& panels, KeyCode key, const Estring& programPath) {
  switch (key) {
    case kShiftF1:
      OpenManual(FromUtf8(ManualAddress(programPath)));
      return true;
    case menucmd::kConfirmations:
      // The result is ignored because the dialog writes into the settings itself, and only on OK.
      RunConfirmationsDialog(g_settings.confirmations);
      return true;
    case menucmd::kColours:
    case kAltShiftF9:
      EditColours();
      return true;
    case KC_CTRL_I:
      ShowEntryInformation(panels.Active());
      return true;
    case kAltF6:
      MakeDesktopLaunchers(panels.Active());
      return true;
    case kCtrlW:
      OpenInFileManager(OpenableDirectory(panels.Active()));
      return true;
    default:
      return false;
  }
}
