/*
 * Implements the Confirmations and Colours dialogs and the lookup of colour class names. The
 * confirmation bits are written only after OK. The colours array is changed in place while
 * choosing and restored from a snapshot on Cancel.
 */
#include "app/options_dialogs.h"

#include <cstring>

#include "ui/check_box.h"
#include "ui/colour_selector.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/push_button.h"
#include "ui/static_text.h"

namespace {

constexpr int kOk = 13, kCancel = 27;

// One name per colour class, indexed by class number; the list rows and ChooseColour's title read
// it.
const wchar_t* const kColourNames[kColourCount] = {
    L"Panel",           L"Cursor",          L"Tagged files",       L"Cursor on tagged", L"Directories",
    L"Cursor on dirs",  L"Command line",    L"Messages",           L"Errors",           L"Input fields",
    L"Screen saver",    L"Menu",            L"Menu bar",           L"Menu cursor",      L"Menu hot keys",
    L"Disabled items",  L"File viewer",     L"Clock",              L"Column headings",
};

// The list of colour classes, each drawn in its own colours with the
// cursor shown by markers, since a cursor bar would hide the colour.
class CColourClassList : public ListBoxBase {
 public:
  CColourClassList(Dialog* dialog, int column, int line, int width, int height, const uint8_t* colours,
                   int* selected)
      : ListBoxBase(dialog, column, line, kNewGroup, width, height, kColourCount, selected, kListBoxEnterToDialog),
        colours_(colours) {}

  Westring GetItemText(int index) const override { return Westring(kColourNames[index]); }

  void DrawItem(int row, int index, Attribute attr) override {
    if (index < 0) {
      ListBoxBase::DrawItem(row, index, attr);
      return;
    }
    // Rows away from the cursor come with the dialog's colour 0, so any other attribute marks the
    // cursor row.
    const bool cursor = attr != dialog_->GetColour(0);
    Westring text(cursor ? L"\x25BA " : L"  ");
    text.Append(kColourNames[index]);
    // Padding to Width() - 2 plus the two closing characters fills the row exactly.
    text.JustifyLeft(Width() - 2);
    text.Append(cursor ? L" \x25C4" : L"  ");
    // Each row is drawn in its class's current colour, so a new choice shows once the list is
    // redrawn.
    dialog_->WriteText(Column(), Line() + row, text, colours_[index]);
  }

  // Called after a colour was chosen; it sets the item count on the list again.
  void Changed() { SetItemCount(kColourCount); }

 private:
  const uint8_t* colours_;
};

// A colour selector for one class, with a sample of the choice.
bool ChooseColour(int index, uint8_t& colour) {
  // The selector edits a copy. colour changes only when the dialog ends other than through Cancel.
  uint8_t chosen = colour;
  Westring title(L" ");
  title.Append(kColourNames[index]);
  title.Append(L" ");
  Dialog dialog(ColourSelector::kWidth + 4, ColourSelector::kRows + 5, Colour(kColourMessages), title);
  dialog.Add<ColourSelector>(1, 0, kNewGroup, &chosen);
  dialog.Add<PushButton>(ColourSelector::kWidth / 2 - 9, ColourSelector::kRows + 1, kNewGroup, Westring(L"_OK"), kOk);
  dialog.Add<PushButton>(ColourSelector::kWidth / 2 + 1, ColourSelector::kRows + 1, kSameGroup, Westring(L"Cancel"),
                         kCancel);
  if (dialog.Run() == kCancel) return false;
  colour = chosen;
  return true;
}

}  // namespace

const wchar_t* ColourClassName(int index) {
  // An index outside the table gives an empty name.
  return index >= 0 && index < kColourCount ? kColourNames[index] : L"";
}

bool RunConfirmationsDialog(int& confirmations) {
  const struct {
    int bit;
    const wchar_t* label;
  } questions[] = {
      {kConfirmDeleteFile, L"Delete File/Empty Directory"},
      {kConfirmDeleteTagged, L"Delete Tagged Files"},
      {kConfirmDeleteTree, L"Delete Non-empty Directory"},
      {kConfirmTypedYes, L"Type YES for Non-empty Directory"},
      {kConfirmQuit, L"Exit VK/L"},
  };
  constexpr int kCount = int(sizeof questions / sizeof questions[0]);
  bool asked[kCount];
  const int width = 46;
  Dialog dialog(width, kCount + 6, Colour(kColourMessages), Westring(L" Confirmations "));
  dialog.Add<StaticText>(2, 0, Westring(L"Ask before:"));
  for (int i = 0; i < kCount; ++i) {
    // A set bit means the question is not asked, so each box shows the inverse. With kConfirmQuit
    // set, "Exit VK/L" is unchecked, and checking it clears the bit.
    asked[i] = (confirmations & questions[i].bit) == 0;
    dialog.Add<CheckBox>(3, i + 1, kNewGroup, Westring(questions[i].label), &asked[i]);
  }
  dialog.Add<PushButton>(width / 2 - 11, kCount + 2, kNewGroup, Westring(L"_OK"), kOk);
  dialog.Add<PushButton>(width / 2 - 1, kCount + 2, kSameGroup, Westring(L"Cancel"), kCancel);
  // Any result but OK leaves confirmations untouched. CommitAll copies the boxes into asked before
  // the bits are rebuilt.
  if (dialog.Run() != kOk) return false;
  dialog.CommitAll();
  for (int i = 0; i < kCount; ++i) {
    if (asked[i])
      confirmations &= ~questions[i].bit;
    else
      confirmations |= questions[i].bit;
  }
  return true;
}

bool RunColoursDialog(uint8_t (&colours)[kColourCount]) {
  uint8_t before[kColourCount];
  // The list and ChooseColour write straight into colours, so this snapshot is what lets Cancel
  // undo every colour chosen during the dialog.
  memcpy(before, colours, sizeof before);
  constexpr int kListWidth = 24, kListHeight = 12;
  const int width = kListWidth + 4;
  Dialog dialog(width, kListHeight + 5, Colour(kColourMessages), Westring(L" Colours "));
  int selected = 0;
  auto* list = dialog.Add<CColourClassList>(1, 0, kListWidth, kListHeight, colours, &selected);
  dialog.Add<PushButton>(width / 2 - 10, kListHeight + 1, kNewGroup, Westring(L"_OK"), kOk);
  dialog.Add<PushButton>(width / 2, kListHeight + 1, kSameGroup, Westring(L"Cancel"), kCancel);
  for (;;) {
    const int result = dialog.Run();
    if (result == kCancel) {
      memcpy(colours, before, sizeof before);
      return false;
    }
    // Enter on the list (element 0) picks the class's colour; the OK
    // button ends.
    if (dialog.Focus() == 0 && selected >= 0) {
      // Clearing the result and redrawing lets the next Run resume the same dialog with the new
      // colour shown.
      dialog.SetResult(0);
      if (ChooseColour(selected, colours[selected])) list->Changed();
      dialog.Redraw();
      continue;
    }
    // Any other ending, OK included, keeps the colours as they now are.
    return true;
  }
}
