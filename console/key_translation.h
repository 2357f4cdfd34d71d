#pragma once
// Turning a key event as the window system reports it into the program's key
// code. Pure, so that the whole table can be checked without a display.

#include <cstdint>

#include "console/key_codes.h"

struct KeyEventInfo {
  uint32_t keyval = 0;         // GDK keyval (X key symbol)
  uint32_t state = 0;          // GDK modifier mask before this event
  uint16_t hardwareCode = 0;   // X key code
  bool press = true;           // false for a release
  uint32_t unicode = 0;        // the keyval's character (gdk_keyval_to_unicode), 0 if none
};

struct KeyTranslation {
  enum Outcome {
    kIgnore,           // nothing to do (a release)
    kBreak,            // the Break key: arms nothing, only interrupts
    kKey,              // deliver code with shift and character
    kToInputMethod,    // no code: let the input method make text of it
  };
  Outcome outcome = kIgnore;
  KeyCode code = KC_NONE;
  int shift = 0;            // ShiftState after the event
  wchar_t character = 0;    // set when Alt is held
  bool updatesShiftState = false;  // the current ShiftState must become shift
};

// Looks up keyval with exactly the {Shift, Ctrl, Alt} set of mask (GDK bits);
// KC_NONE when the table has no entry.
KeyCode LookUpKey(uint32_t keyval, uint32_t mask);

// The whole translation of one event.
KeyTranslation TranslateKeyEvent(const KeyEventInfo& event);

// Break while a long operation has armed the interrupt flag (1) sets it to 2;
// otherwise it does nothing.
void BreakPressed();

// The ShiftState bits (1 Alt, 2 Ctrl, 4 Shift, 8 Num Lock) of a GDK mask.
int ShiftStateOfMask(uint32_t mask);
