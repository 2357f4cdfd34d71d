/*
 * Draws the bottom line of ten function-key labels and maps a click on it back to a key code. Draw
 * picks one of eight built-in label sets by modifier bits, and DrawLabels takes the caller's
 * labels. Both go through DrawRow, which splits the line into slots by SlotStart. The set and
 * width of the last drawing are kept, so KeyAt answers for what is on screen.
 */
#include "ui/function_key_bar.h"

#include <string.h>

#include "console/console.h"

namespace {

// Indexed by label set. Each label begins with its key number, which is two digits for F10.
const char* const kLabels[8][10] = {
    {"1Help", "2Menu", "3View", "4Edit", "5Copy", "6RenMov", "7Mkdir", "8Delete", "9PullDn", "10Quit"},
    {"1Left", "2Right", "3View..", "4Edit..", "5DStore", "6Object", "7Find", "8Histry", "9EGA Ln", "10Tree"},
    {"1Left", "2Right", "3Name", "4Exten", "5Time", "6Size", "7Unsort", "8Revers", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
    {"1Manual", "2MnMenu", "3View..", "4Edit..", "5Copy", "6Rename", "7MkArch", "8DelOne", "9SavSet", "10MenuRe"},
    {"1Brief", "2Full", "3Wide", "4BriefW", "5Unix", "6", "7FindRC", "8DirHst", "9ColChg", "10"},
    {"1LWide", "2RWide", "3View..", "4Edit..", "5SymLnk", "6", "7", "8", "9Sync", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
};

// The code of F1 in each label set; 0 where the combination has no code.
const KeyCode kFirstKey[8] = {0x1003B, 0x10068, 0x1005E, 0, 0x30054, 0x30068, 0x3005E, 0};

}  // namespace

// set is masked to 0..7, but key is used unchecked.
const char* CFunctionKeyBar::Label(int set, int key) { return kLabels[set & 7][key]; }

void CFunctionKeyBar::Draw(CConsole& console, int set, uint8_t numberAttr, uint8_t labelAttr) {
  shownSet_ = set & 7;
  // Clicks now map through this set's entry in kFirstKey.
  ownLabels_ = false;
  DrawRow(console, kLabels[shownSet_], numberAttr, labelAttr);
}

void CFunctionKeyBar::DrawLabels(CConsole& console, const char* const labels[10], uint8_t numberAttr,
                                 uint8_t labelAttr) {
  ownLabels_ = true;
  DrawRow(console, labels, numberAttr, labelAttr);
}

void CFunctionKeyBar::DrawRow(CConsole& console, const char* const labels[10], uint8_t numberAttr,
                              uint8_t labelAttr) {
  // Remembered for KeyAt, which must split the line the same way.
  columns_ = console.Columns();
  const int row = console.Lines() - 1;
  CellString cells;
  cells.Reserve(columns_);
  for (int key = 0; key < 10; ++key) {
    // On 80 columns slot 0 is 0..7 and slot 9 is 72..79. On 85 columns the slot widths alternate
    // between 8 and 9.
    const int start = SlotStart(columns_, key), end = SlotStart(columns_, key + 1);
    const char* label = labels[key];
    const int digits = key == 9 ? 2 : 1;
    int column = start;
    // The digits stop at the slot end, so a very narrow line cuts them short.
    for (int i = 0; i < digits && column < end; ++i, ++column) cells.Append(Cell{wchar_t(label[i]), numberAttr});
    // The word fills the slot but its last cell, which stays a gap between
    // labels (except after the last one).
    const int wordEnd = key == 9 ? end : end - 1;
    const char* word = label + digits;
    // Pads with blanks once the word runs out. A word too long for its slot is cut.
    for (; column < wordEnd; ++column) cells.Append(Cell{wchar_t(*word ? *word++ : ' '), labelAttr});
    // Fills the remaining gap cell in numberAttr; there is none after F10.
    for (; column < end; ++column) cells.Append(Cell{L' ', numberAttr});
  }
  console.WriteCells(0, row, cells);
}

KeyCode CFunctionKeyBar::KeyAt(int column) const {
  // Labels from DrawLabels always map from KC_F1. Built-in sets use their table, where 0 makes
  // every column answer KC_NONE.
  const KeyCode first = ownLabels_ ? KC_F1 : kFirstKey[shownSet_];
  if (column < 0 || column >= columns_ || first == 0) return KC_NONE;
  for (int key = 0; key < 10; ++key)
    if (column < SlotStart(columns_, key + 1)) return first + KeyCode(key);
  return KC_NONE;
}
