#include "app/application.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/cd_script.h"
#include "settings/app_paths.h"
#include "archive/archive_level.h"
#include "archive/archive_support.h"
#include "archive/archiver_commands.h"
#include "archive/member_extract_command.h"
#include "app/clock.h"
#include "shell/command_execution.h"
#include "app/configuration_dialog.h"
#include "app/file_commands.h"
#include "app/panel_key_commands.h"
#include "ui/help.h"
#include "settings/settings.h"
#include "app/settings_file.h"
#include "app/edit_commands.h"
#include "app/entry_programs.h"
#include "app/view_commands.h"
#include "console/console.h"
#include "panels/cursor_motion.h"
#include "panels/date_format.h"
#include "panels/panel_layout.h"
#include "panels/panel_view.h"
#include "core/utf8.h"
#include "fileops/copy_dialog.h"
#include "panels/tree_panel.h"
#include "panels/tree_set.h"
#include "panels/tree_sizes.h"
#include "panels/tree_view.h"
#include "shell/symlink.h"
#include "find/file_find.h"
#include "sync/sync_commands.h"
#include "shell/history.h"
#include "shell/history_dialogs.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "usermenu/associations.h"
#include "usermenu/menu_editing.h"
#include "usermenu/user_menu.h"

namespace {

constexpr int kCommandLineCursorSize = 15;
constexpr int kTitleLength = 50;
constexpr int kUsualScreenLines = 25, kTallScreenLines = 50;

Westring CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof(buffer))) return PathFromBytes(buffer);
  return Westring(L"/");
}

// A start directory made absolute against the working directory.
Westring AbsoluteDirectory(const Westring& directory) {
  if (directory.IsEmpty()) return CurrentDirectory();
  if (directory.c_str()[0] == L'/') return directory;
  Westring absolute = CurrentDirectory();
  absolute.AddTrailingSlash();
  absolute.Append(directory);
  return absolute;
}

bool IsPrintableKey(KeyCode key) { return key >= 32 && key < 0x10000 && key != 0x7F; }

void ReportSettingsProblem(const Westring& message, const Westring& detail) {
  MessageBox(Westring(L"Error"), message, detail, kAnswersOk, kMessageError);
}

bool AskAboutSettings(const Westring& message, const Westring& detail) {
  return MessageBox(Westring(L"Save Setup"), message, detail, kAnswersYesNo) == kAnswerYes;
}

void ShowMenuHelp(int topic) { ShowHelpTopic(topic); }

// The Background setting with the command in place of its "!" (or after it,
// with a blank, when it has none).
Westring SeparateTerminalCommand(const Westring& command) {
  Westring prefix = g_settings.background;
  if (prefix.FindFirst(L'!') >= 0) {
    prefix.ReplaceFirst(Westring(L"!"), command);
    return prefix;
  }
  return prefix + L" " + command;
}

// Sizes and fonts the settings may ask for that no screen can show fall back.
constexpr int kMaxColumns = 1000;
constexpr int kMinFontSize = 4, kMaxFontSize = 200;

// The mark an Options item shows while its option is on.
constexpr wchar_t kOptionMark = 0x221A;

constexpr KeyCode kCtrlE = 0x05, kCtrlX = 0x18;
constexpr KeyCode kAltEnter = 0x1001C;
constexpr KeyCode kAltF8 = 0x1006F, kAltBackslash = 0x1002B, kAltShiftF8 = 0x3006F;
// Ctrl+Shift+J and Ctrl+Shift+Enter: the console gives them codes of their
// own, and they mean Ctrl+Enter with Shift.
constexpr KeyCode kCtrlShiftJ = 0x2000A, kCtrlShiftEnter = 0x3001C;

constexpr KeyCode kCtrlQ = 0x11, kCtrlShiftF5 = 0x30062;

