/*
 * Shows the history lists as dialogs: the command history with keys to run, delete and search, the
 * panels' directory history, and a field's own entries dropped under it. RunCommandHistoryDialog
 * loops over dialog.Run. It returns for the keys that choose or close, and runs the dialog again
 * after help, a deletion or a search, so the list keeps its place. The search text lives in
 * SearchText across calls and is shared by F7, Shift+F7 and Alt+F7. InstallFieldHistories hands
 * OpenFieldHistory and a recorder to StringField, and fields reach the history only through those
 * two hooks.
 */
#include "shell/history_dialogs.h"

#include <algorithm>

#include "console/console.h"
#include "panels/directory_history.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

// Field kinds go straight to History().Field and AddFieldEntry as list numbers, so both sides must
// count alike and mean the same by none.
static_assert(StringField::kHistoryKinds == kFieldHistoryCount, "the fields and the histories count alike");
static_assert(StringField::kNoHistory == kNoFieldHistory, "the fields and the histories mean the same by none");

namespace {

constexpr KeyCode kAltEnter = 0x1001C;
constexpr KeyCode kShiftF7 = 0x3005A;
constexpr KeyCode kAltF7 = 0x1006E;
constexpr int kHelpTopicHistory = 11;
constexpr int kMaxSearchText = 512;

// Room the history lists leave round them on the screen.
constexpr int kCommandListMargin = 6;
constexpr int kDirectoryListMargin = 6;
constexpr int kDirectoryListLineMargin = 5;
constexpr int kCommandListMinWidth = 8;
constexpr int kDirectoryListMinWidth = 21;
constexpr int kFieldListMinWidth = 10;
constexpr int kFieldListMaxRows = 10;

// Asked with F7 and kept for the whole run, so that Shift+F7 and Alt+F7 in
// a later visit go on with it.
Westring& SearchText() {
  static Westring text;
  return text;
}

// The list colours: the "Menu" window with the menu's own highlight.
void UseMenuColours(Dialog& dialog) {
  dialog.SetColour(1, Colour(kColourMenuHighlight));
  dialog.SetColour(2, Colour(kColourMenuHighlight));
}

// False when cancelled or left empty.
bool AskSearchText() {
  // Starts from the last search text and stores the new one only when confirmed, so a cancel
  // leaves the earlier text for Shift+F7 and Alt+F7.
  Westring text = SearchText();
  Dialog dialog(60, 4, Colour(kColourMessages), Westring());
  dialog.Add<StaticText>(1, 0, Westring(L"Search:"));
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 55, kMaxSearchText);
  dialog.SetFocus(field->Index());
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  SearchText() = text;
  return !text.IsEmpty();
}

// Selects the first command from index from on, stepping by step, that
// contains the search text ignoring case.
void SearchCommands(ListBoxWestring& list, const WestringStore& commands, int from, int step) {
  // The list is oldest first, so a step of -1 walks towards older commands. The bounds stop the
  // walk at either end without wrapping, and when nothing matches the cursor stays where it was.
  for (int i = from; i >= 0 && i < commands.Count(); i += step) {
    if (commands.At(i)->FindNoCase(SearchText()) >= 0) {
      list.SetCursorItem(i);
      return;
    }
  }
  MessageBox(Westring(L"Search"), Westring(L"String not found"));
}

// The directory history is the panels' own list: shown where it lives.
class DirectoryList : public ListBoxBase {
 public:
  // The item count is fixed here; GetItemText gives an empty text for an index the history no
  // longer holds.
  DirectoryList(Dialog* dialog, int width, int height, int* selected)
      : ListBoxBase(dialog, 0, 0, kNewGroup, width, height, DirectoryHistory().Count(), selected) {}
  Westring GetItemText(int index) const override {
    const Westring* path = DirectoryHistory().At(index);
    return path ? *path : Westring();
  }
};

}  // namespace

