/*
 * Keeps the two Panel objects of the main screen, the index of the active one, and a saved copy of
 * the console cells that the panels are drawn over. Every command that changes a panel's contents
 * or arrangement sets switched_. Draw repaints the saved screen and the panels only when that flag
 * or its argument asks, then clears the flag. HandleKey tries the per-side menu commands, then a
 * tree panel's keys, then the shared bindings, then cursor keys and quick search. HandleMouse maps
 * pointer events to the panel under them, and ApplySettings and StoreSettings copy panel state
 * from and to g_settings.
 */
#include "app/panel_pair.h"

#include <algorithm>

#include "settings/settings.h"
#include "archive/archive_level.h"
#include "console/console.h"
#include "ui/scroll_back_viewer.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/panel_layout.h"
#include "panels/panel_view.h"
#include "panels/path_parts.h"
#include "panels/quick_search.h"
#include "panels/reread.h"
#include "panels/selection.h"
#include "panels/selection_dialogs.h"
#include "panels/sort.h"
#include "panels/tree_panel.h"
#include "panels/tree_view.h"
#include "mounts/mount_dialog.h"
#include "shell/stored_paths.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"

namespace {

// Key codes of the panel commands.
constexpr KeyCode kCtrlBackslash = 0x1C, kCtrlShiftBackslash = 0x2001C;
constexpr KeyCode kCtrlF1 = 0x1005E, kCtrlF2 = 0x1005F, kCtrlF3 = 0x10060, kCtrlF8 = 0x10065;
constexpr KeyCode kAltShiftF1 = 0x30068, kAltShiftF5 = 0x3006C;
constexpr KeyCode kCtrlShiftF1 = 0x3005E, kCtrlShiftF2 = 0x3005F;
constexpr KeyCode kCtrlL = 0x0C, kCtrlO = 0x0F, kCtrlR = 0x12, kCtrlT = 0x14, kCtrlU = 0x15, kCtrlY = 0x19;
constexpr KeyCode kAltGreyPlus = 0x1004E;
constexpr KeyCode kAltF2 = 0x10069, kAltF5 = 0x1006C, kAltF10 = 0x10071;
constexpr KeyCode kCtrlKeypad0 = 0x40030, kCtrlShiftKeypad0 = 0x60030;
// HandleMouse moves the cursor by minus this times the wheel value, so a wheel value of 1 moves it
// 3 entries back.
constexpr int kWheelStep = 3;

// The menu's per-side command codes, indexed by side.
struct SideCommands {
  // The five style codes stand for styles 0 to 4 in this order. The sort codes are read as the six
  // consecutive codes starting at sortFirst.
  KeyCode brief, full, wide, briefWide, unixDetail, info, tree, filter, reRead, sortFirst;
};
// Row 0 holds the Left menu's codes and row 1 the Right menu's; HandleSideCommand pairs row n with
// At(n).
const SideCommands kSideCommands[2] = {
    {menucmd::kLeftBrief, menucmd::kLeftFull, menucmd::kLeftWide, menucmd::kLeftBriefWide, menucmd::kLeftUnix,
     menucmd::kLeftInfo, menucmd::kLeftTree, menucmd::kLeftFilter, menucmd::kLeftReRead, menucmd::kLeftSortName},
    {menucmd::kRightBrief, menucmd::kRightFull, menucmd::kRightWide, menucmd::kRightBriefWide, menucmd::kRightUnix,
     menucmd::kRightInfo, menucmd::kRightTree, menucmd::kRightFilter, menucmd::kRightReRead,
     menucmd::kRightSortName},
};

// A null entry counts as not a directory.
bool IsDirectory(const entry* e) { return e && (e->attributes & kAttrDirectory); }

// The settings name only the file-list styles: a tree keeps the one it
// goes back to.
int StoredStyle(const Panel& panel) {
  if (IsTreeStyle(panel.style)) return panel.tree ? panel.tree->previousStyle : int(kPanelFull);
  // File-list styles above kPanelUnix are stored as kPanelUnix.
  return std::min(panel.style, int(kPanelUnix));
}

}  // namespace