// Every command ends a quick search. Only the keys that build it (Alt with
// a character that is no command of its own, Alt+BackSpace, Right that
// completes it), the modifier keys and pointer moves leave it.
bool KeepsQuickSearch(KeyCode key, const MouseEvent& mouse) {
  constexpr KeyCode kAltGreyPlus = 0x1004E;
  switch (key) {
    case KC_NONE:
    case KC_SHIFTCHANGE:
    case KC_ALT_BACKSPACE:
    case KC_RIGHT:
      return true;
    case KC_MOUSE:
      return mouse.kind != MouseEvent::kLeftPress && mouse.kind != MouseEvent::kRightPress &&
             mouse.kind != MouseEvent::kLeftDoubleClick && mouse.kind != MouseEvent::kWheel;
    case kAltBackslash:
    case kAltEnter:
    case kAltGreyPlus:
      return false;
    default:
      return (mouse.shift & kShiftAlt) && mouse.character > 0 && mouse.character < 0x10000 && key >= kExtended &&
             key < KC_SHIFTCHANGE;
  }
}

// The file commands that work on the entries of a directory list.
bool IsEntryCommand(KeyCode key) {
  switch (key) {
    case KC_F5:
    case KC_F6:
    case KC_F8:
    case 0x30058:  // Shift+F5
    case 0x30059:  // Shift+F6
    case 0x3005A:  // Shift+F7
    case 0x3005B:  // Shift+F8
    case 0x01:     // Ctrl+A
    case 0x03:     // Ctrl+C
    case menucmd::kFileDateTime:
      return true;
    default:
      return false;
  }
}

// F3 on a directory and Ctrl+Q count directory sizes, Ctrl+Shift+F5 makes
// links. A panel in a tree style lists the directories of a whole tree, not
// the entries of one directory: F7 makes a directory in the one under its
// cursor, and the commands on entries are not given there.
bool HandleSizeOrLinkKey(CPanelPair& panels, KeyCode key) {
  Panel& active = panels.Active();
  if (!active.shown || active.content != kPanelShowsFiles) return false;
  const entry* current = active.Current();
  const bool tree = IsTreeStyle(active.style);
  switch (key) {
    case KC_F3:
      if (!tree && !(current && (current->attributes & kAttrDirectory))) return false;
      CalculateDirectorySizes(active, true);
      return true;
    case kCtrlQ:
      CalculateDirectorySizes(active, false);
      return true;
    case kCtrlShiftF5:
      if (!tree && MakeLinks(active, panels.Passive().directory)) panels.ReReadBoth();
      return true;
    default:
      break;
  }
  if (tree && IsEntryCommand(key)) {
    g_console->Beep();
    return true;
  }
  return false;
}

// Edit Associations: the settings file, written first when it does not
// exist yet so that the association sections are there to edit; afterwards
// the pattern sections, the archivers and the environment are read again.
void EditAssociations(CPanelPair& panels) {
  CSettingsFile* settings = SettingsFile();
  if (!settings) return;
  struct stat st;
  if (stat(ToUtf8(settings->Path()).c_str(), &st) != 0) settings->Save();
  EditFile(panels, settings->Path());
  settings->Reload();
}

}  // namespace

CApplication::CApplication(const StartupOptions& options, const Estring& programPath)
    : options_(options), programPath_(programPath) {}

CApplication::~CApplication() {
  // The hooks point into this application's panels.
  CSettingsFile::BeforeSave() = nullptr;
  g_copyDialogChoosers.chooseFromTree = nullptr;
  g_findHooks.runAssociation = nullptr;
  SetArchiverRunner(nullptr);
}

void CApplication::ApplyConsoleSettings() {
  CConsole& console = *g_console;
  int columns = console.Columns(), lines = console.Lines();
  if (g_settings.lines > 0) lines = g_settings.lines;
  if (g_settings.columns > 0) columns = g_settings.columns <= kMaxColumns ? g_settings.columns : 80;
  int fontSize = g_settings.fontSize;
  if (fontSize < kMinFontSize || fontSize > kMaxFontSize) fontSize = 12;
  const Estring& family = g_settings.fontFamily.IsEmpty() ? console.FontFamily() : g_settings.fontFamily;
  if (columns != console.Columns() || lines != console.Lines() || fontSize != console.FontSize() ||
      family.CompareNoCase(console.FontFamily().c_str()) != 0)
    console.SetSize(columns, lines, family, fontSize);
  if (console.Columns() < 80 || console.Lines() < 25) console.SetSize(80, console.Lines());
}

