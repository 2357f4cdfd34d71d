/*
 * Routes the F4 keys to an editor and installs the hooks through which other modules reach the
 * internal editor. EditCurrent chooses among an editor association, the Editor or Alternate Editor
 * setting and the internal editor. EditEntry extracts an archive member, edits it and writes it
 * back. Both panels are re-read after an internal edit, since the file may have changed.
 */
#include "app/edit_commands.h"

#include "app/entry_programs.h"
#include "app/panel_pair.h"
#include "app/view_commands.h"
#include "archive/member_extract_command.h"
#include "console/console.h"
#include "editor/edit_file.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "shell/command_run.h"
#include "usermenu/associations.h"
#include "usermenu/menu_editing.h"
#include "viewer/view_file.h"

namespace {

// Key codes for Alt+F4 and Shift+F4, as HandleEditCommand compares them.
constexpr KeyCode kAltF4 = 0x1006B, kShiftF4 = 0x30057;

// The internal editor on an entry of the active panel; inside an archive
// the member is extracted first and written back when it was changed.
void EditEntry(CPanelPair& panels, const entry& e) {
  const Panel& panel = panels.Active();
  if (!panel.archive) {
    EditFile(EntryPath(panel, e));
    panels.ReReadBoth();
    return;
  }
  TExtractedMember member;
  // A failed extraction returns without editing or re-reading.
  if (!ExtractArchiveMember(panel, e, member)) return;
  EditFile(member.file);
  UpdateArchiveMember(member);
  RemoveExtractedMember(member);
  panels.ReReadBoth();
}

bool EditCurrent(CPanelPair& panels, bool alternate) {
  Panel& panel = panels.Active();
  // False passes the key on when the panel is hidden or shows neither files nor Info. True means
  // the key was used, even when nothing was edited, as on a directory or an empty panel.
  if (!panel.shown) return false;
  if (panel.content == kPanelShowsInfo) {
    // The Info view tells about the other panel's directory.
    EditFile(panels, JoinDirectory(panels.Passive().directory, Westring(L"dirinfo")));
    panels.ReReadBoth();
    return true;
  }
  if (panel.content != kPanelShowsFiles) return false;
  const entry* e = panel.Current();
  if (!e || IsDirectoryEntry(*e)) return true;
  // Without an Alternate Editor, Alt+F4 falls through to the internal editor. Plain F4 tries an
  // association first, then the Editor setting.
  if (alternate) {
    if (!g_settings.editor2.IsEmpty()) {
      RunProgramOnEntry(panels, g_settings.editor2, *e, true);
      return true;
    }
  } else {
    if (RunAssociation(panels, kEditorAssociations, CommandPrompt(panels))) return true;
    if (!g_settings.editor.IsEmpty()) {
      RunProgramOnEntry(panels, g_settings.editor, *e, true);
      return true;
    }
  }
  EditEntry(panels, *e);
  return true;
}

}  // namespace

bool HandleEditCommand(CPanelPair& panels, KeyCode key) {
  switch (key) {
    case KC_F4:
      return EditCurrent(panels, false);
    case kAltF4:
      return EditCurrent(panels, true);
    case kShiftF4: {
      Westring path;
      if (AskFileToOpen(panels, Westring(L"Edit the file:"), path)) {
        EditFile(path);
        panels.ReReadBoth();
      }
      // True even when the dialog was cancelled.
      return true;
    }
    default:
      return false;
  }
}

void EditStartupFile(const Westring& fileName) {
  CConsole& console = *g_console;
  // The screen is cleared in the file viewer's colours before the editor takes it.
  console.SetDefaultAttribute(Colour(kColourFileViewer));
  console.ClearScreen();
  EditFile(fileName);
}

void InstallEditCommands() {
  g_commandEditHook = [](const Westring& arguments) {
    // The arguments are unquoted and trimmed, and an empty name edits nothing.
    Westring name = ShellUnquote(arguments);
    name.Trim();
    if (!name.IsEmpty()) EditFile(name);
  };
  g_editFileHook = [](const Westring& path, int) { EditFile(path); };
  // Alt+F4 and Shift+F4 in the viewer: the editor on the same file, its
  // cursor at the viewer's top line.
  g_viewerEditHook = [](const Westring& fileName, int64_t offset) { EditFile(fileName, offset); };
}