// Each panel learns its side index, which Swap later rewrites.
CPanelPair::CPanelPair() {
  for (int side = 0; side < 2; ++side) {
    panels_[side] = std::make_unique<Panel>();
    panels_[side]->side = side;
  }
}

CPanelPair::~CPanelPair() = default;

void CPanelPair::ApplySettings() {
  const Settings& s = g_settings;
  // A small table of each side's settings lets one loop fill both panels; the filter is held by
  // reference and copied into the panel.
  const struct {
    int style, sort, type, width;
    const Westring& filter;
    bool shown;
  } sides[2] = {{s.leftStyle, s.leftSort, s.leftType, s.leftWidth, s.leftFilter, s.leftShowing},
                {s.rightStyle, s.rightSort, s.rightType, s.rightWidth, s.rightFilter, s.rightShowing}};
  for (int side = 0; side < 2; ++side) {
    Panel& p = *panels_[side];
    p.style = sides[side].style;
    p.sortMode = sides[side].sort;
    p.content = sides[side].type;
    p.widthMode = sides[side].width;
    p.filter = sides[side].filter;
    p.shown = sides[side].shown;
  }
}

void CPanelPair::StoreSettings() const {
  Settings& s = g_settings;
  const Panel& l = *panels_[0];
  const Panel& r = *panels_[1];
  // Every field ApplySettings reads is written back here, with the style and sort mapped to values
  // the settings hold.
  s.leftShowing = l.shown;
  s.rightShowing = r.shown;
  s.leftStyle = StoredStyle(l);
  s.rightStyle = StoredStyle(r);
  s.leftType = l.content;
  s.rightType = r.content;
  s.leftFilter = l.filter;
  s.rightFilter = r.filter;
  s.leftWidth = l.widthMode;
  s.rightWidth = r.widthMode;
  // The sort order is live state too; a saved setup should come back sorted
  // as it was left.
  s.leftSort = l.sortMode == kPanelSortReverseUnsorted ? kPanelSortUnsorted : l.sortMode;
  s.rightSort = r.sortMode == kPanelSortReverseUnsorted ? kPanelSortUnsorted : r.sortMode;
}

// The row count the cursor and reread helpers need, taken from the panel's current layout.
int CPanelPair::Rows(const Panel& panel) const { return PanelLayout(panel).rows; }

// Passes the current row count to ReReadPanel and marks the pair for a full redraw at the next
// Draw.
void CPanelPair::ReRead(Panel& panel) {
  ReReadPanel(panel, Rows(panel));
  switched_ = true;
}

void CPanelPair::ReReadBoth() {
  ReRead(Left());
  ReRead(Right());
}

// Returns false without rereading when ChangeDirectory fails; otherwise the panel is reread at its
// new directory.
bool CPanelPair::ChangeTo(int side, const Westring& directory) {
  Panel& panel = At(side);
  // The old directory, kept so the cursor can be placed when the change goes up the path.
  const Westring left = panel.directory;
  if (!ChangeDirectory(panel, directory)) return false;
  ReRead(panel);
  // Up the path ("cd ..", a stored or typed ancestor): the cursor goes on
  // the directory the path came from, as Enter on ".." puts it.
  const CPathParts from(left), to(panel.directory);
  // Example: going from /a/b/c to /a gives a shorter path whose parts all match the start of the
  // old one. The cursor then goes on b, the old path's part right after the new one's last.
  // Archives and trees skip this.
  if (!panel.archive && !IsTreeStyle(panel.style) && to.Count() < from.Count() && from.CommonCount(to) == to.Count())
    PutCursorOnLeftDirectory(panel, from.At(to.Count())->c_str(), Rows(panel));
  return true;
}

// Copies every console cell at the current size; reset hands ownership of the buffer GetCells
// returns to userScreen_.
void CPanelPair::SaveUserScreen() {
  CConsole& console = *g_console;
  userColumns_ = console.Columns();
  userLines_ = console.Lines();
  userScreen_.reset(console.GetCells(0, 0, userColumns_, userLines_));
}

void CPanelPair::ShowUserScreen() {
  CConsole& console = *g_console;
  // A missing copy, or one taken at another screen size, is replaced first so the cells put back
  // match the screen.
  if (!userScreen_ || userColumns_ != console.Columns() || userLines_ != console.Lines()) SaveUserScreen();
  console.PutCells(0, 0, userColumns_, userLines_, userScreen_.get());
  switched_ = true;
}

