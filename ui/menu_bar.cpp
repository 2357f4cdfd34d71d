/*
 * Draws the pull-down menu bar on the top line and runs it until the user picks a choosable item
 * or leaves, returning that item's key code, the terminate key, or 0. Menus() holds the five menus
 * in one static table that SetMenuMark and SetMenuItemEnabled change in place. g_state, also kept
 * between calls, records the selected menu and item and whether the box is dropped, so a later
 * call can reopen where the last one ended. MenuRunner::Run reads events, sends them to HandleKey
 * or HandleMouse, redraws the box while it is dropped, and finally puts back the screen saved by
 * SavedArea.
 */
#include "ui/menu_bar.h"

#include <ctype.h>
#include <string.h>

#include <memory>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "settings/settings.h"

namespace {

// One row of a menu. The entry is chosen by Enter, by its hot letter or by a release on its row,
// and the menu then returns code.
struct MenuItem {
  const char* text;  // null: separator
  char hot;          // the item's letter, matched without case
  KeyCode code;      // 0: inert
  // Drawn in the column just inside the frame, before the text.
  wchar_t mark = L' ';
  bool enabled = true;
};

// titleColumn sits two columns left of the title's place in kBarText, because DrawBar pads the
// highlighted title with two blanks on each side. Files at 10 covers "  Files  " from column 10,
// so the word starts at 12, where it also stands in the bar text.
struct Menu {
  const char* title;
  int titleColumn;  // where the highlighted title starts
  int width;        // inside the frame
  std::vector<MenuItem> items;
};

// Text and code are both null, so IsChoosable rejects it, MoveItem and the mouse skip it, and
// DrawBox draws it as a rule.
MenuItem Separator() { return MenuItem{nullptr, 0, 0}; }

// Both panel menus share these rows and differ only in their codes: pick returns the right panel's
// code when right is set. The six sort rows use consecutive offsets 0 to 5 from each panel's sort
// base.
std::vector<MenuItem> PanelMenu(bool right) {
  using namespace menucmd;
  auto pick = [right](KeyCode left, KeyCode rightCode) { return right ? rightCode : left; };
  return {
      {"Brief       AlSh-F1", 'B', pick(kLeftBrief, kRightBrief)},
      {"Full        AlSh-F2", 'F', pick(kLeftFull, kRightFull)},
      {"Wide        AlSh-F3", 'W', pick(kLeftWide, kRightWide)},
      {"Brief-Wide  AlSh-F4", 'e', pick(kLeftBriefWide, kRightBriefWide)},
      {"Unix detail AlSh-F5", 'a', pick(kLeftUnix, kRightUnix)},
      {right ? "Full Width  CtSh-F2" : "Full Width  CtSh-F1", 'h', pick(0x3005E, 0x3005F)},
      {"Info        Ctrl-L", 'I', pick(kLeftInfo, kRightInfo)},
      {"Tree", 'T', pick(kLeftTree, kRightTree)},
      {right ? "On/Off      Ctrl-F2" : "On/Off      Ctrl-F1", 'O', pick(0x1005E, 0x1005F)},
      Separator(),
      {"Name        Ctrl-F3", 'N', pick(kLeftSortName, kRightSortName)},
      {"Extension   Ctrl-F4", 'x', pick(kLeftSortName + 1, kRightSortName + 1)},
      {"Time        Ctrl-F5", 'm', pick(kLeftSortName + 2, kRightSortName + 2)},
      {"Size        Ctrl-F6", 'S', pick(kLeftSortName + 3, kRightSortName + 3)},
      {"Unsorted    Ctrl-F7", 'U', pick(kLeftSortName + 4, kRightSortName + 4)},
      {"Reverse     Ctrl-F8", 'v', pick(kLeftSortName + 5, kRightSortName + 5)},
      Separator(),
      {"Re-Read     Ctrl-R", 'R', pick(kLeftReRead, kRightReRead)},
      {"Filter", 'l', pick(kLeftFilter, kRightFilter)},
      {right ? "Drive       Alt-F2" : "Drive       Alt-F1", 'D', pick(0x10068, 0x10069)},
  };
}

// Built on the first call and kept for the whole run, so marks and enabled flags set through
// FindItem persist. The index into this vector is g_state.menu, and it matches the order of
// kTitleLetters and the ranges of MenuAtColumn.
std::vector<Menu>& Menus() {
  using namespace menucmd;
  static std::vector<Menu> menus = {
      {"Left", 2, 21, PanelMenu(false)},
      {"Files",
       10,
       27,
       {
           {"Manual       Shift-F1", 'l', 0x30054},
           {"User Menu          F2", 'U', 0x1003C},
           {"View               F3", 'V', 0x1003D},
           {"Edit               F4", 'E', 0x1003E},
           {"Copy               F5", 'C', 0x1003F},
           {"Rename or Move     F6", 'R', 0x10040},
           {"Make Directory     F7", 'M', 0x10041},
           {"Delete             F8", 'D', 0x10042},
           Separator(),
           {"File Attributes    Ctrl-A", 'A', 0x01},
           {"File Case          Ctrl-C", 'F', 0x03},
           {"File Date/Time", 'T', kFileDateTime},
           {"File Information   Ctrl-I", 'o', 0x10102},
           Separator(),
           {"Select Group       Grey +", 'G', kSelectGroup},
           {"Unselect Group     Grey -", 'n', kUnselectGroup},
           {"Invert Sel'n       Grey *", 'I', kInvertSelection},
           {"Restore Sel'n  Alt-Grey +", 's', kRestoreSelection},
           Separator(),
           {"Quit               F10", 'Q', 0x10044},
       }},
      {"Commands",
       19,
       30,
       {
           {"Tree                 Alt-F10", 'T', 0x10071},
           {"File Find            Alt-F7", 'F', 0x1006E},
           {"History              Alt-F8", 'H', 0x1006F},
           {"EGA Lines            Alt-F9", 'E', 0x10070},
           {"Directory History    Alt-\\", 'i', 0x1002B},
           {"Stored Paths         Alt-F5", 'P', 0x1006C},
           Separator(),
           {"Swap Panels          Ctrl-U", 'S', 0x15},
           {"Panels On/Off        Ctrl-O", 'n', 0x0F},
           {"Compare Directories  Ctrl-K", 'C', 0x0B},
           {"Synchronize          CtSh-F9", 'y', 0x30066},
           {"Calculate Dir Size   Ctrl-Q", 'D', 0x11},
           {"Open GUI File Window Ctrl-W", 'O', 0x17},
           Separator(),
           {"Edit Associations", 'A', kEditAssociations},
           {"Edit User Menu", 'M', kEditUserMenu},
       }},
      {"Options",
       31,
       25,
       {
           {"Configuration", 'C', kConfiguration},
           {"Colours", 'o', kColours},
           {"Confirmations", 'n', kConfirmations},
           Separator(),
           {"Hidden Files    Ctrl-H", 'H', kHiddenFiles},
           {"Path Prompt", 'P', kPathPrompt},
           {"Full Screen", 'F', kFullScreen},
           {"Clock", 'l', kClock},
           {"Tag Directories", 'T', kTagDirectories},
           {"Thousand Separator", 'u', kThousandSeparator},
           {"Retain Dir Count", 'R', kRetainDirCount},
           Separator(),
           {"Save Setup      Shft-F9", 'S', kSaveSetup},
       }},
      {"Right", 42, 21, PanelMenu(true)},
  };
  return menus;
}

// DrawBar pads this to the screen width.
const char kBarText[] = "    Left    Files    Commands    Options    Right  ";
// Index i is the letter that opens menu i when nothing is dropped, in the order Left, Files,
// Commands, Options, Right.
const char kTitleLetters[] = "lfcor";
constexpr int kMenuCount = 5;

// Kept for the whole run, so that Shift+F10 reopens the menu where it was.
struct MenuState {
  int menu = 0;
  int item = 0;
  // True while the item box is shown. It selects between menu keys and item keys in HandleKey.
  bool dropped = false;
} g_state;

// Null means F1 in the menu does nothing.
void (*g_helpHook)(int) = nullptr;

// Returns the column offset of the hot letter inside text. An exact-case match comes first, then
// the first case-insensitive one, otherwise -1. For "Manual       Shift-F1" with 'l' the exact
// search finds index 5. Must not be called for separators, whose text is null.
int HotIndex(const MenuItem& item) {
  const char* exact = strchr(item.text, item.hot);
  if (exact) return int(exact - item.text);
  for (int i = 0; item.text[i]; ++i)
    if (tolower(static_cast<unsigned char>(item.text[i])) == tolower(static_cast<unsigned char>(item.hot))) return i;
  return -1;
}

// A row can be chosen only if it has text, a nonzero code and is enabled.
bool IsChoosable(const MenuItem& item) { return item.text && item.code != 0 && item.enabled; }

// The screen under the bar and the dropped box, put back when they close.
class SavedArea {
 public:
  // The earlier area is put back first, so each SavedArea holds at most one saved block. The size
  // is clipped to the console's edge. When nothing is left, cells_ stays empty and Restore does
  // nothing.
  void Save(int column, int line, int width, int height) {
    Restore();
    CConsole& console = *g_console;
    width_ = std::min(width, console.Columns() - column);
    height_ = std::min(height, console.Lines() - line);
    if (width_ <= 0 || height_ <= 0) return;
    column_ = column;
    line_ = line;
    cells_.reset(console.GetCells(column, line, width_, height_));
  }
  // Clearing cells_ makes a second call harmless, so Run and the destructor may both restore.
  void Restore() {
    if (cells_) g_console->PutCells(column_, line_, width_, height_, cells_.get());
    cells_.reset();
  }

