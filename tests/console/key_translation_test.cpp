/*
 * Checks TranslateKeyEvent against a table of keyboard events, each given as keyval, modifier
 * mask, hardware code and press flag, and the result it must give: a key code with shift and
 * character, a hand-off to the input method, a Break, or nothing. The expected shift values show
 * the encoding the translation uses: 1 for Alt, 2 for Ctrl, 4 for Shift and 8 for Num Lock,
 * combined by OR, while Caps Lock adds nothing (Ctrl+Alt+space gives 3, Ctrl+a with Num Lock gives
 * 10). A second test checks how BreakPressed moves g_interruptFlag.
 */
#include "console/key_translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/input.h"
#include "console/keysyms.h"

namespace {

using namespace keysym;
using Outcome = KeyTranslation::Outcome;

// Short aliases for the modifier masks keep each table row on one line; kCaps and kNum are the two
// lock modifiers.
constexpr uint32_t kS = gdkmask::Shift, kC = gdkmask::Control, kA = gdkmask::Mod1;
constexpr uint32_t kCaps = gdkmask::Lock, kNum = gdkmask::Mod2;

// One table row: the event fed in and what must come back. code is compared only for kKey, shift
// only for kKey and kToInputMethod, and character for every outcome, so rows that expect no
// character must give 0.
struct KeyCase {
  const char* name;
  KeyEventInfo event;  // keyval, state, hardware code, press, unicode
  Outcome outcome;
  KeyCode code;
  int shift;
  wchar_t character;
};

// Hardware code 38 is the A key, 10 the 1 key, 65 the space bar; 0 where it
// plays no part.
const KeyCase kKeyCases[] = {
    {"F1", {F1, 0, 67, true, 0}, Outcome::kKey, 0x1003B, 0, 0},
    {"Shift+F1", {F1, kS, 67, true, 0}, Outcome::kKey, 0x30054, 4, 0},
    {"Ctrl+Shift+A", {'A', kS | kC, 38, true, 'A'}, Outcome::kKey, 0x20001, 6, 0},
    {"Shift+A goes to the input method", {'A', kS, 38, true, 'A'}, Outcome::kToInputMethod, KC_NONE, 4, 0},
    {"a goes to the input method", {'a', 0, 38, true, 'a'}, Outcome::kToInputMethod, KC_NONE, 0, 0},
    {"Ctrl+I differs from Tab", {'i', kC, 31, true, 'i'}, Outcome::kKey, 0x10102, 2, 0},
    {"Tab", {Tab, 0, 23, true, 0}, Outcome::kKey, 9, 0, 0},
    {"Ctrl+M differs from Return", {'m', kC, 58, true, 'm'}, Outcome::kKey, 0x10103, 2, 0},
    {"Return", {Return, 0, 36, true, 0}, Outcome::kKey, 13, 0, 0},
    {"Ctrl+Return", {Return, kC, 36, true, 0}, Outcome::kKey, 0x0A, 2, 0},
    {"Alt+a carries its character", {'a', kA, 38, true, 'a'}, Outcome::kKey, 0x1001E, 1, L'a'},
    {"Ctrl+a with Caps Lock", {'a', kC | kCaps, 38, true, 'a'}, Outcome::kKey, 0x01, 2, 0},
    {"Ctrl+A from Caps Lock", {'A', kC | kCaps, 38, true, 'A'}, Outcome::kKey, 0x01, 2, 0},
    {"Caps Lock A goes to the input method", {'A', kCaps, 38, true, 'A'}, Outcome::kToInputMethod, KC_NONE, 0, 0},
    {"F1 with Num Lock", {F1, kNum, 67, true, 0}, Outcome::kKey, 0x1003B, 8, 0},
    {"Ctrl+a with Num Lock", {'a', kC | kNum, 38, true, 'a'}, Outcome::kKey, 0x01, 10, 0},
    {"Control_L press", {Control_L, 0, 37, true, 0}, Outcome::kKey, KC_SHIFTCHANGE, 2, 0},
    {"Control_L release", {Control_L, kC, 37, false, 0}, Outcome::kKey, KC_SHIFTCHANGE, 0, 0},
    {"Shift_R press with Ctrl held", {Shift_R, kC, 62, true, 0}, Outcome::kKey, KC_SHIFTCHANGE, 6, 0},
    {"Alt_L release with Shift held", {Alt_L, kA | kS, 64, false, 0}, Outcome::kKey, KC_SHIFTCHANGE, 4, 0},
    {"release of an ordinary key", {'a', 0, 38, false, 'a'}, Outcome::kIgnore, KC_NONE, 0, 0},
    {"release of F1", {F1, 0, 67, false, 0}, Outcome::kIgnore, KC_NONE, 0, 0},
    {"Ctrl+1 gives the digit", {'1', kC, 10, true, '1'}, Outcome::kKey, '1', 2, 0},
    {"Ctrl+Shift+1 gives the sign", {'!', kC | kS, 10, true, '!'}, Outcome::kKey, '!', 6, 0},
    {"Ctrl+0", {'0', kC, 19, true, '0'}, Outcome::kKey, '0', 2, 0},
    {"Alt+1 is in the table", {'1', kA, 10, true, '1'}, Outcome::kKey, 0x10078, 1, L'1'},
    {"Shift+Tab", {ISO_Left_Tab, kS, 23, true, 0}, Outcome::kKey, 0x3000F, 4, 0},
    {"Ctrl+KP_Insert", {KP_Insert, kC, 90, true, 0}, Outcome::kKey, 0x40030, 2, 0},
    {"Ctrl+Shift+KP_Insert", {KP_Insert, kC | kS, 90, true, 0}, Outcome::kKey, 0x60030, 6, 0},
    {"grey +", {KP_Add, 0, 86, true, '+'}, Outcome::kKey, 0x40002B, 0, 0},
    {"Alt+Shift+!", {'!', kA | kS, 10, true, '!'}, Outcome::kKey, 0x30078, 5, L'!'},
    {"Ctrl+Alt+space", {' ', kC | kA, 65, true, ' '}, Outcome::kKey, 0x90039, 3, L' '},
    {"Break", {Break, 0, 127, true, 0}, Outcome::kBreak, KC_NONE, 0, 0},
    {"Break release", {Break, 0, 127, false, 0}, Outcome::kIgnore, KC_NONE, 0, 0},
};

// The expected code goes into the trace in hex so a failing row shows both values in one base.
// updatesShiftState is required for every key and input-method outcome, including plain letters
// handed to the input method and releases of modifier keys.
TEST(KeyTranslation, EventsBecomeKeyCodes) {
  for (const KeyCase& c : kKeyCases) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", unsigned(c.code));
    SCOPED_TRACE(std::string(c.name) + " (expected " + code + ")");
    const KeyTranslation t = TranslateKeyEvent(c.event);
    EXPECT_EQ(t.outcome, c.outcome);
    if (c.outcome == Outcome::kKey) {
      EXPECT_EQ(t.code, c.code) << std::hex << "0x" << t.code;
    }
    if (c.outcome == Outcome::kKey || c.outcome == Outcome::kToInputMethod) {
      EXPECT_EQ(t.shift, c.shift);
      EXPECT_TRUE(t.updatesShiftState);
    }
    EXPECT_EQ(unsigned(t.character), unsigned(c.character));
  }
}

// Three cases: flag 0 stays 0 because nothing is armed, 1 becomes 2, and 2 stays 2. The global is
// reset to 0 afterwards so it does not carry over into other tests.
TEST(KeyTranslation, BreakInterruptsOnlyAnArmedOperation) {
  struct Case {
    int before, after;
  } const cases[] = {{0, 0}, {1, 2}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.before));
    g_interruptFlag = c.before;
    BreakPressed();
    EXPECT_EQ(g_interruptFlag.load(), c.after);
  }
  g_interruptFlag = 0;
}

}  // namespace