// Puts back the saved cells under one panel's rectangle, row by row, starting each row at line *
// userColumns_ + layout.left in the buffer. The height is capped two lines short of the screen.
void CPanelPair::RestoreUserScreen(const Panel& panel) {
  CConsole& console = *g_console;
  if (!userScreen_ || userColumns_ != console.Columns() || userLines_ != console.Lines()) SaveUserScreen();
  const TPanelLayout layout = PanelLayout(panel);
  const int height = std::min(layout.Height(), console.Lines() - 2);
  for (int line = 0; line < height; ++line)
    console.PutCells(layout.left, line, layout.width, 1, &userScreen_[size_t(line) * userColumns_ + layout.left]);
}

// Called with false, it does nothing unless some command has set switched_ since the last draw.
void CPanelPair::Draw(bool everything) {
  CConsole& console = *g_console;
  // A hidden active panel hands the focus to the shown one before anything is drawn.
  if (!Active().shown && Passive().shown) Activate(1 - active_);
  if (!everything && !switched_) return;
  // Whatever changed the panels' arrangement may have uncovered the output
  // underneath: the whole area is drawn again.
  everything = true;
  console.BeginUpdate();
  if (everything) {
    // The command output shows wherever no panel covers it.
    if (!userScreen_ || userColumns_ != console.Columns() || userLines_ != console.Lines()) SaveUserScreen();
    // The bottom two lines are left out of the copy.
    console.PutCells(0, 0, userColumns_, userLines_ - 2, userScreen_.get());
  }
  // A full-width panel covers the other one: the active panel is drawn last.
  Panel& passive = Passive();
  Panel& active = Active();
  // When the active panel spans the full width, the passive one is not drawn at all.
  const bool passiveCovered = active.shown && active.widthMode == kPanelFullWidth;
  // An Info panel is drawn with a pointer to the other panel; a file list gets null.
  if (passive.shown && !passiveCovered) DrawPanel(passive, false, passive.content == kPanelShowsInfo ? &active : nullptr);
  if (active.shown) DrawPanel(active, true, active.content == kPanelShowsInfo ? &passive : nullptr);
  console.EndUpdate();
  // Records which side was active when drawn and clears the redraw flag.
  drawnActive_ = active_;
  switched_ = false;
}

const Westring& CPanelPair::PromptDirectory() {
  const Panel& active = Active();
  // Tree styles compare as kPanelTree or above, so a tree also gives the passive panel's
  // directory.
  if (active.content == kPanelShowsInfo || active.style >= kPanelTree) return Passive().directory;
  return active.directory;
}

void CPanelPair::Activate(int side) {
  // Activating the side that is already active changes nothing and forces no redraw.
  if (side == active_) return;
  active_ = side;
  switched_ = true;
}

void CPanelPair::EnterCurrent() {
  Panel& panel = Active();
  // A tree shows its directory in the other panel.
  if (IsTreeStyle(panel.style)) {
    // The directory under the tree's cursor opens in the other panel; a failure shows an error and
    // leaves the tree as it is.
    const Westring path = TreeCurrentPath(panel);
    if (!ChangeTo(1 - active_, path))
      MessageBox(Westring(L"Error"), Westring(L"Invalid Directory"), path, kAnswersOk, kMessageError);
    switched_ = true;
    return;
  }
  entry* e = panel.Current();
  if (e == nullptr) return;
  if (!IsDirectory(e)) {
    // An archive file opens like a directory (nothing is said when the file
    // is none); running and opening files come with the command line. An
    // archive inside an archive is not entered.
    if (panel.archive) return;
    Westring target = panel.directory;
    target.AddTrailingSlash();
    target.Append(e->name);
    ChangeTo(active_, target);
    switched_ = true;
    return;
  }
  // The ".." entry is matched case-sensitively and handed to GoToParent instead of being joined to
  // the path.
  if (Westring(e->name).EqualsExact(L"..")) {
    GoToParent();
    return;
  }
  Westring target = panel.directory;
  target.AddTrailingSlash();
  target.Append(e->name);
  if (!ChangeTo(active_, target)) MessageBox(Westring(L"Error"), Westring(L"Invalid Directory"), target, kAnswersOk, kMessageError);
  switched_ = true;
}

