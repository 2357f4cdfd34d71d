#include "app/view_commands.h"

#include <chrono>
#include <thread>

#include "app/panel_pair.h"
#include "archive/member_extract_command.h"
#include "console/console.h"
#include "core/utf8.h"
#include "editor/edit_file.h"
#include "fileops/panel_command.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/command_execution.h"
#include "shell/command_run.h"
#include "shell/shell_quote.h"
#include "ui/dialog.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"
#include "ui/win.h"
#include "usermenu/associations.h"
#include "viewer/view_file.h"

namespace {

constexpr KeyCode kAltF3 = 0x1006A, kShiftF3 = 0x30056;
constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
constexpr int kMaxTypedName = 512;
constexpr int kNoMoreFilesMs = 500;

// What the command line shows before a command, as the main loop draws it.
Westring Prompt(CPanelPair& panels) {
  if (!g_settings.pathPrompt) return Westring(L">");
  Westring path = panels.PromptDirectory();
  const int room = g_console->Columns() / 2 - 1;
  if (path.Length() > room) path = path.Right(room);
  path.Append(L'>');
  return path;
}

bool IsViewable(const entry* e) { return e && !IsDirectoryEntry(*e); }

// Views one entry of the panel with the internal viewer, extracting it
// first inside an archive; returns the key that ended viewing.
KeyCode ViewEntry(const Panel& panel, const entry& e) {
  if (!panel.archive) return ViewFile(EntryPath(panel, e));
  TExtractedMember member;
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
      continue;
    }
    index = next;
  }
  if (index != panel.CurrentIndex()) SetPanelCursor(panel, index);
}

// A viewer command of the settings (Viewer, Viewer2) on the entry.
void RunViewerCommand(CPanelPair& panels, const Westring& viewer, const entry& e) {
  const Panel& panel = panels.Active();
  if (!panel.archive) {
    // The full path, so that a name beginning with "-" is no option.
    const Westring command = viewer + L" " + ShellQuote(EntryPath(panel, e));
    ExecuteCommand(panels, command, Prompt(panels) + command);
    return;
  }
  TExtractedMember member;
  if (!ExtractArchiveMember(panel, e, member)) return;
  const Westring command = viewer + L" " + ShellQuote(member.file);
  ExecuteCommand(panels, command, Prompt(panels) + command);
  RemoveExtractedMember(member);
}

bool ViewCurrent(CPanelPair& panels, bool alternate) {
  Panel& panel = panels.Active();
  if (!panel.shown || panel.content != kPanelShowsFiles) return false;
  const entry* e = panel.Current();
  if (!e) return true;
  // A directory's size is counted by the panels' own F3.
  if (IsDirectoryEntry(*e)) return false;
  if (alternate) {
    if (!g_settings.viewer2.IsEmpty()) {
      RunViewerCommand(panels, g_settings.viewer2, *e);
      return true;
    }
  } else {
    if (RunAssociation(panels, kViewerAssociations, Prompt(panels))) return true;
    if (!g_settings.viewer.IsEmpty()) {
      RunViewerCommand(panels, g_settings.viewer, *e);
      return true;
    }
  }
  ViewFromPanel(panel);
  return true;
}

void ViewNamedFile(CPanelPair& panels) {
  Panel& panel = panels.Active();
  const entry* e = panel.Current();
  Westring text = e && !IsParentEntry(*e) ? Westring(e->name) : Westring();
  Dialog dialog(74, 6, Colour(kColourMessages), Westring(), kQuarterUp);
  dialog.Add<StaticText>(1, 0, Westring(L"View the file:"));
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 70, kMaxTypedName);
  dialog.Add<PushButton>(27, 3, kNewGroup, Westring(L"_OK"), 13);
  dialog.Add<PushButton>(35, 3, kSameGroup, Westring(L"Cancel"), 27);
  dialog.SetFocus(field->Index());
  if (dialog.Run() != 13) return;
  dialog.CommitAll();
  dialog.Hide();
  text.Trim();
  if (text.IsEmpty()) return;
  const Westring expanded = PathFromBytes(ExpandPath(ToUtf8(text), ProcessEnvironment()));
  Westring path;
  if (!PathFromPanel(expanded, panel.directory, path)) path = expanded;
  ViewFile(path);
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
  // Alt+F4 and Shift+F4 in the viewer: the editor on the same file, its
  // cursor at the viewer's top line.
  g_viewerEditHook = [](const Westring& fileName, int64_t offset) { EditFile(fileName, offset); };
  g_commandViewHook = [](const Westring& arguments) {
    Westring name = ShellUnquote(arguments);
    name.Trim();
    if (!name.IsEmpty()) ViewFile(AbsoluteFileName(name));
  };
}