 private:
  std::unique_ptr<Cell[]> cells_;
  int column_ = 0, line_ = 0, width_ = 0, height_ = 0;
};

class MenuRunner {
 public:
  // openedByPress: the press on the bar that opened the menu came before
  // the runner; its release on the bar must not close the menu again.
  explicit MenuRunner(bool openedByPress) : pressedOnBar_(openedByPress) {}
  // Covers leaving without Run reaching its end. After Run both areas are already empty.
  ~MenuRunner() {
    box_.Restore();
    bar_.Restore();
  }
  KeyCode Run();

 private:
  Menu& Current() { return Menus()[size_t(g_state.menu)]; }
  void DrawBar();
  void DrawBox();
  void CloseBox() { box_.Restore(); }
  void SelectMenu(int menu);
  void MoveItem(int direction);
  bool InsideBox(int column, int line);
  int BoxLeft() { return Current().titleColumn; }
  int BoxRight() { return BoxLeft() + 1 + Current().width; }  // the right frame column
  KeyCode HandleKey(KeyCode key, const MouseEvent& mouse, bool& done);
  KeyCode HandleMouse(const MouseEvent& mouse, bool& done);

  SavedArea bar_, box_;
  bool boxShown_ = false;
  bool pressedOnBar_;
};

// Paints the whole bar in the bar colour, then repaints the current title in the highlight colour
// over it.
void MenuRunner::DrawBar() {
  CConsole& console = *g_console;
  Westring bar(kBarText);
  bar.JustifyLeft(console.Columns(), L' ');
  console.WriteText(0, 0, bar, Colour(kColourMenuBar));
  Westring title = Westring(L"  ") + Westring(Current().title) + L"  ";
  console.WriteText(Current().titleColumn, 0, title, Colour(kColourMenuHighlight));
}

void MenuRunner::DrawBox() {
  CConsole& console = *g_console;
  Menu& menu = Current();
  const int left = BoxLeft(), right = BoxRight(), bottom = int(menu.items.size()) + 2;
  // The area under the box is saved only when the box first appears. Later calls only repaint, so
  // the saved cells are never overwritten by the box itself.
  if (!boxShown_) {
    box_.Save(left, 1, right - left + 1, bottom);
    boxShown_ = true;
  }
  const uint8_t frame = Colour(kColourMenu), fill = Colour(kColourMenuBar);
  console.BeginUpdate();
  console.WriteText(left, 1, Westring(L"\x250C") + Westring(L'\x2500', menu.width) + L"\x2510", frame);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const int line = 2 + int(i);
    const MenuItem& item = menu.items[i];
    console.WriteText(left, line, L"\x2502", frame);
    console.WriteText(right, line, L"\x2502", frame);
    // Separator row: blank across the width, then a rule from left+2 over width-2 cells, which
    // leaves one blank next to each side of the frame.
    if (!item.text) {
      console.FillCells(left + 1, line, menu.width, Cell{L' ', fill});
      console.FillCells(left + 2, line, menu.width - 2, Cell{L'\x2500', fill});
      continue;
    }
    const bool selected = int(i) == g_state.item;
    uint8_t attr = selected ? Colour(kColourMenuHighlight) : Colour(kColourMenu);
    // An inert or disabled row keeps the background of its highlight state but takes the disabled
    // colour's foreground.
    if (!IsChoosable(item)) attr = uint8_t((attr & 0xF0) | (Colour(kColourDisabledMenu) & 0x0F));
    Westring row(item.mark, 1);
    row.Append(Westring(item.text));
    row.JustifyLeft(menu.width, L' ');
    console.WriteText(left + 1, line, row, attr);
    // The mark occupies left+1, so the text and its hot letter start at left+2. Only choosable
    // rows get the quick-key colour.
    const int hot = HotIndex(item);
    if (hot >= 0 && IsChoosable(item))
      console.SetAttributes(left + 2 + hot, line, 1, uint8_t((attr & 0xF0) | (Colour(kColourMenuQuickKey) & 0x0F)));
  }
  console.WriteText(left, bottom, Westring(L"\x2514") + Westring(L'\x2500', menu.width) + L"\x2518", frame);
  console.EndUpdate();
}