void CPanelPair::GoToParent() {
  Panel& panel = Active();
  ::GoToParent(panel, Rows(panel));
  switched_ = true;
}

// The Panel objects trade places and take their new side numbers. active_ flips so the panel that
// had the focus keeps it on its new side.
void CPanelPair::Swap() {
  std::swap(panels_[0], panels_[1]);
  panels_[0]->side = 0;
  panels_[1]->side = 1;
  active_ = 1 - active_;
  switched_ = true;
}

void CPanelPair::ToggleShown(Panel& panel) {
  panel.shown = !panel.shown;
  // A panel that became due for a reread while hidden is reread as it is shown.
  if (panel.shown && panel.needsReread) ReRead(panel);
  switched_ = true;
}

void CPanelPair::TogglePanels() {
  // Both go when either is shown; both come back otherwise.
  const bool show = !Left().shown && !Right().shown;
  for (int side = 0; side < 2; ++side) {
    Panel& panel = At(side);
    panel.shown = show;
    if (show && panel.needsReread) ReRead(panel);
  }
  switched_ = true;
}

void CPanelPair::SetStyle(Panel& panel, int style) {
  // A tree's entries are its nodes: a list is read, at the tree's path.
  if (IsTreeStyle(panel.style)) {
    ToggleTreeStyle(panel);
    panel.style = style;
    ReRead(panel);
    return;
  }
  panel.style = style;
  // Keep the cursor's entry on the (differently sized) page.
  SetPanelCursor(panel, panel.CurrentIndex());
  switched_ = true;
}

void CPanelPair::SetSort(Panel& panel, int command) {
  const int current = panel.sortMode;
  // Commands 0 to 4 set an order and 5 reverses it. Each order and its reverse are five apart, so
  // a mode at or above kPanelSortReverseName drops by 5 and any other mode rises by 5.
  if (command == 5) {
    // Reverse flips the direction of the current order.
    panel.sortMode = current >= kPanelSortReverseName ? current - 5 : current + 5;
  } else {
    panel.sortMode = command;
  }
  const entry* e = panel.Current();
  // The name under the cursor is kept before sorting so the cursor can follow the same entry
  // afterwards.
  const Westring name = e ? Westring(e->name) : Westring();
  SortPanel(panel);
  // An empty name, meaning there is no current entry, gives index 0.
  const int index = name.IsEmpty() ? 0 : FindEntryExact(panel, name.c_str());
  panel.top = 0;
  panel.cursorRow = 0;
  // Only an index above 0 repositions the page. Index 0, or any other result, leaves the cursor on
  // the first row of the first page.
  if (index > 0) {
    const TPanelLayout layout = PanelLayout(panel);
    // PlaceCursor works out top and row for the found index from a start of 0 and the page size.
    const TCursorPlace place = PlaceCursor(0, index, panel.entries.Count(), layout.PageSize());
    panel.top = place.top;
    panel.cursorRow = place.row;
  }
  switched_ = true;
}

void CPanelPair::ToggleInfo(Panel& panel) {
  panel.content = panel.content == kPanelShowsInfo ? kPanelShowsFiles : kPanelShowsInfo;
  // Leaving the Info view rereads a panel that was marked as needing it.
  if (panel.content == kPanelShowsFiles && panel.needsReread) ReRead(panel);
  switched_ = true;
}

void CPanelPair::ToggleFullWidth(Panel& panel) {
  panel.widthMode = panel.widthMode == kPanelFullWidth ? kPanelHalf : kPanelFullWidth;
  // A tree panel has a style of its own for the full width.
  if (IsTreeStyle(panel.style)) panel.style = panel.widthMode == kPanelFullWidth ? kPanelTreeFull : kPanelTree;
  // The cursor is set again by index because the page size changes with the width.
  SetPanelCursor(panel, panel.CurrentIndex());
  switched_ = true;
}

