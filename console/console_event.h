#pragma once
#include <cstdint>

// One input event as the window (or a remote front end) delivers it.
struct TConsoleEvent {
  enum Type : int32_t {
    kKey = 0,
    kButtonPress = 1,
    kButtonRelease = 2,
    kMotion = 3,
    kDoubleClick = 4,
    kWheel = 5,
    kTerminate = 6,
  };
  int32_t type = kKey;
  // Key: the key code. Buttons: 1 left, 2 right, 3 other; motion: the held
  // button (1, 2) or 0. Wheel: +1 up, -1 down.
  int32_t key = 0;
  int32_t shift = 0;
  int32_t column = 0;
  int32_t line = 0;
  int32_t character = 0;  // key events: the key's Unicode character, if any
};
