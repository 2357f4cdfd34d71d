/*
 * Maps a GDK key event to the program's key codes. TranslateKeyEvent folds a modifier key's own
 * change into the event's modifier state, and sends Break to an outcome of its own. It lowers
 * upper-case letters and looks the key up in kKeyTable through LookUpKey; on press, keys the table
 * does not know go to the input method. ShiftStateOfMask turns the GDK mask into ShiftState bits,
 * and BreakPressed raises the interrupt flag only when a long operation has armed it.
 */
#include "console/key_translation.h"

#include "console/input.h"
#include "console/keysyms.h"

namespace {

using namespace keysym;

// kAny matches every modifier set, while kNone is the empty set and matches only when no Shift,
// Ctrl or Alt is held.
constexpr int kAny = -1;
constexpr int kNone = 0;
// Modifier sets are written in GDK mask bits, so a row's mask compares directly with an event's
// state once kLookupMask has reduced it.
constexpr int kShift = int(gdkmask::Shift);
constexpr int kCtrl = int(gdkmask::Control);
constexpr int kAlt = int(gdkmask::Mod1);

// One row of the lookup table: a GDK keyval, the modifiers that must be held, and the key code it
// yields.
struct KeyTableEntry {
  uint32_t keyval;
  int mask;  // exact {Shift, Ctrl, Alt} set, or kAny
  // This need not be an extended code: Ctrl with a letter yields a control character, such as 0x01
  // for Ctrl+a, and Ctrl with a keypad digit yields a code from 0x40030 up.
  KeyCode code;
};

// Every (keyval, modifier set) pair occurs once.
const KeyTableEntry kKeyTable[] = {
    // No modifier.
    {F1 + 0, kNone, 0x1003B}, {F1 + 1, kNone, 0x1003C}, {F1 + 2, kNone, 0x1003D}, {F1 + 3, kNone, 0x1003E},
    {F1 + 4, kNone, 0x1003F}, {F1 + 5, kNone, 0x10040}, {F1 + 6, kNone, 0x10041}, {F1 + 7, kNone, 0x10042},
    {F1 + 8, kNone, 0x10043}, {F1 + 9, kNone, 0x10044}, {F11, kNone, 0x10085}, {F12, kNone, 0x10086},
    {Return, kNone, 0x0D}, {BackSpace, kNone, 0x10101}, {Tab, kNone, 0x09}, {Escape, kNone, 0x1B},
    {Delete, kNone, 0x10053}, {Home, kNone, 0x10047}, {Left, kNone, 0x1004B}, {Up, kNone, 0x10048},
    {Right, kNone, 0x1004D}, {Down, kNone, 0x10050}, {Page_Up, kNone, 0x10049}, {Page_Down, kNone, 0x10051},
    {End, kNone, 0x1004F}, {Insert, kNone, 0x10052},
    {KP_Add, kNone, 0x40002B}, {KP_Subtract, kNone, 0x40002D}, {KP_Multiply, kNone, 0x40002A},
    {KP_Enter, kNone, 0x0D}, {KP_Home, kNone, 0x10047}, {KP_Up, kNone, 0x10048}, {KP_Page_Up, kNone, 0x10049},
    {KP_Left, kNone, 0x1004B}, {KP_Right, kNone, 0x1004D}, {KP_End, kNone, 0x1004F}, {KP_Down, kNone, 0x10050},
    {KP_Page_Down, kNone, 0x10051}, {KP_Insert, kNone, 0x10052}, {KP_Delete, kNone, 0x10053},

    // Alt.
    {F1 + 0, kAlt, 0x10068}, {F1 + 1, kAlt, 0x10069}, {F1 + 2, kAlt, 0x1006A}, {F1 + 3, kAlt, 0x1006B},
    {F1 + 4, kAlt, 0x1006C}, {F1 + 5, kAlt, 0x1006D}, {F1 + 6, kAlt, 0x1006E}, {F1 + 7, kAlt, 0x1006F},
    {F1 + 8, kAlt, 0x10070}, {F1 + 9, kAlt, 0x10071}, {F11, kAlt, 0x1008B}, {F12, kAlt, 0x1008C},
    {Return, kAlt, 0x1001C}, {BackSpace, kAlt, 0x1000E}, {Left, kAlt, 0x1009B}, {Up, kAlt, 0x10098},
    {Right, kAlt, 0x1009D}, {Down, kAlt, 0x100A0}, {Home, kAlt, 0x10097},
    {'1', kAlt, 0x10078}, {'2', kAlt, 0x10079}, {'3', kAlt, 0x1007A}, {'4', kAlt, 0x1007B}, {'5', kAlt, 0x1007C},
    {'6', kAlt, 0x1007D}, {'7', kAlt, 0x1007E}, {'8', kAlt, 0x1007F}, {'9', kAlt, 0x10080}, {'0', kAlt, 0x10081},
    {'a', kAlt, 0x1001E}, {'b', kAlt, 0x10030}, {'c', kAlt, 0x1002E}, {'d', kAlt, 0x10020}, {'e', kAlt, 0x10012},
    {'f', kAlt, 0x10021}, {'g', kAlt, 0x10022}, {'h', kAlt, 0x10023}, {'i', kAlt, 0x10017}, {'j', kAlt, 0x10024},
    {'k', kAlt, 0x10025}, {'l', kAlt, 0x10026}, {'m', kAlt, 0x10032}, {'n', kAlt, 0x10031}, {'o', kAlt, 0x10018},
    {'p', kAlt, 0x10019}, {'q', kAlt, 0x10010}, {'r', kAlt, 0x10013}, {'s', kAlt, 0x1001F}, {'t', kAlt, 0x10014},
    {'u', kAlt, 0x10016}, {'v', kAlt, 0x1002F}, {'w', kAlt, 0x10011}, {'x', kAlt, 0x1002D}, {'y', kAlt, 0x10015},
    {'z', kAlt, 0x1002C},
    {'\\', kAlt, 0x1002B}, {'.', kAlt, 0x10034}, {',', kAlt, 0x10033}, {'[', kAlt, 0x1001A}, {']', kAlt, 0x1001B},
    {'-', kAlt, 0x10082}, {'=', kAlt, 0x10083}, {';', kAlt, 0x10027}, {'\'', kAlt, 0x10028}, {'#', kAlt, 0x3007A},
    {KP_Add, kAlt, 0x1004E}, {KP_Subtract, kAlt, 0x1004A},

    // Ctrl.
    {F1 + 0, kCtrl, 0x1005E}, {F1 + 1, kCtrl, 0x1005F}, {F1 + 2, kCtrl, 0x10060}, {F1 + 3, kCtrl, 0x10061},
    {F1 + 4, kCtrl, 0x10062}, {F1 + 5, kCtrl, 0x10063}, {F1 + 6, kCtrl, 0x10064}, {F1 + 7, kCtrl, 0x10065},
    {F1 + 8, kCtrl, 0x10066}, {F1 + 9, kCtrl, 0x10067}, {F11, kCtrl, 0x10089}, {F12, kCtrl, 0x1008A},
    {BackSpace, kCtrl, 0x7F}, {Delete, kCtrl, 0x10093}, {Home, kCtrl, 0x10077}, {Left, kCtrl, 0x10073},
    {Up, kCtrl, 0x1008D}, {Right, kCtrl, 0x10074}, {Down, kCtrl, 0x10091}, {Page_Up, kCtrl, 0x10084},
    {Page_Down, kCtrl, 0x10076}, {End, kCtrl, 0x10075}, {Insert, kCtrl, 0x10092}, {Return, kCtrl, 0x0A},
    {Tab, kCtrl, 0x10094},
    {'\\', kCtrl, 0x1C}, {'#', kCtrl, 0x1C}, {'-', kCtrl, 0x1F}, {'[', kCtrl, 0x1B}, {']', kCtrl, 0x1D},
    {'a', kCtrl, 0x01}, {'b', kCtrl, 0x02}, {'c', kCtrl, 0x03}, {'d', kCtrl, 0x04}, {'e', kCtrl, 0x05},
    {'f', kCtrl, 0x06}, {'g', kCtrl, 0x07}, {'h', kCtrl, 0x08}, {'i', kCtrl, 0x10102}, {'j', kCtrl, 0x0A},
    {'k', kCtrl, 0x0B}, {'l', kCtrl, 0x0C}, {'m', kCtrl, 0x10103}, {'n', kCtrl, 0x0E}, {'o', kCtrl, 0x0F},
    {'p', kCtrl, 0x10}, {'q', kCtrl, 0x11}, {'r', kCtrl, 0x12}, {'s', kCtrl, 0x13}, {'t', kCtrl, 0x14},
    {'u', kCtrl, 0x15}, {'v', kCtrl, 0x16}, {'w', kCtrl, 0x17}, {'x', kCtrl, 0x18}, {'y', kCtrl, 0x19},
    {'z', kCtrl, 0x1A},
    {' ', kCtrl, 0x20}, {KP_Add, kCtrl, 0x10090}, {KP_Subtract, kCtrl, 0x1008E},
    {KP_0 + 0, kCtrl, 0x40030}, {KP_0 + 1, kCtrl, 0x40031}, {KP_0 + 2, kCtrl, 0x40032}, {KP_0 + 3, kCtrl, 0x40033},
    {KP_0 + 4, kCtrl, 0x40034}, {KP_0 + 5, kCtrl, 0x40035}, {KP_0 + 6, kCtrl, 0x40036}, {KP_0 + 7, kCtrl, 0x40037},
    {KP_0 + 8, kCtrl, 0x40038}, {KP_0 + 9, kCtrl, 0x40039},
    {KP_Insert, kCtrl, 0x40030}, {KP_End, kCtrl, 0x40031}, {KP_Down, kCtrl, 0x40032},
    {KP_Page_Down, kCtrl, 0x40033}, {KP_Left, kCtrl, 0x40034}, {KP_Begin, kCtrl, 0x40035},
    {KP_Right, kCtrl, 0x40036}, {KP_Home, kCtrl, 0x40037}, {KP_Up, kCtrl, 0x40038}, {KP_Page_Up, kCtrl, 0x40039},
    {KP_Delete, kCtrl, 0x10093},

    // Shift.
    {F1 + 0, kShift, 0x30054}, {F1 + 1, kShift, 0x30055}, {F1 + 2, kShift, 0x30056}, {F1 + 3, kShift, 0x30057},
    {F1 + 4, kShift, 0x30058}, {F1 + 5, kShift, 0x30059}, {F1 + 6, kShift, 0x3005A}, {F1 + 7, kShift, 0x3005B},
    {F1 + 8, kShift, 0x3005C}, {F1 + 9, kShift, 0x3005D}, {F11, kShift, 0x30087}, {F12, kShift, 0x30088},
    {Left, kShift, 0x3004B}, {Up, kShift, 0x30048}, {Right, kShift, 0x3004D}, {Down, kShift, 0x30050},
    {ISO_Left_Tab, kShift, 0x3000F}, {Delete, kShift, 0x30053}, {Home, kShift, 0x30047},
    {Page_Up, kShift, 0x30049}, {Page_Down, kShift, 0x30051}, {End, kShift, 0x3004F}, {Insert, kShift, 0x30052},
    {Return, kShift, 0x0D},
    {KP_0 + 0, kShift, 0x30052}, {KP_0 + 1, kShift, 0x3004F}, {KP_0 + 2, kShift, 0x30050},
    {KP_0 + 3, kShift, 0x30051}, {KP_0 + 4, kShift, 0x3004B}, {KP_0 + 6, kShift, 0x3004D},
    {KP_0 + 7, kShift, 0x30047}, {KP_0 + 8, kShift, 0x30048}, {KP_0 + 9, kShift, 0x30049},
    {KP_Decimal, kShift, 0x30053},

    // Ctrl+Shift.
    {F1 + 0, kCtrl | kShift, 0x3005E}, {F1 + 1, kCtrl | kShift, 0x3005F}, {F1 + 2, kCtrl | kShift, 0x30060},
    {F1 + 3, kCtrl | kShift, 0x30061}, {F1 + 4, kCtrl | kShift, 0x30062}, {F1 + 5, kCtrl | kShift, 0x30063},
    {F1 + 6, kCtrl | kShift, 0x30064}, {F1 + 7, kCtrl | kShift, 0x30065}, {F1 + 8, kCtrl | kShift, 0x30066},
    {F1 + 9, kCtrl | kShift, 0x30067}, {F11, kCtrl | kShift, 0x30089}, {F12, kCtrl | kShift, 0x3008A},
    {'|', kCtrl | kShift, 0x2001C}, {Left, kCtrl | kShift, 0x30073}, {Right, kCtrl | kShift, 0x30074},
    {Home, kCtrl | kShift, 0x30077}, {End, kCtrl | kShift, 0x30075}, {Page_Up, kCtrl | kShift, 0x30084},
    {Page_Down, kCtrl | kShift, 0x30076}, {Insert, kCtrl | kShift, 0x30092},
    {'a', kCtrl | kShift, 0x20001}, {'f', kCtrl | kShift, 0x20006}, {'j', kCtrl | kShift, 0x2000A},
    {'l', kCtrl | kShift, 0x2000C}, {'m', kCtrl | kShift, 0x30103}, {'t', kCtrl | kShift, 0x20014},
    {'u', kCtrl | kShift, 0x20015}, {'y', kCtrl | kShift, 0x20019},
    {KP_Add, kCtrl | kShift, 0x30090}, {KP_Subtract, kCtrl | kShift, 0x3008E}, {Return, kCtrl | kShift, 0x3001C},
    {'\'', kCtrl | kShift, 0x2001C},
    {KP_0 + 0, kCtrl | kShift, 0x60030}, {KP_0 + 1, kCtrl | kShift, 0x60031}, {KP_0 + 2, kCtrl | kShift, 0x60032},
    {KP_0 + 3, kCtrl | kShift, 0x60033}, {KP_0 + 4, kCtrl | kShift, 0x60034}, {KP_0 + 5, kCtrl | kShift, 0x60035},
    {KP_0 + 6, kCtrl | kShift, 0x60036}, {KP_0 + 7, kCtrl | kShift, 0x60037}, {KP_0 + 8, kCtrl | kShift, 0x60038},
    {KP_0 + 9, kCtrl | kShift, 0x60039},
    {KP_Insert, kCtrl | kShift, 0x60030}, {KP_End, kCtrl | kShift, 0x60031}, {KP_Down, kCtrl | kShift, 0x60032},
    {KP_Page_Down, kCtrl | kShift, 0x60033}, {KP_Left, kCtrl | kShift, 0x60034},
    {KP_Begin, kCtrl | kShift, 0x60035}, {KP_Right, kCtrl | kShift, 0x60036}, {KP_Home, kCtrl | kShift, 0x60037},
    {KP_Up, kCtrl | kShift, 0x60038}, {KP_Page_Up, kCtrl | kShift, 0x60039},

    // Alt+Shift.
    {BackSpace, kAlt | kShift, 0x3000E},
    {F1 + 0, kAlt | kShift, 0x30068}, {F1 + 1, kAlt | kShift, 0x30069}, {F1 + 2, kAlt | kShift, 0x3006A},
    {F1 + 3, kAlt | kShift, 0x3006B}, {F1 + 4, kAlt | kShift, 0x3006C}, {F1 + 5, kAlt | kShift, 0x3006D},
    {F1 + 6, kAlt | kShift, 0x3006E}, {F1 + 7, kAlt | kShift, 0x3006F}, {F1 + 8, kAlt | kShift, 0x30070},
    {F1 + 9, kAlt | kShift, 0x30071}, {F11, kAlt | kShift, 0x3008B}, {F12, kAlt | kShift, 0x3008C},
    {'_', kAlt | kShift, 0x30082}, {'+', kAlt | kShift, 0x30083}, {'!', kAlt | kShift, 0x30078},
    {'@', kAlt | kShift, 0x30079}, {'#', kAlt | kShift, 0x3007A}, {'$', kAlt | kShift, 0x3007B},
    {'%', kAlt | kShift, 0x3007C}, {'^', kAlt | kShift, 0x3007D}, {'&', kAlt | kShift, 0x3007E},
    {'(', kAlt | kShift, 0x30080}, {')', kAlt | kShift, 0x30081}, {'{', kAlt | kShift, 0x3001A},
    {'}', kAlt | kShift, 0x3001B}, {'~', kAlt | kShift, 0x10029}, {':', kAlt | kShift, 0x30027},
    {'"', kAlt | kShift, 0x30028}, {'\'', kAlt | kShift, 0x10028},

    // Ctrl+Alt.
    {' ', kCtrl | kAlt, 0x90039},

    // Modifier keys alone, whatever else is held.
    {Alt_L, kAny, KC_SHIFTCHANGE}, {Alt_R, kAny, KC_SHIFTCHANGE}, {Control_L, kAny, KC_SHIFTCHANGE},
    {Control_R, kAny, KC_SHIFTCHANGE}, {Shift_L, kAny, KC_SHIFTCHANGE}, {Shift_R, kAny, KC_SHIFTCHANGE},
};

// The build fails whenever a row is added or removed until this count is changed to match.
static_assert(sizeof(kKeyTable) / sizeof(kKeyTable[0]) == 310, "the key table has 310 entries");

// NumLock (Mod2) and every other bit are dropped before lookup, so a key finds its row whether
// NumLock is on or not.
constexpr uint32_t kLookupMask = gdkmask::Shift | gdkmask::Control | gdkmask::Mod1;

// The bit a modifier key adds to or takes from the state; 0 for other keys.
uint32_t ModifierBit(uint32_t keyval) {
  // Both keys of a left and right pair give the same bit, so either one alone toggles it.
  switch (keyval) {
    case Shift_L:
    case Shift_R:
      return gdkmask::Shift;
    case Control_L:
    case Control_R:
      return gdkmask::Control;
    case Alt_L:
    case Alt_R:
      return gdkmask::Mod1;
    default:
      return 0;
  }
}

}  // namespace