bool CApplication::StartUp() {
  CConsole& console = *g_console;
  console.GetSize(startColumns_, startLines_);
  SetDateFormatFromLocale();
  const Westring shared = SharedDataDirectory(programPath_);
  if (!shared.IsEmpty()) SetHelpFile(shared + L"/vk.hlp");
  if (!shared.IsEmpty()) SetSharedMenuFile(shared + L"/vk.mnu");
  // An archiver's output stays on the screen under the panels.
  SetArchiverRunner([this](const Westring& command, const Westring& directory) {
    CConsole& screen = *g_console;
    panels_.ShowUserScreen();
    screen.SetCursorPosition(0, screen.Lines() - 1);
    screen.Output("\n");
    const int status = RunArchiverOnTerminal(command, directory);
    if (screen.CursorColumn() != 0) screen.Output("\n");
    panels_.SaveUserScreen();
    redrawLevel_ = 2;
    return status;
  });
  SetMenuHelpHook(ShowMenuHelp);
  InstallViewCommands();
  InstallEditCommands();
  InstallFoundFileAssociations(panels_);
  InstallFieldHistories();
  InstallTreeCacheHooks();
  InstallArchiveSupport();
  // The copy and link dialogs' F10-Tree: the tree over the destination panel.
  g_copyDialogChoosers.chooseFromTree = [this](Westring& directory) {
    return RunTreeView(1 - panels_.ActiveSide(), panels_.Passive().directory, directory);
  };
  if (!g_copyDialogChoosers.chooseFromHistory) {
    g_copyDialogChoosers.chooseFromHistory = [](Westring& directory) {
      directory = RunDirectoryHistoryDialog();
      return !directory.IsEmpty();
    };
  }
  settingsFile_ = std::make_unique<CSettingsFile>(options_.settingsFile, g_settings, ReportSettingsProblem,
                                                  AskAboutSettings);
  SetSettingsFile(settingsFile_.get());
  settingsFile_->Load();
  console.SetDefaultAttribute(Colour(kColourCommandLine));
  ApplyConsoleSettings();

  // The viewer and editor are separate modes: with -v or -e the panels are
  // never shown and the program ends when they return.
  if (!options_.viewFile.IsEmpty()) ViewStartupFile(options_.viewFile);
  if (!options_.editFile.IsEmpty()) EditStartupFile(options_.editFile);
  if (!options_.viewFile.IsEmpty() || !options_.editFile.IsEmpty()) return false;

  History().Load(UserDataFile("hst"), g_settings.maxHist, g_settings.maxFieldHist);
  recall_.Reset();
  panels_.ApplySettings();
  CSettingsFile::BeforeSave() = [this](Settings&) { panels_.StoreSettings(); };
  const int activeSide = g_settings.startupSide == 'R' || g_settings.startupSide == 'r' ? 1 : 0;
  Westring given[2] = {options_.leftDirectory, options_.rightDirectory};
  if (given[activeSide].IsEmpty()) given[activeSide] = options_.startDirectory;
  const Westring* saved[2] = {&g_settings.left, &g_settings.right};
  for (int side = 0; side < 2; ++side) {
    const Westring start = AbsoluteDirectory(!given[side].IsEmpty() ? given[side] : *saved[side]);
    // A start directory that cannot be entered leaves the working directory.
    if (!panels_.ChangeTo(side, start)) panels_.ChangeTo(side, CurrentDirectory());
  }
  console.Output("\n\n");
  panels_.SaveUserScreen();
  panels_.SetActiveSide(activeSide);
  redrawLevel_ = 2;
  return true;
}

Westring CApplication::Prompt() { return CommandPrompt(panels_); }

void CApplication::DrawKeyBar() {
  keyBar_.Draw(*g_console, CFunctionKeyBar::LabelSetOf(g_reportedShiftState), Colour(kColourCommandLine),
               Colour(kColourMenuBar));
}

