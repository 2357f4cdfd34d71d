#pragma once
// Input as dialogs see it: keys and mouse actions in one record.

#include "console/input.h"
#include "console/key_codes.h"

struct UIEvent {
  enum Kind : int {
    kNone = 0,
    kKey = 1,              // code: the key code
    kLeftPress = 2,
    kLeftDoubleClick = 3,
    kLeftRelease = 4,
    kLeftDrag = 5,
    kRightPress = 6,       // also a right double click
    kRightRelease = 7,
    kWheel = 8,            // code: +1 up, -1 down
    kTimeout = 12,
  };
  int kind = kNone;
  KeyCode code = 0;
  // Screen cells from GetDialogEvent; the dialog loop makes them relative to
  // the client origin before elements see them.
  int column = 0;
  int line = 0;
  MouseEvent mouse;  // shift state and, for keys, the character

  bool IsMouse() const noexcept { return kind >= kLeftPress && kind <= kWheel; }
};

// Waits for the next event a dialog acts on: KC_SHIFTCHANGE, right drags
// and mouse events the console drops are skipped. With timeoutMs >= 0 the
// wait ends with kTimeout when nothing came in that time; negative waits
// without limit.
void GetDialogEvent(UIEvent& event, int timeoutMs);

// For a key event the character the key produced when it lies in 1..65535
// (Alt+A gives 'a'), else the key code; -1 for other events.
long GetEventCharacter(const UIEvent& event);
