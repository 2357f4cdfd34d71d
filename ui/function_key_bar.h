#pragma once
// The bottom line: ten function-key labels for the modifier keys held.

#include "console/key_codes.h"

class CConsole;

class CFunctionKeyBar {
 public:
  // Label set by the Alt (1), Ctrl (2) and Shift (4) bits of a ShiftState.
  static int LabelSetOf(int shiftState) { return shiftState & 7; }
  static const char* Label(int set, int key);  // key 0..9

  // Draws the labels of set on the last line; numberAttr colours the key
  // numbers and the gaps, labelAttr the words.
  void Draw(CConsole& console, int set, uint8_t numberAttr, uint8_t labelAttr);
  // The same with labels of the caller's own (the viewer's, the editor's),
  // each starting with its key number; a click on them gives F1..F10.
  void DrawLabels(CConsole& console, const char* const labels[10], uint8_t numberAttr, uint8_t labelAttr);

  // The key of the label under column in the set shown last, 0 if none.
  KeyCode KeyAt(int column) const;

  // Where label key (0..9) starts on a line of this many columns.
  static int SlotStart(int columns, int key) { return key * columns / 10; }

 private:
  void DrawRow(CConsole& console, const char* const labels[10], uint8_t numberAttr, uint8_t labelAttr);

  int shownSet_ = 0;
  bool ownLabels_ = false;  // DrawLabels drew last
  int columns_ = 80;
};