void CApplication::Draw() {
  CConsole& console = *g_console;
  // The prompt and the title tell where a typed command runs: they follow
  // the active panel and its directory whatever changed them (a key, the
  // mouse, a menu, a dialog).
  const bool moved = !panels_.PromptDirectory().EqualsExact(shownDirectory_);
  if (moved) {
    shownDirectory_ = panels_.PromptDirectory();
    redrawLevel_ = std::max(redrawLevel_, 1);
  }
  console.BeginUpdate();
  panels_.Draw(redrawLevel_ >= 2);
  if (redrawLevel_ >= 2) {
    DrawKeyBar();
    UpdateClock(true);
  }
  if (redrawLevel_ >= 2 || moved) console.SetTitle(ShortenPathStart(shownDirectory_, kTitleLength));
  int cursorColumn = 0;
  const int row = console.Lines() - 2;
  if (redrawLevel_ >= 1) cursorColumn = commandLine_.Draw(console, row, Prompt(), Colour(kColourCommandLine));
  console.EndUpdate();
  if (redrawLevel_ >= 1) console.SetCursorPosition(cursorColumn, row);
  redrawLevel_ = 0;
}

bool CApplication::RunOnePass(int timeoutMs) {
  if (exit_) return false;
  Draw();
  CConsole& console = *g_console;
  console.SetCursorSize(kCommandLineCursorSize);
  MouseEvent mouse;
  const KeyCode key = GetKey(&mouse, timeoutMs);
  console.SetCursorSize(0);
  if (key != KC_NONE) Dispatch(key, mouse);
  return !exit_;
}

int CApplication::Run() {
  if (!StartUp()) {
    ShutDown();
    return 0;
  }
  while (RunOnePass()) {
  }
  ShutDown();
  return 0;
}

bool CApplication::ConfirmQuit() {
  if (g_settings.confirmations & kConfirmQuit) return true;
  const KeyCode answer = AskQuestion(Westring(L"Quit"), Westring(L"Are you sure you want to exit VK/L ?"));
  redrawLevel_ = 2;
  return answer == 'y' || answer == 'Y' || answer == KC_ENTER || answer == KC_TERMINATE;
}

void CApplication::InsertPanelDirectory(int side) {
  Westring directory = panels_.At(side).directory;
  directory.AddTrailingSlash();
  commandLine_.Paste(directory);
  redrawLevel_ = std::max(redrawLevel_, 1);
}

void CApplication::UpdateMenuMarks() {
  using namespace menucmd;
  const struct {
    KeyCode command;
    bool on;
  } toggles[] = {
      {kHiddenFiles, g_settings.hidden},         {kPathPrompt, g_settings.pathPrompt},
      {kFullScreen, g_settings.fullScreen},      {kClock, g_settings.clock},
      {kTagDirectories, g_settings.tagDirs},     {kThousandSeparator, g_settings.thousandSep},
      {kRetainDirCount, g_settings.retainCount},
  };
  for (const auto& t : toggles) SetMenuMark(t.command, t.on ? kOptionMark : L' ');
  // The Left and Right menus mark their panel's view, style and sort order.
  for (int side = 0; side < 2; ++side) {
    const Panel& panel = panels_.At(side);
    const bool right = side == 1;
    const bool info = panel.content == kPanelShowsInfo;
    const struct {
      KeyCode left, right;
      bool on;
    } marks[] = {
        {kLeftInfo, kRightInfo, info},
        {kLeftBrief, kRightBrief, !info && panel.style == kPanelBrief},
        {kLeftFull, kRightFull, !info && panel.style == kPanelFull},
        {kLeftWide, kRightWide, !info && panel.style == kPanelWide},
        {kLeftBriefWide, kRightBriefWide, !info && panel.style == kPanelBriefWide},
        {kLeftUnix, kRightUnix, !info && panel.style == kPanelUnix},
        {kLeftTree, kRightTree, !info && IsTreeStyle(panel.style)},
    };
    for (const auto& m : marks) SetMenuMark(right ? m.right : m.left, m.on ? kOptionMark : L' ');
    // Name, extension, time, size, unsorted; then reverse.
    const KeyCode firstSort = right ? kRightSortName : kLeftSortName;
    const int order = panel.sortMode % 5;
    for (int k = 0; k < 5; ++k) SetMenuMark(firstSort + KeyCode(k), k == order ? kOptionMark : L' ');
    SetMenuMark(firstSort + 5, panel.sortMode >= 5 ? kOptionMark : L' ');
  }
}