// The index wraps, so -1 becomes 4 and 5 becomes 0. An open box belongs to the old menu's
// geometry, so it is put back before the switch. DrawBox then saves the new area. Selecting the
// same menu keeps the current item.
void MenuRunner::SelectMenu(int menu) {
  menu = (menu + kMenuCount) % kMenuCount;
  if (menu == g_state.menu) return;
  if (boxShown_) {
    CloseBox();
    boxShown_ = false;
  }
  g_state.menu = menu;
  g_state.item = 0;
  DrawBar();
}

// Steps in direction with wrap-around until a row with text is found. At most count steps are
// taken, so a menu made only of separators cannot loop forever. In Files, Down from Delete (7)
// passes the separator at 8 and lands on File Attributes (9).
void MenuRunner::MoveItem(int direction) {
  const int count = int(Current().items.size());
  int item = g_state.item;
  for (int step = 0; step < count; ++step) {
    item = (item + direction + count) % count;
    if (Current().items[size_t(item)].text) break;
  }
  g_state.item = item;
}

// Only the item rows strictly between the two frame columns count. The frame lines above and below
// do not.
bool MenuRunner::InsideBox(int column, int line) {
  return boxShown_ && column > BoxLeft() && column < BoxRight() && line >= 2 &&
         line < 2 + int(Current().items.size());
}