void CPanelPair::SetFilter(Panel& panel) {
  Westring filter = panel.filter;
  // The filter is edited in a copy, so cancelling the dialog leaves the panel's filter and
  // contents as they were.
  if (!AskPanelFilter(panel.side, filter)) return;
  panel.filter = filter;
  ReRead(panel);
}

void CPanelPair::SelectGroup(bool select, int shiftState) {
  Panel& panel = Active();
  // Whether directories join the group depends on the direction of the selection and the shift
  // state.
  bool directories = DirectoriesTakePart(select, shiftState);
  Westring expression;
  // A cancelled expression dialog changes nothing and forces no redraw.
  if (!AskGroupExpression(select, directories, expression)) return;
  ::SelectGroup(panel, expression, select, directories);
  switched_ = true;
}

bool CPanelPair::HandleSideCommand(KeyCode key) {
  // Both sides are checked, so a Left or Right menu command acts on its own panel whichever panel
  // is active.
  for (int side = 0; side < 2; ++side) {
    const SideCommands& c = kSideCommands[side];
    Panel& panel = At(side);
    const KeyCode styles[] = {c.brief, c.full, c.wide, c.briefWide, c.unixDetail};
    for (int style = 0; style < 5; ++style)
      if (key == styles[style]) {
        SetStyle(panel, style);
        return true;
      }
    // The six codes from sortFirst become SetSort commands 0 to 5, the last being Reverse.
    if (key >= c.sortFirst && key < c.sortFirst + 6) {
      SetSort(panel, int(key - c.sortFirst));
      return true;
    }
    if (key == c.info) {
      ToggleInfo(panel);
      return true;
    }
    if (key == c.filter) {
      SetFilter(panel);
      return true;
    }
    if (key == c.reRead) {
      ReRead(panel);
      return true;
    }
    if (key == c.tree) {
      // Switching into or out of a tree needs a reread because a tree's entries are its nodes.
      ToggleTreeStyle(panel);
      ReRead(panel);
      return true;
    }
  }
  return false;
}