// Scans the table in order and returns the first row whose keyval matches and whose mask is kAny
// or equals the held set exactly. Ctrl+Shift with 'a' therefore matches only the kCtrl | kShift
// row (0x20001) and never the kCtrl row.
KeyCode LookUpKey(uint32_t keyval, uint32_t mask) {
  const int wanted = int(mask & kLookupMask);
  for (const KeyTableEntry& e : kKeyTable)
    if (e.keyval == keyval && (e.mask == kAny || e.mask == wanted)) return e.code;
  // When no row matches, KC_NONE comes back, and TranslateKeyEvent then hands a pressed key to the
  // input method.
  return KC_NONE;
}

// With Control and Shift in the mask, this gives kShiftCtrl | kShiftShift, which is 6.
int ShiftStateOfMask(uint32_t mask) {
  int shift = 0;
  if (mask & gdkmask::Mod1) shift |= kShiftAlt;
  if (mask & gdkmask::Control) shift |= kShiftCtrl;
  if (mask & gdkmask::Shift) shift |= kShiftShift;
  // Mod2 is read here as NumLock even though LookUpKey ignores it.
  if (mask & gdkmask::Mod2) shift |= kShiftNumLock;
  return shift;
}

KeyTranslation TranslateKeyEvent(const KeyEventInfo& event) {
  KeyTranslation result;
  // Only this local copy of the event's state is adjusted.
  uint32_t state = event.state;
  // GDK reports the state before the event; a modifier key's own change is
  // folded in so that the state says what is held after it.
  const uint32_t modifier = ModifierBit(event.keyval);
  // XOR works both ways. Pressing Shift_L with nothing held turns 0 into Shift, and releasing it
  // clears the Shift bit that GDK still reported. For any other key the bit is 0 and the state
  // stays as it was.
  state ^= modifier;

  // Break is handled before the shift state is computed, so neither its press nor its release
  // touches the recorded shift state.
  if (event.keyval == Break) {
    // Only the press counts; a release returns the result as it was constructed.
    if (event.press) result.outcome = KeyTranslation::kBreak;
    return result;
  }
  // Releases of ordinary keys stop here; a modifier release goes on so that the shift state loses
  // the released key.
  if (!event.press && !modifier) return result;

  result.shift = ShiftStateOfMask(state);
  // This is set for every press and every modifier release that gets this far, including keys that
  // end up going to the input method.
  result.updatesShiftState = true;

  uint32_t keyval = event.keyval;
  // Shifted letters arrive as upper-case keyvals; lowering them lets the 'a' rows serve
  // Ctrl+Shift+A, which then finds the kCtrl | kShift row.
  if (keyval >= 'A' && keyval <= 'Z') keyval += 'a' - 'A';
  // The table result can still be replaced below. With Ctrl held and a hardware code from 10 to
  // 19, the keyval itself becomes the code, so Ctrl+1 gives '1' (0x31) even when Alt or Shift is
  // also held.
  KeyCode code = LookUpKey(keyval, state);
  // Ctrl with the digit row gives the digit (or its shifted sign) itself.
  if (event.hardwareCode >= 10 && event.hardwareCode <= 19 && (state & gdkmask::Control)) code = keyval;
  // With Alt held, the event's own character is passed along whether or not the table knew the
  // key.
  if (state & gdkmask::Mod1) result.character = wchar_t(event.unicode);

  // A key with no code is handed to the input method on press and ignored on release.
  if (code == KC_NONE) {
    result.outcome = event.press ? KeyTranslation::kToInputMethod : KeyTranslation::kIgnore;
    return result;
  }
  // Modifier keys reach this point through their kAny rows and come back as KC_SHIFTCHANGE with
  // the new shift state.
  result.outcome = KeyTranslation::kKey;
  result.code = code;
  return result;
}

// Moves g_interruptFlag from 1 to 2 atomically. At 0, or when it is already 2, the flag is left as
// it is, so Break with no long operation armed, or a second Break, changes nothing.
void BreakPressed() {
  int armed = 1;
  g_interruptFlag.compare_exchange_strong(armed, 2);
}
