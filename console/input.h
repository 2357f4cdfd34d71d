#pragma once
// The engine's side of console input: one blocking call that returns key
// codes, with mouse details on the side.

#include <atomic>
#include <cstdint>
#include <functional>

#include "console/key_codes.h"

struct MouseEvent {
  enum Kind : int32_t {
    kLeftPress = 0,
    kRightPress = 1,  // also a right double click
    kLeftDrag = 2,
    kRightDrag = 3,
    kLeftDoubleClick = 4,
    kLeftRelease = 5,
    kRightRelease = 6,
    kWheel = 7,  // carries no position
  };
  int32_t kind = kLeftPress;
  int32_t column = 0;
  int32_t line = 0;
  int32_t shift = 0;
  int16_t wheel = 0;     // +1 up, -1 down
  wchar_t character = 0; // key events: the key's character
};

// The ShiftState as the keyboard last left it (written by the GUI thread and
// by GetKey; the function-key bar reads it).
extern std::atomic<int> g_shiftState;
// The ShiftState that GetKey last reported.
extern std::atomic<int> g_reportedShiftState;
// 0 not armed, 1 armed by a long engine operation, 2 Break pressed while armed.
extern std::atomic<int> g_interruptFlag;

// Work done while the engine waits for input (the clock).
void SetIdleHook(std::function<void()> hook);

// Waits for the next input: timeoutMs < 0 without limit, 0 polls. Returns a
// key code, KC_MOUSE (details in *mouse when given), KC_TERMINATE, or 0.
KeyCode GetKey(MouseEvent* mouse, int timeoutMs);
inline KeyCode GetKey() { return GetKey(nullptr, -1); }

// True while input is waiting; takes nothing.
bool KeyPressed();

// Takes one waiting event, if any; true when it was Esc.
bool CheckEscape();