CommandHistoryResult RunCommandHistoryDialog(Westring& command, bool& separateTerminal) {
  separateTerminal = false;
  WestringStore& commands = History().Commands();
  if (commands.Count() == 0) return kCommandHistoryNothing;
  const CConsole& console = *g_console;
  int longest = kCommandListMinWidth;
  for (int i = 0; i < commands.Count(); ++i) longest = std::max(longest, commands.At(i)->Length());
  // Rounds the widest command up to an even width: 9 becomes 10, so the dialog is at most 12 wide
  // before the screen limit.
  longest += longest & 1;
  const int width = std::max(3, std::min(longest + 2, console.Columns() - kCommandListMargin));
  const int rows = std::max(1, std::min(commands.Count(), console.Lines() - kCommandListMargin));
  Dialog dialog(width, rows + 2, Colour(kColourMenu), Westring(L"History"));
  UseMenuColours(dialog);
  int selected = commands.Count() - 1;
  // Enter is the dialog's: a single click only selects, for a click must
  // not run a command.
  auto* list =
      dialog.Add<ListBoxWestring>(0, 0, kNewGroup, width - 2, rows, &commands, &selected, kListBoxEnterToDialog);
  // Each of these keys ends Run with its own result, so the loop below can act on it and run the
  // dialog again.
  for (KeyCode key : {kAltEnter, KC_CTRL_ENTER, KC_F1, KC_DELETE, KC_F7, kShiftF7, kAltF7}) dialog.AddExitKey(key);
  for (;;) {
    const int result = dialog.Run();
    const int cursor = list->CursorItem();
    const Westring* chosen = commands.At(cursor);
    switch (result) {
      case KC_ENTER:
      case kAltEnter:
        if (!chosen) return kCommandHistoryNothing;
        command = *chosen;
        separateTerminal = result == int(kAltEnter);
        return kCommandHistoryRun;
      case KC_CTRL_ENTER:
        if (!chosen) return kCommandHistoryNothing;
        command = *chosen;
        return kCommandHistoryToCommandLine;
      case KC_F1:
        ShowHelpTopic(kHelpTopicHistory);
        break;
      case KC_DELETE:
        if (chosen && MessageBox(Westring(L"History"), Westring(L"Remove command from history?"), *chosen,
                                 kAnswersYesNo) == kAnswerYes) {
          // The history frees the item: the text must outlive it.
          const Westring removed = *chosen;
          History().RemoveCommand(removed);
          // Removing the last command leaves nothing to show, so the dialog closes; otherwise the
          // list re-reads the shrunk store.
          if (commands.Count() == 0) return kCommandHistoryNothing;
          list->ItemsChanged();
        }
        break;
      case KC_F7:
        // F7 starts at the cursor itself, so the selected command can match. The repeats start one
        // step away from it: Shift+F7 towards older commands and Alt+F7 towards newer ones.
        if (AskSearchText()) SearchCommands(*list, commands, cursor, -1);
        break;
      case kShiftF7:
      case kAltF7:
        // Nothing to repeat yet: ask as F7 does.
        if (!SearchText().IsEmpty() || AskSearchText())
          SearchCommands(*list, commands, result == int(kShiftF7) ? cursor - 1 : cursor + 1,
                         result == int(kShiftF7) ? -1 : 1);
        break;
      default:
        return kCommandHistoryNothing;
    }
  }
}

Westring RunDirectoryHistoryDialog() {
  const CDirectoryHistory& history = DirectoryHistory();
  const int count = history.Count();
  if (count == 0) return Westring();
  const CConsole& console = *g_console;
  int longest = kDirectoryListMinWidth;
  for (int i = 0; i < count; ++i) longest = std::max(longest, history.At(i)->Length());
  // The list is as wide as the longest path and at least 21 columns, but 6 columns narrower than
  // the screen at most; the frame is added to the dialog's width.
  const int width = std::max(1, std::min(longest, console.Columns() - kDirectoryListMargin));
  const int rows = std::max(1, std::min(count, console.Lines() - kDirectoryListLineMargin));
  Dialog dialog(width + 2, rows + 2, Colour(kColourMenu), Westring(L"Directory History"));
  UseMenuColours(dialog);
  int selected = count - 1;
  auto* list = dialog.Add<DirectoryList>(width, rows, &selected);
  // Only the result 13 takes the path under the cursor; any other result gives an empty text.
  if (dialog.Run() != 13) return Westring();
  const Westring* path = history.At(list->CursorItem());
  return path ? *path : Westring();
}

void OpenFieldHistory(StringField& field) {
  WestringStore* entries = History().Field(field.HistoryKind());
  if (!entries || entries->Count() == 0) return;
  const Dialog* owner = field.GetDialog();
  const CConsole& console = *g_console;
  // The list hangs under the field, its text in the field's columns; where
  // the screen ends below, it goes above the field.
  const int fieldColumn = owner->ClientLeft() + field.Column();
  const int fieldLine = owner->ClientTop() + field.Line();
  const int width = std::min(std::max(field.Width(), kFieldListMinWidth), console.Columns() - 2);
  const int rows = std::max(1, std::min({entries->Count(), kFieldListMaxRows, console.Lines() - 2}));
  // The frame takes one column, so the dialog starts one column left of the field and the list's
  // text lines up with the field's. It is pulled left to fit the screen, and never past column 0.
  const int column = std::max(0, std::min(fieldColumn - 1, console.Columns() - width - 2));
  int line = fieldLine + 1;
  if (line + rows + 2 > console.Lines()) line = std::max(0, fieldLine - rows - 2);
  Dialog dialog(column, line, width + 2, rows + 2, Colour(kColourMenu));
  UseMenuColours(dialog);
  int selected = entries->Count() - 1;
  auto* list = dialog.Add<ListBoxWestring>(0, 0, kNewGroup, width, rows, entries, &selected);
  if (dialog.Run() != 13) return;
  if (const Westring* picked = entries->At(list->CursorItem())) field.SetText(*picked);
}

void InstallFieldHistories() {
  StringField::SetHistoryOpener(OpenFieldHistory);
  // Each committed text goes to AddFieldEntry, which ignores empty texts and kinds out of range,
  // and appends the entry to the history file.
  StringField::SetHistoryRecorder([](int kind, const Westring& text) { History().AddFieldEntry(text, kind); });
}
