/*
 * Turns events from the console's queue into the engine's key codes. GetKey waits on the queue,
 * running the idle hook meanwhile, and maps key, terminate and mouse events to codes and
 * MouseEvent details. A ShiftState change is reported as KC_SHIFTCHANGE before any further event
 * is taken.
 */
#include "console/input.h"

#include "console/console.h"

std::atomic<int> g_shiftState{0};
std::atomic<int> g_reportedShiftState{0};
std::atomic<int> g_interruptFlag{0};

namespace {

std::function<void()>& IdleHook() {
  static std::function<void()> hook;
  return hook;
}

void RunIdleHook() {
  if (IdleHook()) IdleHook()();
}

// A mouse event as the kinds the engine knows; false when it maps to none
// (the other button, motion with no button held).
bool ToMouseEvent(const CConsole::TEvent& e, MouseEvent& m) {
  m.column = e.column;
  m.line = e.line;
  m.shift = e.shift;
  m.wheel = 0;
  switch (e.type) {
    case CConsole::TEvent::kButtonPress:
      // Only buttons 1 and 2 map, to the left and right kinds; any other button makes GetKey
      // return KC_NONE.
      if (e.key != 1 && e.key != 2) return false;
      m.kind = e.key == 1 ? MouseEvent::kLeftPress : MouseEvent::kRightPress;
      return true;
    case CConsole::TEvent::kButtonRelease:
      if (e.key != 1 && e.key != 2) return false;
      m.kind = e.key == 1 ? MouseEvent::kLeftRelease : MouseEvent::kRightRelease;
      return true;
    case CConsole::TEvent::kMotion:
      if (e.key != 1 && e.key != 2) return false;
      m.kind = e.key == 1 ? MouseEvent::kLeftDrag : MouseEvent::kRightDrag;
      return true;
    case CConsole::TEvent::kDoubleClick:
      if (e.key != 1 && e.key != 2) return false;
      m.kind = e.key == 1 ? MouseEvent::kLeftDoubleClick : MouseEvent::kRightPress;
      return true;
    case CConsole::TEvent::kWheel:
      m.kind = MouseEvent::kWheel;
      // Only the sign of key counts, so 0 as well as any negative value gives -1.
      m.wheel = int16_t(e.key > 0 ? 1 : -1);
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetIdleHook(std::function<void()> hook) { IdleHook() = std::move(hook); }

KeyCode GetKey(MouseEvent* mouse, int timeoutMs) {
  // An unreported shift change is returned first, without running the idle hook or touching the
  // queue.
  const int current = g_shiftState;
  if (current != g_reportedShiftState) {
    g_reportedShiftState = current;
    if (mouse) mouse->shift = current;
    return KC_SHIFTCHANGE;
  }
  RunIdleHook();

  CConsole::TEvent event;
  // With no limit, the wait runs in one-second slices so that the idle hook runs between them.
  if (timeoutMs < 0) {
    while (!g_console->GetEvent(event, 1000)) RunIdleHook();
  } else if (!g_console->GetEvent(event, uint32_t(timeoutMs))) {
    return KC_NONE;
  }

  g_shiftState = event.shift;
  if (event.type == CConsole::TEvent::kKey) {
    if (mouse) {
      mouse->shift = event.shift;
      mouse->character = wchar_t(event.character);
    }
    // Only key events mark their shift state as reported; after a mouse event with a new shift
    // state, the next GetKey returns KC_SHIFTCHANGE first.
    g_reportedShiftState = event.shift;
    return KeyCode(event.key);
  }
  if (event.type == CConsole::TEvent::kTerminate) return KC_TERMINATE;

  MouseEvent details;
  // An event that maps to no mouse kind is still consumed, and returns KC_NONE just as a timeout
  // does.
  if (!ToMouseEvent(event, details)) return KC_NONE;
  if (mouse) *mouse = details;
  return KC_MOUSE;
}

bool KeyPressed() { return !g_console->Queue().IsEmpty(); }

bool CheckEscape() {
  CConsole::TEvent event;
  // Takes the first waiting event whatever it is, so a waiting event that is not Esc is lost.
  if (!g_console->GetEvent(event, 0)) return false;
  g_shiftState = event.shift;
  return event.type == CConsole::TEvent::kKey && event.key == 27;
}
