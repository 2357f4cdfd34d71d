// GetKey and its neighbours: the engine's side of console input.

#include "console/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless_device.h"
#include "tests/support/console_test.h"

namespace {

// Tests post events through console_ and read them back with GetKey, KeyPressed and CheckEscape,
// so every expectation here is about how the engine's side turns queued TConsoleEvents into key
// codes, MouseEvent records and the two shift-state globals.
class ConsoleInput : public ConsoleTest {
 protected:
  // The idle hook is cleared after the base teardown because a test such as
  // PollingAnEmptyQueueGivesNothing installs a lambda that captures one of its locals by
  // reference, which must not stay installed once that test returns.
  void TearDown() override {
    ConsoleTest::TearDown();
    SetIdleHook(nullptr);
  }

  void Put(int32_t type, int32_t key, int32_t shift = 0, int32_t column = 0, int32_t line = 0, int32_t character = 0) {
    TConsoleEvent e;
    e.type = type;
    e.key = key;
    e.shift = shift;
    e.column = column;
    e.line = line;
    e.character = character;
    console_.PutEvent(e);
  }
};

// g_shiftState is moved to 2 while g_reportedShiftState has not caught up, so the first GetKey
// reports that pending change and leaves the queue untouched; the queued 'x' arrives only on the
// second call.
TEST_F(ConsoleInput, UnreportedShiftChangeComesFirst) {
  Put(TConsoleEvent::kKey, 'x');
  g_shiftState = 2;
  MouseEvent mouse;
  EXPECT_EQ(GetKey(&mouse, 0), KC_SHIFTCHANGE);
  EXPECT_EQ(mouse.shift, 2);
  EXPECT_EQ(g_reportedShiftState.load(), 2);
  EXPECT_EQ(console_.Queue().Count(), 1) << "an event was taken";
  EXPECT_EQ(GetKey(&mouse, 0), KeyCode('x'));
}

// The key event's shift 1 is copied into g_shiftState and marked reported in the same call, which
// is why the third GetKey gives KC_NONE instead of a KC_SHIFTCHANGE.
TEST_F(ConsoleInput, KeyEventsGiveTheirCodeShiftAndCharacter) {
  Put(TConsoleEvent::kKey, 0x1001E, 1, 0, 0, 'a');
  MouseEvent mouse;
  EXPECT_EQ(GetKey(&mouse, 0), KeyCode(0x1001E));
  EXPECT_EQ(mouse.shift, 1);
  EXPECT_EQ(unsigned(mouse.character), unsigned(L'a'));
  EXPECT_EQ(g_shiftState.load(), 1);
  // Reported with the key itself: no separate shift change follows.
  EXPECT_EQ(g_reportedShiftState.load(), 1);
  EXPECT_EQ(GetKey(&mouse, 0), KC_NONE);
}

// kNone marks a type and button pair that GetKey is expected to drop with KC_NONE; note that a
// double click of button 2 is expected as a plain right press.
TEST_F(ConsoleInput, MouseEventsMapToTheirKinds) {
  constexpr int kNone = -1;
  struct Case {
    int32_t type, button;
    int kind;
  } const cases[] = {
      {TConsoleEvent::kButtonPress, 1, MouseEvent::kLeftPress},
      {TConsoleEvent::kButtonPress, 2, MouseEvent::kRightPress},
      {TConsoleEvent::kButtonPress, 3, kNone},
      {TConsoleEvent::kButtonRelease, 1, MouseEvent::kLeftRelease},
      {TConsoleEvent::kButtonRelease, 2, MouseEvent::kRightRelease},
      {TConsoleEvent::kButtonRelease, 3, kNone},
      {TConsoleEvent::kMotion, 0, kNone},
      {TConsoleEvent::kMotion, 1, MouseEvent::kLeftDrag},
      {TConsoleEvent::kMotion, 2, MouseEvent::kRightDrag},
      {TConsoleEvent::kMotion, 3, kNone},
      {TConsoleEvent::kDoubleClick, 1, MouseEvent::kLeftDoubleClick},
      {TConsoleEvent::kDoubleClick, 2, MouseEvent::kRightPress},
      {TConsoleEvent::kDoubleClick, 3, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " button " + std::to_string(c.button));
    // Both shift states are set to the event's shift 4 before each Put, so no KC_SHIFTCHANGE comes
    // ahead of the mouse event and each pass sees exactly one result.
    g_shiftState = 4;
    g_reportedShiftState = 4;
    Put(c.type, c.button, 4, 12, 7);
    MouseEvent mouse;
    const KeyCode key = GetKey(&mouse, 0);
    if (c.kind == kNone) {
      EXPECT_EQ(key, KC_NONE);
      continue;
    }
    EXPECT_EQ(key, KC_MOUSE);
    EXPECT_EQ(mouse.kind, c.kind);
    EXPECT_EQ(mouse.column, 12);
    EXPECT_EQ(mouse.line, 7);
    EXPECT_EQ(mouse.shift, 4);
  }
}

// The wheel delta travels in the key field; both signs are checked to make sure it is kept signed.
TEST_F(ConsoleInput, WheelGivesKindSevenWithItsDelta) {
  for (int delta : {1, -1}) {
    SCOPED_TRACE(delta);
    g_shiftState = 2;
    g_reportedShiftState = 2;
    Put(TConsoleEvent::kWheel, delta, 2);
    MouseEvent mouse;
    EXPECT_EQ(GetKey(&mouse, 0), KC_MOUSE);
    EXPECT_EQ(mouse.kind, MouseEvent::kWheel);
    EXPECT_EQ(mouse.wheel, delta);
    EXPECT_EQ(mouse.shift, 2);
  }
}

// The key bar must learn of a modifier that only a mouse event carried.
TEST_F(ConsoleInput, MouseEventWithNewModifiersIsFollowedByAShiftChange) {
  // The press carries kShiftCtrl, which neither shift state holds yet, so GetKey gives KC_MOUSE,
  // then a KC_SHIFTCHANGE with the new modifiers, and only then the queued 'x'.
  Put(TConsoleEvent::kButtonPress, 1, kShiftCtrl, 3, 3);
  Put(TConsoleEvent::kKey, 'x');
  MouseEvent mouse;
  EXPECT_EQ(GetKey(&mouse, 0), KC_MOUSE);
  EXPECT_EQ(GetKey(&mouse, 0), KC_SHIFTCHANGE);
  EXPECT_EQ(mouse.shift, kShiftCtrl);
  EXPECT_EQ(GetKey(&mouse, 0), KeyCode('x'));
}

TEST_F(ConsoleInput, MouseEventWithoutARecordStillReportsTheMouse) {
  Put(TConsoleEvent::kButtonPress, 1);
  EXPECT_EQ(GetKey(nullptr, 0), KC_MOUSE);
}

TEST_F(ConsoleInput, TerminationRequest) {
  Put(TConsoleEvent::kTerminate, 0);
  EXPECT_EQ(GetKey(nullptr, 0), KC_TERMINATE);
}

// With nothing queued and a timeout of 0, GetKey returns at once after calling the idle hook
// exactly once.
TEST_F(ConsoleInput, PollingAnEmptyQueueGivesNothing) {
  int idle = 0;
  SetIdleHook([&idle] { ++idle; });
  EXPECT_EQ(GetKey(nullptr, 0), KC_NONE);
  EXPECT_EQ(idle, 1) << "the clock is not kept while polling";
  EXPECT_FALSE(KeyPressed());
}

// Each CheckEscape call consumes only the front event: the 'a' is taken and its shift 2 applied
// while the call still returns false, leaving Escape (27) for the next call; a mouse press is
// consumed the same way.
TEST_F(ConsoleInput, CheckEscapeTakesOneEvent) {
  EXPECT_FALSE(CheckEscape());

  Put(TConsoleEvent::kKey, 'a', 2);
  Put(TConsoleEvent::kKey, 27, 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_FALSE(CheckEscape());
  EXPECT_EQ(g_shiftState.load(), 2);
  EXPECT_EQ(console_.Queue().Count(), 1);
  EXPECT_TRUE(CheckEscape());
  EXPECT_FALSE(KeyPressed());

  Put(TConsoleEvent::kButtonPress, 1);
  EXPECT_FALSE(CheckEscape());
  EXPECT_FALSE(KeyPressed()) << "a mouse event was left behind";
}

// CloseRequested is expected to reach GetKey as key code 0x10044 with no modifiers, the code the
// test name ties to F10.
TEST_F(ConsoleInput, ClosingTheWindowAsksLikeF10) {
  console_.CloseRequested();
  MouseEvent mouse;
  EXPECT_EQ(GetKey(&mouse, 0), KeyCode(0x10044));
  EXPECT_EQ(mouse.shift, 0);
}

// DeliverKey queues a finished key code with its shift, and GetKey hands both back unchanged.
TEST_F(ConsoleInput, DeliveredKeysAreQueued) {
  console_.DeliverKey(KC_CTRL_LEFT, 2, 0);
  MouseEvent mouse;
  EXPECT_EQ(GetKey(&mouse, 0), KC_CTRL_LEFT);
  EXPECT_EQ(mouse.shift, 2);
}

}  // namespace