// Returns a code only when done is set by choosing an item or by KC_TERMINATE. Every other branch
// returns 0 and leaves the loop running.
KeyCode MenuRunner::HandleKey(KeyCode key, const MouseEvent& mouse, bool& done) {
  Menu& menu = Current();
  const int count = int(menu.items.size());
  switch (key) {
    case KC_UP:
      if (g_state.dropped) MoveItem(-1);
      return 0;
    case KC_DOWN:
      if (!g_state.dropped) {
        g_state.dropped = true;
        g_state.item = 0;
      } else {
        MoveItem(+1);
      }
      return 0;
    case KC_HOME:
      if (g_state.dropped) g_state.item = 0;
      return 0;
    case KC_END:
      if (g_state.dropped) g_state.item = count - 1;
      return 0;
    case KC_LEFT:
    case KC_RIGHT:
      // The dropped state stays, so the neighbour drops at once.
      SelectMenu(g_state.menu + (key == KC_LEFT ? -1 : 1));
      return 0;
    case KC_ENTER:
      if (!g_state.dropped) {
        g_state.dropped = true;
        return 0;
      }
      if (IsChoosable(menu.items[size_t(g_state.item)])) {
        done = true;
        return menu.items[size_t(g_state.item)].code;
      }
      return 0;
    case KC_ESC:
    case KC_TERMINATE:
      if (g_state.dropped && key == KC_ESC) {
        g_state.dropped = false;
        CloseBox();
        boxShown_ = false;
        return 0;
      }
      done = true;
      return key == KC_TERMINATE ? KC_TERMINATE : 0;
    case KC_F1:
      // Help topics are 100 plus the menu index, except Right, which uses Left's topic 100.
      if (g_helpHook) g_helpHook(100 + (g_state.menu == 4 ? 0 : g_state.menu));
      return 0;
    default:
      break;
  }
  // Keys from 0x10000 up carry their character in the event. Only characters from 1 to 0xFF are
  // matched against hot letters.
  const wchar_t ch = key < 0x10000 ? wchar_t(key) : mouse.character;
  if (ch <= 0 || ch > 0xFF) return 0;
  const int lower = tolower(int(ch));
  // With the box open, the first item whose hot letter matches takes the cursor and is chosen at
  // once if it is choosable. Otherwise the cursor only moves there.
  if (g_state.dropped) {
    for (int i = 0; i < count; ++i) {
      const MenuItem& item = menu.items[size_t(i)];
      if (!item.text || tolower(static_cast<unsigned char>(item.hot)) != lower) continue;
      g_state.item = i;
      if (IsChoosable(item)) {
        done = true;
        return item.code;
      }
      return 0;
    }
    return 0;
  }
  // lower is nonzero here, so strchr cannot match the string's terminator.
  const char* title = strchr(kTitleLetters, lower);
  if (title && lower) {
    SelectMenu(int(title - kTitleLetters));
    g_state.dropped = true;
  }
  return 0;
}