bool CPanelPair::HandleKey(KeyCode key, const MouseEvent& mouse, bool commandLineEmpty) {
  Panel& panel = Active();
  // The order matters: menu commands, then a shown file panel's tree keys, then the bindings
  // below, then cursor keys and quick search. Returning false passes the key on to the command
  // line.
  if (HandleSideCommand(key)) return true;
  if (panel.shown && panel.content == kPanelShowsFiles && HandleTreePanelKey(panel, key, Rows(panel))) {
    switched_ = true;
    return true;
  }
  // Stored paths move the other panel when this one shows a tree.
  const int storedPathSide = IsTreeStyle(panel.style) ? 1 - active_ : active_;
  switch (key) {
    case KC_ENTER:
      // While the command line holds text, Enter belongs to it.
      if (!commandLineEmpty) return false;
      EnterCurrent();
      return true;
    case KC_CTRL_PGDN:
      // Ctrl+PgDn enters the current entry even while the command line holds text.
      EnterCurrent();
      return true;
    case KC_TAB:
      // Not in the key table, but every user of a two-panel manager expects it.
      if (Passive().shown) Activate(1 - active_);
      return true;
    case KC_CTRL_PGUP:
      GoToParent();
      return true;
    case kCtrlBackslash:
      // Inside an archive: out to the directory that holds it.
      if (panel.archive) {
        // LeaveArchive takes the panel to the directory that holds the archive; outside an archive
        // the panel goes to the root instead.
        LeaveArchive(panel, Rows(panel));
        switched_ = true;
        return true;
      }
      if (!ChangeTo(active_, Westring(L"/"))) return true;
      return true;
    case kCtrlShiftBackslash:
      // Opens the other panel's directory in this one; a failure is ignored.
      ChangeTo(active_, Passive().directory);
      return true;
    case kCtrlF1:
    case kCtrlF2:
      // Ctrl+F1 toggles side 0 and Ctrl+F2 toggles side 1, whichever of them is active.
      ToggleShown(At(key == kCtrlF1 ? 0 : 1));
      return true;
    case kCtrlShiftF1:
    case kCtrlShiftF2:
      ToggleFullWidth(At(key == kCtrlShiftF1 ? 0 : 1));
      return true;
    case kCtrlL:
      // Ctrl+L toggles the Info view on the passive panel, not on the active one.
      ToggleInfo(Passive());
      return true;
    case kCtrlO:
      TogglePanels();
      return true;
    case kCtrlR:
      ReRead(panel);
      return true;
    case kCtrlU:
      Swap();
      return true;
    case kAltF10: {
      Westring chosen;
      // The tree view starts at the active panel's current path. An error is shown only for a
      // chosen directory that ChangeTo rejects.
      if (RunTreeView(active_, TreeCurrentPath(panel), chosen) && !ChangeTo(active_, chosen))
        MessageBox(Westring(L"Error"), Westring(L"Invalid Directory"), chosen, kAnswersOk, kMessageError);
      switched_ = true;
      return true;
    }
    case kAltF5:
      RunStoredPathsDialog(TreeCurrentPath(panel),
                           [&](const Westring& path) { return ChangeTo(storedPathSide, path); });
      switched_ = true;
      return true;
    case KC_ALT_F1:
    case kAltF2: {
      const int side = key == KC_ALT_F1 ? 0 : 1;
      // Alt+F1 picks a mount point for side 0 and Alt+F2 for side 1.
      RunMountPointDialog(At(side), [&](const Westring& path) { return ChangeTo(side, path); });
      switched_ = true;
      return true;
    }
    case KC_INSERT:
      if (panel.Current()) {
        ToggleEntryTag(panel, panel.CurrentIndex());
        // The tagged line is drawn at once, before the cursor moves down one entry.
        DrawEntryLine(panel, panel.CurrentIndex(), true);
        MovePanelCursor(panel, 1);
        switched_ = true;
      }
      return true;
    case KC_GREY_PLUS:
    case kCtrlT:
    case menucmd::kSelectGroup:
      // mouse.shift carries the keyboard's shift state, which decides whether directories are
      // included.
      SelectGroup(true, mouse.shift);
      return true;
    case KC_GREY_MINUS:
    case kCtrlY:
    case menucmd::kUnselectGroup:
      SelectGroup(false, mouse.shift);
      return true;
    case KC_GREY_STAR:
    case menucmd::kInvertSelection:
      InvertSelection(panel, DirectoriesTakePart(true, mouse.shift));
      switched_ = true;
      return true;
    case kAltGreyPlus:
    case menucmd::kRestoreSelection:
      RestoreSelection(panel);
      switched_ = true;
      return true;
    case KC_ALT_BACKSPACE:
      QuickSearchRemoveLast(panel);
      switched_ = true;
      return true;
    case KC_RIGHT:
      // When QuickSearchComplete does nothing, Right falls through to the cursor keys below.
      if (QuickSearchComplete(panel)) {
        switched_ = true;
        return true;
      }
      break;
    default:
      break;
  }
  // Ctrl+F3 to Ctrl+F8 are six consecutive codes mapped to sort commands 0 to 5; for example,
  // Ctrl+F8 gives 5, which is Reverse.
  if (key >= kCtrlF3 && key <= kCtrlF8) {
    SetSort(panel, int(key - kCtrlF3));
    return true;
  }
  // Alt+Shift+F1 to Alt+Shift+F5 set styles 0 to 4 on the active panel.
  if (key >= kAltShiftF1 && key <= kAltShiftF5) {
    SetStyle(panel, int(key - kAltShiftF1));
    return true;
  }
  // Ctrl with a keypad digit goes to the stored path of that number. Ctrl+Shift with the digit
  // stores the current path under that number instead.
  if (key >= kCtrlKeypad0 && key < kCtrlKeypad0 + kStoredPathCount) {
    GoToStoredPath(int(key - kCtrlKeypad0), [&](const Westring& path) { return ChangeTo(storedPathSide, path); });
    switched_ = true;
    return true;
  }
  if (key >= kCtrlShiftKeypad0 && key < kCtrlShiftKeypad0 + kStoredPathCount) {
    SetStoredPath(int(key - kCtrlShiftKeypad0), TreeCurrentPath(panel));
    return true;
  }
  // With both panels off the screen is the command output: PgUp pages back
  // through what scrolled off it.
  if (key == KC_PGUP && !Left().shown && !Right().shown) {
    ShowScrollBack();
    switched_ = true;
    return true;
  }
  if (HandleCursorKey(panel, key)) return true;
  // Any other Alt with a character searches the active panel by name.
  if ((mouse.shift & kShiftAlt) && mouse.character > 0 && mouse.character < 0x10000 && key >= kExtended &&
      key < KC_SHIFTCHANGE) {
    // When QuickSearchAdd returns false the console beeps; the key is consumed either way.
    if (!QuickSearchAdd(panel, mouse.character)) g_console->Beep();
    switched_ = true;
    return true;
  }
  return false;
}

