/*
 * Runs the viewing keys of the main loop and installs the viewer's hooks for command lines and
 * File find. F3 falls through a viewer association, the Viewer setting and the internal viewer;
 * Alt+F3 falls through the Alternate Viewer and the internal viewer. From the panel, the internal
 * viewer steps across non-directory entries with Alt+Up and Alt+Down.
 */
#include "app/view_commands.h"

#include <chrono>
#include <thread>

#include "app/entry_programs.h"
#include "app/panel_pair.h"
#include "archive/member_extract_command.h"
#include "console/console.h"
#include "fileops/panel_command.h"
#include "find/file_find.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "shell/command_run.h"
#include "ui/win.h"
#include "usermenu/associations.h"
#include "viewer/view_file.h"

namespace {

constexpr KeyCode kAltF3 = 0x1006A, kShiftF3 = 0x30056;
constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
// How long the No more files box stays up before viewing goes on.
constexpr int kNoMoreFilesMs = 500;

bool IsViewable(const entry* e) { return e && !IsDirectoryEntry(*e); }

// Views one entry of the panel with the internal viewer, extracting it
// first inside an archive; returns the key that ended viewing.
KeyCode ViewEntry(const Panel& panel, const entry& e) {
  if (!panel.archive) return ViewFile(EntryPath(panel, e));
  TExtractedMember member;
  // A member that cannot be extracted ends like Esc, which stops the stepping loop of
  // ViewFromPanel; an extracted copy is removed once viewing ends.
  if (!ExtractArchiveMember(panel, e, member)) return KC_ESC;
  const KeyCode key = ViewFile(member.file);
  RemoveExtractedMember(member);
  return key;
}

void NoMoreFiles() {
  Win window(18, 5, Colour(kColourMessages), Westring());
  window.Show();
  window.WriteCentred(1, Westring(L"No more files"));
  std::this_thread::sleep_for(std::chrono::milliseconds(kNoMoreFilesMs));
}

// The internal viewer from the panel: Alt+Up and Alt+Down step to the
// previous and next file; the cursor stays on the last file viewed.
void ViewFromPanel(Panel& panel) {
  int index = panel.CurrentIndex();
  for (;;) {
    const entry* e = panel.entries.At(index);
    if (!IsViewable(e)) break;
    const KeyCode key = ViewEntry(panel, *e);
    if (key != kAltUp && key != kAltDown) break;
    const int step = key == kAltUp ? -1 : 1;
    int next = index + step;
    while (next >= 0 && next < panel.entries.Count() && !IsViewable(panel.entries.At(next))) next += step;
    if (next < 0 || next >= panel.entries.Count()) {
      NoMoreFiles();
      // Past either end the box is shown and the same entry is viewed again, since index is
      // unchanged.
      continue;
    }
    index = next;
  }
  // The cursor moves only when stepping reached another file.
  if (index != panel.CurrentIndex()) SetPanelCursor(panel, index);
}

bool ViewCurrent(CPanelPair& panels, bool alternate) {
  Panel& panel = panels.Active();
  if (!panel.shown || panel.content != kPanelShowsFiles) return false;
  const entry* e = panel.Current();
  // An empty panel still takes the key, doing nothing.
  if (!e) return true;
  // A directory's size is counted by the panels' own F3.
  if (IsDirectoryEntry(*e)) return false;
  if (alternate) {
    if (!g_settings.viewer2.IsEmpty()) {
      RunProgramOnEntry(panels, g_settings.viewer2, *e, false);
      return true;
    }
  } else {
    // When RunAssociation reports it ran, the Viewer setting is not used.
    if (RunAssociation(panels, kViewerAssociations, CommandPrompt(panels))) return true;
    if (!g_settings.viewer.IsEmpty()) {
      RunProgramOnEntry(panels, g_settings.viewer, *e, false);
      return true;
    }
  }
  ViewFromPanel(panel);
  return true;
}

void ViewNamedFile(CPanelPair& panels) {
  Westring path;
  if (AskFileToOpen(panels, Westring(L"View the file:"), path)) ViewFile(path);
}

}  // namespace

bool HandleViewCommand(CPanelPair& panels, KeyCode key, const MouseEvent& mouse) {
  (void)mouse;
  switch (key) {
    case KC_F3:
      return ViewCurrent(panels, false);
    case kAltF3:
      return ViewCurrent(panels, true);
    case kShiftF3:
      ViewNamedFile(panels);
      return true;
    default:
      return false;
  }
}

void ViewStartupFile(const Westring& fileName) {
  CConsole& console = *g_console;
  console.SetDefaultAttribute(Colour(kColourFileViewer));
  console.ClearScreen();
  ViewFile(AbsoluteFileName(fileName));
}

// Inside double quotes a backslash still escapes, inside single quotes it is kept: "a\"b" gives
// a"b, 'a\b' gives a\b. A backslash at the very end is kept as it is.
Westring ShellUnquote(const Westring& text) {
  Westring out;
  wchar_t quote = 0;
  const wchar_t* s = text.c_str();
  for (int i = 0; s[i]; ++i) {
    const wchar_t c = s[i];
    if (quote == L'\'') {
      if (c == L'\'') {
        quote = 0;
      } else {
        out.Append(c);
      }
    } else if (c == L'\\' && s[i + 1]) {
      out.Append(s[++i]);
    } else if (c == quote) {
      quote = 0;
    } else if (!quote && (c == L'\'' || c == L'"')) {
      quote = c;
    } else {
      out.Append(c);
    }
  }
  return out;
}

void InstallViewCommands() {
  g_commandViewHook = [](const Westring& arguments) {
    Westring name = ShellUnquote(arguments);
    // Trimming after unquoting drops blanks even at quoted ends: " a" views a; blank arguments
    // view nothing.
    name.Trim();
    if (!name.IsEmpty()) ViewFile(AbsoluteFileName(name));
  };
}

void InstallFoundFileAssociations(CPanelPair& panels) {
  // panels is captured by reference, so it must outlive the hook; edit picks the editor
  // associations instead of the viewer's.
  g_findHooks.runAssociation = [&panels](bool edit, const entry& record, const Westring& path) {
    return RunAssociation(panels, edit ? kEditorAssociations : kViewerAssociations, record, path, CommandPrompt(panels));
  };
}