void CApplication::OpenMenu(bool keepState, int clickColumn) {
  UpdateMenuMarks();
  const KeyCode command = PullDownMenu(panels_.ActiveSide() == 1, keepState, clickColumn);
  redrawLevel_ = 2;
  if (command != KC_NONE) Dispatch(command, MouseEvent());
}

void CApplication::ToggleOption(bool& option) {
  option = !option;
  redrawLevel_ = 2;
}

void CApplication::SwitchScreenLines() {
  CConsole& console = *g_console;
  const int lines = console.Lines() == kTallScreenLines ? kUsualScreenLines : kTallScreenLines;
  console.SetSize(console.Columns(), lines);
  // A saved setup keeps the new count (Save Setup writes Lines when set).
  if (g_settings.lines != 0) g_settings.lines = lines;
  // The pages have another height now: keep each cursor on its page.
  for (int side = 0; side < 2; ++side) {
    Panel& panel = panels_.At(side);
    const TCursorPlace place =
        PlaceCursor(panel.top, panel.CurrentIndex(), panel.entries.Count(), PanelLayout(panel).PageSize());
    panel.top = place.top;
    panel.cursorRow = place.row;
  }
  panels_.SaveUserScreen();
  redrawLevel_ = 2;
}

void CApplication::SaveSetup() {
  // A screen switched to another line count keeps it.
  if (g_settings.lines != 0 && g_settings.lines != g_console->Lines()) g_settings.lines = g_console->Lines();
  if (settingsFile_) settingsFile_->Save();
  redrawLevel_ = 2;
}

bool CApplication::HandleMenuCommand(KeyCode command) {
  using namespace menucmd;
  switch (command) {
    case kHiddenFiles:
    case 0x08:  // Ctrl+H
      ToggleOption(g_settings.hidden);
      panels_.ReReadBoth();
      return true;
    case kPathPrompt:
      ToggleOption(g_settings.pathPrompt);
      return true;
    case kFullScreen:
      ToggleOption(g_settings.fullScreen);
      return true;
    case kClock:
      ToggleOption(g_settings.clock);
      if (!g_settings.clock) EraseClock();
      return true;
    case kTagDirectories:
      ToggleOption(g_settings.tagDirs);
      return true;
    case kThousandSeparator:
      ToggleOption(g_settings.thousandSep);
      return true;
    case kRetainDirCount:
      ToggleOption(g_settings.retainCount);
      return true;
    case kSaveSetup:
    case 0x3005C:  // Shift+F9
      SaveSetup();
      return true;
    case kConfiguration:
      if (RunConfigurationDialog(g_settings)) ApplyConsoleSettings();
      redrawLevel_ = 2;
      return true;
    case 0x10070:  // Alt+F9: between the usual 25 lines and 50
      SwitchScreenLines();
      return true;
    case KC_F1:
      ShowHelpTopic(0);
      redrawLevel_ = 2;
      return true;
    case KC_F2:
    case 0x30055:  // Shift+F2: the main menu
      RunUserMenu(panels_, command != KC_F2, [this] { return Prompt(); });
      redrawLevel_ = 2;
      return true;
    case kEditAssociations:
      EditAssociations(panels_);
      redrawLevel_ = 2;
      return true;
    case kEditUserMenu:
      EditUserMenu(panels_);
      redrawLevel_ = 2;
      return true;
    default:
      return false;
  }
}

void CApplication::ExecuteCommandLine(const Westring& line, bool separateTerminal) {
  // A copy: the caller may pass the command line's own text, cleared below.
  const Westring text = line;  // NOLINT(performance-unnecessary-copy-initialization): see above
  const Westring prompt = Prompt() + text;
  History().AddCommand(text);
  recall_.Reset();
  commandLine_.Clear();
  Westring command = text;
  command.TrimLeft();
  if (separateTerminal) command = SeparateTerminalCommand(command);
  ExecuteCommand(panels_, command, prompt, kExecuteBlankLineAfter);
  redrawLevel_ = 2;
}