bool CPanelPair::HandleMouse(const MouseEvent& mouse) {
  // Wheel events move the active panel's cursor wherever the pointer is.
  if (mouse.kind == MouseEvent::kWheel) {
    MovePanelCursor(Active(), -kWheelStep * mouse.wheel);
    // A tree's title follows its cursor: it is drawn whole.
    if (IsTreeStyle(Active().style)) switched_ = true;
    return true;
  }
  if (mouse.kind == MouseEvent::kLeftRelease || mouse.kind == MouseEvent::kRightRelease) {
    // A release ends any tag drag and is reported as not handled.
    tagDrag_ = false;
    return false;
  }
  // The panel under the pointer; the active one first where they overlap.
  for (int pass = 0; pass < 2; ++pass) {
    const int side = pass == 0 ? active_ : 1 - active_;
    Panel& panel = At(side);
    if (!panel.shown) continue;
    const TPanelLayout layout = PanelLayout(panel);
    // A point outside this panel's columns or below its height is tried against the other panel.
    if (mouse.column < layout.left || mouse.column >= layout.left + layout.width || mouse.line < 0 ||
        mouse.line >= layout.Height())
      continue;
    // A press on the passive panel activates it. Only a left press then goes on to move the
    // cursor; every other event stops here.
    if (side != active_) {
      if (mouse.kind == MouseEvent::kLeftPress || mouse.kind == MouseEvent::kRightPress) Activate(side);
      if (mouse.kind != MouseEvent::kLeftPress) return true;
    }
    if (panel.content == kPanelShowsInfo) return true;
    // HitTestEntry gives a negative offset outside the entry area. Adding top turns an on-page
    // offset into an entry index, and an index past the end of the list is ignored.
    const int offset = HitTestEntry(layout, mouse.column, mouse.line);
    const int index = panel.top + offset;
    if (offset < 0 || index >= panel.entries.Count()) return true;
    // A tree has nothing to tag, and its title follows its cursor.
    if (IsTreeStyle(panel.style)) {
      if (mouse.kind == MouseEvent::kLeftPress || mouse.kind == MouseEvent::kLeftDrag ||
          mouse.kind == MouseEvent::kLeftDoubleClick)
        SetPanelCursor(panel, index);
      if (mouse.kind == MouseEvent::kLeftDoubleClick) EnterCurrent();
      switched_ = true;
      return true;
    }
    switch (mouse.kind) {
      case MouseEvent::kLeftPress:
      case MouseEvent::kLeftDrag:
        SetPanelCursor(panel, index);
        break;
      case MouseEvent::kLeftDoubleClick:
        SetPanelCursor(panel, index);
        EnterCurrent();
        break;
      case MouseEvent::kRightPress:
        ToggleEntryTag(panel, index);
        tagDrag_ = true;
        // The state after the toggle is the one the drag applies to every entry it passes. A drag
        // that starts by tagging an entry therefore tags the others, and one that starts by
        // untagging untags them.
        tagDragState_ = panel.entries.At(index)->tagged != 0;
        SetPanelCursor(panel, index);
        switched_ = true;
        break;
      case MouseEvent::kRightDrag:
        if (tagDrag_) {
          // SetEntryTag sets the state rather than toggling it, so passing over an entry twice
          // does not flip it back.
          SetEntryTag(panel, index, tagDragState_);
          SetPanelCursor(panel, index);
          switched_ = true;
        }
        break;
      default:
        break;
    }
    return true;
  }
  // No shown panel was under the pointer.
  return false;
}