// Press and drag only move the selection. A choice is made only on release.
KeyCode MenuRunner::HandleMouse(const MouseEvent& mouse, bool& done) {
  const bool press = mouse.kind == MouseEvent::kLeftPress, drag = mouse.kind == MouseEvent::kLeftDrag;
  if (press || drag) {
    if (mouse.line == 0) {
      pressedOnBar_ = true;
      SelectMenu(MenuAtColumn(mouse.column));
      g_state.dropped = true;
      return 0;
    }
    if (drag && !g_state.dropped) g_state.dropped = true;
    // Pressing or dragging onto a separator leaves the cursor where it was.
    if (InsideBox(mouse.column, mouse.line)) {
      const int item = mouse.line - 2;
      if (Current().items[size_t(item)].text) g_state.item = item;
    }
    return 0;
  }
  if (mouse.kind == MouseEvent::kLeftRelease) {
    if (InsideBox(mouse.column, mouse.line)) {
      const MenuItem& item = Current().items[size_t(g_state.item)];
      // The release must land on the row the cursor is on. Dragging off a separator keeps the old
      // cursor, so releasing over the separator chooses nothing.
      if (IsChoosable(item) && mouse.line - 2 == g_state.item) {
        done = true;
        return item.code;
      }
      return 0;
    }
    // Releasing where the press opened the menu keeps it open for the keys.
    if (mouse.line == 0 && pressedOnBar_) return 0;
    done = true;
    return 0;
  }
  return 0;
}

// The console cursor is hidden while the menu runs and its size is restored at the end. The result
// is the value returned by the last handler, the one that set done.
KeyCode MenuRunner::Run() {
  CConsole& console = *g_console;
  const int savedCursor = console.GetCursorSize();
  console.SetCursorSize(0);
  bar_.Save(0, 0, console.Columns(), 1);
  DrawBar();
  KeyCode result = 0;
  bool done = false;
  while (!done) {
    // The box is repainted on every pass, so changes of item or menu made by the handlers show
    // before the next event.
    if (g_state.dropped) DrawBox();
    MouseEvent mouse;
    const KeyCode key = GetKey(&mouse, -1);
    // Shift changes and empty events are skipped without touching result.
    if (key == KC_SHIFTCHANGE || key == KC_NONE) continue;
    result = key == KC_MOUSE ? HandleMouse(mouse, done) : HandleKey(key, mouse, done);
  }
  box_.Restore();
  bar_.Restore();
  console.SetCursorSize(savedCursor);
  return result;
}

// Returns the first item in any menu whose code matches. The left and right panel codes differ, so
// each panel row is found on its own.
MenuItem* FindItem(KeyCode command) {
  for (Menu& menu : Menus())
    for (MenuItem& item : menu.items)
      if (item.text && item.code == command) return &item;
  return nullptr;
}

}  // namespace

// The ranges begin at the titleColumn values of menus 1 to 4. Column 25 lies in 19 to 30 and gives
// 2, Commands.
int MenuAtColumn(int column) {
  if (column < 10) return 0;
  if (column < 19) return 1;
  if (column < 31) return 2;
  if (column < 42) return 3;
  return 4;
}

// A click column overrides both the kept and the fresh state: it selects the menu under it, starts
// on the first item with the box dropped, and tells the runner that the press on the bar came
// before it.
KeyCode PullDownMenu(bool startRight, bool keepState, int clickColumn) {
  if (!keepState) g_state = MenuState{startRight ? 4 : 0, 0, false};
  if (clickColumn >= 0) {
    g_state.menu = MenuAtColumn(clickColumn);
    g_state.item = 0;
    g_state.dropped = true;
  }
  MenuRunner runner(clickColumn >= 0);
  return runner.Run();
}

// Unknown commands are ignored. The mark stays until it is set again, because the table is static.
void SetMenuMark(KeyCode command, wchar_t mark) {
  if (MenuItem* item = FindItem(command)) item->mark = mark;
}

void SetMenuItemEnabled(KeyCode command, bool enabled) {
  if (MenuItem* item = FindItem(command)) item->enabled = enabled;
}

void SetMenuHelpHook(void (*hook)(int topic)) { g_helpHook = hook; }