bool CApplication::RunCurrentFile() {
  const Panel& panel = panels_.Active();
  const entry* e = panel.Current();
  if (!e || (e->attributes & kAttrDirectory) || panel.content != kPanelShowsFiles) return false;
  // An association decides first; without one a program runs.
  if (RunAssociation(panels_, kAssociations, Prompt())) {
    redrawLevel_ = 2;
    return true;
  }
  if (!(e->mode & 0111)) return false;
  const Westring command = CommandForFile(Westring(e->name));
  ExecuteCommand(panels_, command, Prompt() + command, kExecuteBlankLineAfter);
  redrawLevel_ = 2;
  return true;
}

void CApplication::RecallCommand(bool previous) {
  Westring text = commandLine_.Text();
  WestringStore& commands = History().Commands();
  if (previous ? recall_.Previous(commands, text) : recall_.Next(commands, text)) commandLine_.SetText(text);
  redrawLevel_ = std::max(redrawLevel_, 1);
}

void CApplication::CompleteCommand(bool backwards) {
  Westring text = commandLine_.Text();
  const int cursor = commandLine_.Cursor();
  if (recall_.Complete(History().Commands(), text, cursor, backwards)) {
    commandLine_.SetText(text, cursor);
  } else {
    g_console->Beep();
  }
  redrawLevel_ = std::max(redrawLevel_, 1);
}

void CApplication::ShowCommandHistory() {
  Westring command;
  bool separateTerminal = false;
  const CommandHistoryResult result = RunCommandHistoryDialog(command, separateTerminal);
  // A command removed from the history may have been the one recalled.
  recall_.Reset();
  redrawLevel_ = 2;
  if (result == kCommandHistoryNothing) return;
  commandLine_.SetText(command);
  if (result == kCommandHistoryRun) ExecuteCommandLine(command, separateTerminal);
}

void CApplication::ShowDirectoryHistory() {
  const Westring path = RunDirectoryHistoryDialog();
  redrawLevel_ = 2;
  if (path.IsEmpty()) return;
  if (!panels_.ChangeTo(panels_.ActiveSide(), path))
    MessageBox(Westring(L"Error"), Westring(L"Invalid Directory"), path, kAnswersOk, kMessageError);
}

bool CApplication::HandleHistoryKey(KeyCode key, const MouseEvent& mouse) {
  switch (key) {
    case KC_ENTER:
    case kAltEnter:
      // With an empty command line these act on the panel entry.
      if (commandLine_.IsEmpty()) return false;
      ExecuteCommandLine(commandLine_.Text(), key == kAltEnter);
      return true;
    case kCtrlE:
    case KC_CTRL_UP:
      RecallCommand(true);
      return true;
    case kCtrlX:
    case KC_CTRL_DOWN:
      RecallCommand(false);
      return true;
    case KC_CTRL_ENTER:  // also Ctrl+J
      CompleteCommand((mouse.shift & kShiftShift) != 0);
      return true;
    case kCtrlShiftJ:
    case kCtrlShiftEnter:
      CompleteCommand(true);
      return true;
    case kAltF8:
      ShowCommandHistory();
      return true;
    case kAltBackslash:
    case kAltShiftF8:
      ShowDirectoryHistory();
      return true;
    default:
      return false;
  }
}

void CApplication::HandleMouse(const MouseEvent& mouse) {
  const bool press = mouse.kind == MouseEvent::kLeftPress || mouse.kind == MouseEvent::kRightPress;
  if (!press) {
    panels_.HandleMouse(mouse);
    return;
  }
  if (mouse.line == 0 && mouse.kind == MouseEvent::kLeftPress) {
    OpenMenu(false, mouse.column);
    return;
  }
  if (mouse.line == g_console->Lines() - 1) {
    const KeyCode key = keyBar_.KeyAt(mouse.column);
    if (key != KC_NONE) Dispatch(key, MouseEvent());
    return;
  }
  panels_.HandleMouse(mouse);
}

