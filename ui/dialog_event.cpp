/*
 * Turns console input from GetKey into UIEvent records, dropping shift changes and the mouse kinds
 * that dialogs do not use. GetDialogEvent loops until it has an event worth returning or its
 * optional deadline passes. ToUIKind decides which mouse kinds survive, and GetEventCharacter
 * gives a key event's typed character.
 */
#include "ui/dialog_event.h"

#include <chrono>

namespace {

// Copies a mouse kind onto the event. It returns false for any kind not listed, which makes the
// caller wait for the next input. A wheel event carries its direction in code.
bool ToUIKind(const MouseEvent& mouse, UIEvent& event) {
  switch (mouse.kind) {
    case MouseEvent::kLeftPress:
      event.kind = UIEvent::kLeftPress;
      return true;
    case MouseEvent::kLeftDoubleClick:
      event.kind = UIEvent::kLeftDoubleClick;
      return true;
    case MouseEvent::kLeftRelease:
      event.kind = UIEvent::kLeftRelease;
      return true;
    case MouseEvent::kLeftDrag:
      event.kind = UIEvent::kLeftDrag;
      return true;
    case MouseEvent::kRightPress:
      event.kind = UIEvent::kRightPress;
      return true;
    case MouseEvent::kRightRelease:
      event.kind = UIEvent::kRightRelease;
      return true;
    case MouseEvent::kWheel:
      event.kind = UIEvent::kWheel;
      event.code = KeyCode(int32_t(mouse.wheel));
      return true;
    default:
      return false;
  }
}

}  // namespace

void GetDialogEvent(UIEvent& event, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // The time left is clamped at 0, so an overdue deadline polls once instead of passing a
      // negative wait.
      wait = left > 0 ? int(left) : 0;
    }
    // The event is reset each round, so fields from a skipped input do not leak into the result.
    event = UIEvent();
    const KeyCode key = GetKey(&event.mouse, wait);
    if (key == KC_NONE) {
      // GetKey also gives 0 for a mouse event it drops; only the clock ends
      // the wait.
      if (timeoutMs >= 0 && Clock::now() >= deadline) {
        event.kind = UIEvent::kTimeout;
        return;
      }
      continue;
    }
    if (key == KC_SHIFTCHANGE) continue;
    if (key != KC_MOUSE) {
      event.kind = UIEvent::kKey;
      event.code = key;
      return;
    }
    // Coordinates are copied only for the kinds that ToUIKind accepts.
    if (!ToUIKind(event.mouse, event)) continue;
    event.column = event.mouse.column;
    event.line = event.mouse.line;
    return;
  }
}

long GetEventCharacter(const UIEvent& event) {
  if (event.kind != UIEvent::kKey) return -1;
  const long character = long(event.mouse.character);
  // A character outside 1..0xFFFF, such as 0 from a function key, falls back to the key code.
  if (character >= 1 && character <= 0xFFFF) return character;
  return long(event.code);
}
