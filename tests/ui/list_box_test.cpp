// List boxes: cursor keys and paging, type-ahead, the mouse, drawing, and
// the three item sources.

#include "ui/list_box.h"

#include "tests/ui/ui_test_support.h"
#include "ui/dialog.h"
#include "ui/push_button.h"

namespace {

using ListBoxTest = UiTest;

// Items "item 0", "item 1", ...
class NumberedList : public ListBoxBase {
 public:
  // mode defaults to kListBoxPlain; the other modes used here are kListBoxTypeAhead and
  // kListBoxEnterToDialog, combined with |.
  NumberedList(Dialog* dialog, int column, int line, int group, int width, int height, int count, int* selected,
               int mode = kListBoxPlain)
      : ListBoxBase(dialog, column, line, group, width, height, count, selected, mode) {}
  // The text is built from the index alone, so any count can be listed without storing items.
  Westring GetItemText(int index) const override { return Westring(Estring::Printf("item %d", index)); }
};

constexpr int kListColumn = 2, kListLine = 1, kListWidth = 12;

// Height 10 shows items Top to Top + 9. Ten Downs from 0 reach 10, one past the window, so Top
// becomes 1. Page Down from 2 moves both cursor and Top by 10, to 12 and 10; from 25 it stops at
// 29 with Top 30 - 10 = 20. A starting selection of 15 puts the cursor on the bottom row, Top 15 -
// 10 + 1 = 6, and Page Up then gives 5 with Top held at 0.
TEST_F(ListBoxTest, CursorKeysAndPaging) {
  struct Case {
    const char* name;
    int count, height, selected;
    std::vector<KeyCode> keys;
    int cursor, top;
  } const cases[] = {
      {"Page Down on 5 items of height 10 goes to the last", 5, 10, 0, {KC_PGDN}, 4, 0},
      {"Page Up on 5 items goes to the first", 5, 10, 3, {KC_PGUP}, 0, 0},
      {"Down scrolls at the bottom edge", 30, 10, 0,
       {KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN}, 10, 1},
      {"Up at the first item stays there", 30, 10, 0, {KC_UP}, 0, 0},
      {"Down at the last item stays there", 30, 10, 29, {KC_DOWN}, 29, 20},
      {"Page Down moves by the height", 30, 10, 2, {KC_PGDN}, 12, 10},
      {"Page Down near the end stops at the last item", 30, 10, 25, {KC_PGDN}, 29, 20},
      {"Page Up moves by the height", 30, 10, 15, {KC_PGUP}, 5, 0},
      {"End", 30, 10, 0, {KC_END}, 29, 20},
      {"Home", 30, 10, 0, {KC_END, KC_HOME}, 0, 0},
      {"a selection past the end starts at the last item", 5, 10, 9, {}, 4, 0},
      {"a selection below the window scrolls it into view", 30, 10, 15, {}, 15, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int selected = c.selected;
    Dialog dialog(-1, -1, 40, 16, 0x70);
    NumberedList* list =
        dialog.Add<NumberedList>(kListColumn, kListLine, kNewGroup, kListWidth, c.height, c.count, &selected);
    dialog.Add<PushButton>(20, 1, kSameGroup, Westring(L"Other"), 1);
    Keys(c.keys);
    EXPECT_EQ(dialog.Run(0), 0);
    // The arrows stay in the list rather than moving to the button.
    EXPECT_EQ(dialog.Focus(), 0);
    EXPECT_EQ(list->CursorItem(), c.cursor);
    EXPECT_EQ(list->Top(), c.top);
    // The selected variable follows the cursor in every case.
    EXPECT_EQ(selected, c.cursor);
  }
}

// Type-ahead matches the typed text against the start of each item, ignoring case. The search
// begins at the cursor item itself and wraps. Worked case: b from 0 finds Banana (1); adding e
// makes "be", which Banana and blueberry fail, so the search goes on past cherry to bean (4). A
// letter that leaves no match is dropped, and a cursor key clears the text, so c after Down finds
// cherry.
TEST_F(ListBoxTest, TypeAhead) {
  static const char* const kFruit[] = {"apple", "Banana", "blueberry", "cherry", "bean", nullptr};
  struct Case {
    const char* name;
    int mode;
    int selected;
    std::vector<KeyCode> keys;
    int cursor;
    int result;
  } const cases[] = {
      {"the first item that starts so, ignoring case", kListBoxTypeAhead, 0, {L'b'}, 1, 0},
      {"more letters narrow it", kListBoxTypeAhead, 0, {L'b', L'l'}, 2, 0},
      {"the search goes on from the cursor", kListBoxTypeAhead, 0, {L'b', L'e'}, 4, 0},
      {"and wraps round", kListBoxTypeAhead, 3, {L'b'}, 4, 0},
      {"the item under the cursor counts", kListBoxTypeAhead, 2, {L'B'}, 2, 0},
      {"a letter that matches nothing is dropped", kListBoxTypeAhead, 0, {L'b', L'x', L'l'}, 2, 0},
      {"moving the cursor starts a new text", kListBoxTypeAhead, 0, {L'b', KC_DOWN, L'c'}, 3, 0},
      {"without type-ahead letters go to the dialog", kListBoxPlain, 0, {L'b', L'c'}, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int selected = c.selected;
    Dialog dialog(-1, -1, 40, 12, 0x70);
    // A count of -1 takes items up to the nullptr, five here.
    ListBoxString* list = dialog.Add<ListBoxString>(kListColumn, kListLine, kNewGroup, kListWidth, 6, kFruit, -1,
                                                    &selected, c.mode);
    // In plain mode b matches nothing, while c is the hot letter of _Cancel and ends the dialog
    // with 9.
    dialog.Add<PushButton>(20, 1, kNewGroup, Westring(L"_Cancel"), 9);
    EXPECT_EQ(list->ItemCount(), 5);
    Keys(c.keys);
    EXPECT_EQ(dialog.Run(0), c.result);
    EXPECT_EQ(list->CursorItem(), c.cursor);
  }
}

// Element 0 is the Other button and 1 the list, and the list ends with the focus in every case.
// The window is 10 rows, so kListLine + 7 is below the last of 5 items. kListLine + 10 and
// kListLine - 1 are the lines just below and above the window, where a press scrolls one step
// before the release: cursor 3 with Top 0 becomes 4 with Top 1. Picking an item returns the
// default result 55.
TEST_F(ListBoxTest, Mouse) {
  enum Gesture { kClickRow7, kDoubleClickRow2, kPressBelow, kPressAbove, kClickRow2ThenEnter };
  struct Case {
    const char* name;
    int count, mode, selected;
    Gesture gesture;
    int result, cursor, top;
  } const cases[] = {
      {"a click below the last item selects the last and picks it", 5, kListBoxPlain, 0, kClickRow7, 55, 4, 0},
      {"with type-ahead a single click only selects", 5, kListBoxTypeAhead, 0, kClickRow7, 0, 4, 0},
      {"a double click ends with the default result", 30, kListBoxTypeAhead, 0, kDoubleClickRow2, 55, 2, 0},
      {"a press on the line below scrolls until the next event", 30, kListBoxTypeAhead, 3, kPressBelow, 0, 4, 1},
      {"a press on the line above scrolls up", 30, kListBoxTypeAhead, 29, kPressAbove, 0, 28, 19},
      {"Enter ends the dialog from the list", 30, kListBoxTypeAhead, 0, kClickRow2ThenEnter, 55, 2, 0},
      {"unless Enter is left to the dialog", 30, kListBoxTypeAhead | kListBoxEnterToDialog, 0, kClickRow2ThenEnter, 55,
       2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int selected = c.selected;
    Dialog dialog(-1, -1, 40, 16, 0x70);
    dialog.Add<PushButton>(20, 1, kNewGroup, Westring(L"Other"), 1);
    NumberedList* list =
        dialog.Add<NumberedList>(kListColumn, kListLine, kNewGroup, kListWidth, 10, c.count, &selected, c.mode);
    dialog.SetDefaultResult(55);
    switch (c.gesture) {
      case kClickRow7:
        Click(dialog, kListColumn + 1, kListLine + 7);
        break;
      case kDoubleClickRow2:
        Press(dialog, kListColumn + 1, kListLine + 2);
        Release(dialog, kListColumn + 1, kListLine + 2);
        DoubleClick(dialog, kListColumn + 1, kListLine + 2);
        break;
      case kPressBelow:
        Press(dialog, kListColumn + 1, kListLine + 10);
        Release(dialog, kListColumn + 1, kListLine + 10);
        break;
      case kPressAbove:
        Press(dialog, kListColumn + 1, kListLine - 1);
        Release(dialog, kListColumn + 1, kListLine - 1);
        break;
      case kClickRow2ThenEnter:
        Click(dialog, kListColumn + 1, kListLine + 2);
        Key(KC_ENTER);
        break;
    }
    EXPECT_EQ(dialog.Run(0), c.result);
    EXPECT_EQ(dialog.Focus(), 1);
    EXPECT_EQ(list->CursorItem(), c.cursor);
    EXPECT_EQ(list->Top(), c.top);
    // Events still queued when Run ends early would otherwise reach the next case's dialog.
    console_.Queue().Clear();
  }
}

TEST_F(ListBoxTest, Drawing) {
  int selected = 0;
  Dialog dialog(-1, -1, 40, 12, 0x70);
  NumberedList* list = dialog.Add<NumberedList>(kListColumn, kListLine, kNewGroup, kListWidth, 4, 10, &selected);
  dialog.Add<PushButton>(20, 1, kNewGroup, Westring(L"Other"), 1);
  dialog.Run(0);
  // Item text is padded to the width 12. The cursor row uses colour 2 while the list has the
  // focus, and the other rows colour 0.
  EXPECT_EQ(ClientText(dialog, kListColumn, kListLine, kListWidth), L"item 0      ");
  EXPECT_EQ(ClientAttr(dialog, kListColumn, kListLine), dialog.GetColour(2));
  EXPECT_EQ(ClientAttr(dialog, kListColumn, kListLine + 1), dialog.GetColour(0));
  // More items below: an arrow in the last column of the last row.
  EXPECT_EQ(ClientText(dialog, kListColumn, kListLine + 3, kListWidth), L"item 3     \x25BC");

  // Moving the cursor within the window repaints only the rows it leaves
  // and enters: a mark on another row survives.
  const int markColumn = dialog.ClientLeft() + kListColumn + 8, markLine = dialog.ClientTop() + kListLine + 3;
  console_.WriteText(markColumn, markLine, L"Z", 0x70);
  Key(KC_DOWN);
  dialog.Run(0);
  EXPECT_EQ(wchar_t(console_.CellAt(markColumn, markLine).ch), L'Z');
  EXPECT_EQ(ClientAttr(dialog, kListColumn, kListLine), dialog.GetColour(0));
  EXPECT_EQ(ClientAttr(dialog, kListColumn, kListLine + 1), dialog.GetColour(2));
  // Scrolling repaints everything.
  Keys({KC_END});
  dialog.Run(0);
  // End on 10 items with 4 rows leaves Top at 10 - 4 = 6. The up arrow then shows on the first
  // row, and item 9 has no down arrow.
  EXPECT_EQ(list->Top(), 6);
  EXPECT_EQ(ClientText(dialog, kListColumn, kListLine, kListWidth), L"item 6     \x25B2");
  EXPECT_EQ(ClientText(dialog, kListColumn, kListLine + 3, kListWidth), L"item 9      ");
  // Without the focus the cursor row stays marked in the field colour.
  Key(KC_TAB);
  dialog.Run(0);
  EXPECT_EQ(ClientAttr(dialog, kListColumn, kListLine + 3), dialog.GetColour(1));
}

// Three sources: an EstringStore and a WestringStore passed by pointer, and an array of C strings
// given a count of 2, so third is never shown. That list's starting selection 2 lies past its last
// item and is pulled back to 1, which is written back to c. An index past the end of a store gives
// empty text.
TEST_F(ListBoxTest, ItemSources) {
  EstringStore narrow;
  narrow.Append(Estring("caf\xC3\xA9"));
  narrow.Append(Estring("two"));
  WestringStore wide;
  wide.Append(Westring(L"\u4e2d\u6587"));
  static const char* const kItems[] = {"first", "second", "third"};
  int a = 1, b = 0, c = 2;
  Dialog dialog(-1, -1, 60, 12, 0x70);
  ListBoxEstring* estrings = dialog.Add<ListBoxEstring>(1, 1, kNewGroup, 10, 3, &narrow, &a);
  ListBoxWestring* westrings = dialog.Add<ListBoxWestring>(15, 1, kNewGroup, 10, 3, &wide, &b);
  ListBoxString* strings = dialog.Add<ListBoxString>(30, 1, kNewGroup, 10, 3, kItems, 2, &c);
  dialog.Run(0);
  // The Estring item is drawn converted to the wide characters expected here.
  EXPECT_EQ(ClientText(dialog, 1, 1, 5), L"caf\u00e9 ");
  EXPECT_EQ(ClientText(dialog, 15, 1, 3), L"\u4e2d\u6587 ");
  EXPECT_EQ(ClientText(dialog, 30, 2, 7), L"second ");
  EXPECT_EQ(ClientText(dialog, 30, 3, 7), L"       ");
  EXPECT_EQ(strings->CursorItem(), 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(westrings->GetItemText(5).Length(), 0);

  // A store that grows or shrinks keeps the cursor inside.
  narrow.Append(Estring("three"));
  // After a store changes, ItemsChanged makes the list reread its count; the new third item is
  // drawn at once.
  estrings->ItemsChanged();
  EXPECT_EQ(estrings->ItemCount(), 3);
  EXPECT_EQ(ClientText(dialog, 1, 3, 5), L"three");
  // With the store emptied, both the cursor and the selected variable become -1.
  narrow.FreeAll();
  estrings->ItemsChanged();
  EXPECT_EQ(estrings->CursorItem(), -1);
  EXPECT_EQ(a, -1);
  // An empty list takes keys without harm.
  dialog.SetFocus(0);
  Keys({KC_DOWN, KC_PGDN, KC_END, KC_HOME});
  dialog.Run(0);
  EXPECT_EQ(a, -1);
}

}  // namespace