void CApplication::Dispatch(KeyCode key, const MouseEvent& mouse) {
  if (!KeepsQuickSearch(key, mouse)) {
    for (int side = 0; side < 2; ++side) {
      Panel& panel = panels_.At(side);
      if (panel.quickSearch.IsEmpty()) continue;
      // The status line shows the entry under the cursor again.
      panel.quickSearch.Clear();
      redrawLevel_ = 2;
    }
  }
  switch (key) {
    case KC_TERMINATE:
      exit_ = true;
      return;
    case KC_F10:
      if (ConfirmQuit()) exit_ = true;
      return;
    case KC_SHIFTCHANGE:
      DrawKeyBar();
      return;
    case KC_F9:
      OpenMenu(false);
      return;
    case 0x3005D:  // Shift+F10: the menu where it was left
      OpenMenu(true);
      return;
    case KC_MOUSE:
      HandleMouse(mouse);
      return;
    case KC_ESC:
      // Ctrl+[ arrives with the same code as Esc; only the shift state tells.
      if (mouse.shift & kShiftCtrl) {
        InsertPanelDirectory(0);
        return;
      }
      if (commandLine_.IsEmpty() && g_settings.escPanelSwitch) {
        panels_.HandleKey(0x0F, mouse, true);  // as Ctrl+O
        redrawLevel_ = 2;
        return;
      }
      commandLine_.Clear();
      redrawLevel_ = std::max(redrawLevel_, 1);
      return;
    case 0x1D:  // Ctrl+]
      InsertPanelDirectory(1);
      return;
    case KC_SHIFT_INSERT: {
      Westring text;
      if (g_console->GetClipboardText(text)) commandLine_.Paste(text);
      redrawLevel_ = std::max(redrawLevel_, 1);
      return;
    }
    default:
      break;
  }
  if (HandleMenuCommand(key)) return;
  if (HandlePanelKeyCommand(panels_, key, programPath_)) {
    redrawLevel_ = 2;
    return;
  }
  if (HandleHistoryKey(key, mouse)) return;
  if (key == KC_ENTER && commandLine_.IsEmpty() && RunCurrentFile()) return;
  if (HandleSizeOrLinkKey(panels_, key)) {
    redrawLevel_ = 2;
    return;
  }
  if (HandleViewCommand(panels_, key, mouse)) { redrawLevel_ = 2; return; }
  if (HandleEditCommand(panels_, key)) {
    redrawLevel_ = 2;
    return;
  }
  if (HandleFileCommand(panels_, key, mouse)) {
    redrawLevel_ = 2;
    return;
  }
  if (HandleSyncCommand(panels_, key, mouse)) { redrawLevel_ = 2; return; }
  if (HandleFindCommand(panels_, key, mouse)) {
    redrawLevel_ = 2;
    return;
  }
  if (panels_.HandleKey(key, mouse, commandLine_.IsEmpty())) {
    redrawLevel_ = std::max(redrawLevel_, 1);
    return;
  }
  if (commandLine_.HandleEditingKey(key, g_settings.briefWordRight)) {
    redrawLevel_ = std::max(redrawLevel_, 1);
    return;
  }
  if (IsPrintableKey(key)) {
    commandLine_.InsertCharacter(wchar_t(key));
    redrawLevel_ = std::max(redrawLevel_, 1);
  }
}

void CApplication::ShutDown() {
  CConsole& console = *g_console;

  if (g_settings.autoSave && settingsFile_) SaveSetup();
  SaveModifiedTrees();
  RemoveKeptTemporaries();
  int columns = 0, lines = 0;
  console.GetSize(columns, lines);
  if (columns != startColumns_ || lines != startLines_) console.SetSize(startColumns_, startLines_);
  console.SetDefaultAttribute(kInitialAttribute);
  console.SetTitle(Westring(L"VK/L"));
  console.SetCursorPosition(0, console.Lines() - 1);
  if (!options_.cdScript.IsEmpty()) {
    // Inside an archive the shell goes to the directory that holds it.
    const Panel& active = panels_.Active();
    const CArchiveLevel* outermost = active.archive;
    while (outermost && outermost->Outer()) outermost = outermost->Outer();
    const Westring directory = outermost ? outermost->Path().DirectoryPart() : active.directory;
    const int error = WriteChangeDirectoryScript(options_.cdScript, directory);
    if (error != 0)
      fprintf(stderr, "vk: cannot write %s: %s\n", ToUtf8(options_.cdScript).c_str(), strerror(error));
  }
}

int RunEngine(const StartupOptions& options, const Estring& programPath) {
  CApplication application(options, programPath);
  return application.Run();
}
