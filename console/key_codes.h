/*
 * Defines the key codes that GetKey returns as plain 32-bit numbers, names the codes the program
 * tests, and gives the ShiftState bits that go with them.
 */
#pragma once
// The program's key-code space, modelled on the PC BIOS keyboard codes:
// characters below 0x10000, extended keys as 0x10000 + BIOS scan code, 0x20000
// added where Shift makes a separate combination.

#include <cstdint>

using KeyCode = uint32_t;

// Added to a scan code for an extended key, so KC_F1 is 0x1003B, that is kExtended + 0x3B.
constexpr KeyCode kExtended = 0x10000;
// Added on top of an extended code for a Shift combination, so KC_SHIFT_INSERT (0x30052) is
// KC_INSERT (0x10052) + 0x20000.
constexpr KeyCode kShiftFlag = 0x20000;

constexpr KeyCode KC_NONE = 0;
// Codes 0x10100 to 0x10103 lie past every extended key named here (the highest is 0x10093), so
// they cannot clash with them.
constexpr KeyCode KC_SHIFTCHANGE = 0x10100;
constexpr KeyCode KC_BACKSPACE = 0x10101;
constexpr KeyCode KC_CTRL_I = 0x10102;
constexpr KeyCode KC_CTRL_M = 0x10103;
constexpr KeyCode KC_CTRL_SHIFT_M = 0x30103;
// Both lie above every code built from kExtended and kShiftFlag, which ends at 0x3FFFF.
constexpr KeyCode KC_MOUSE = 0x200000;
constexpr KeyCode KC_TERMINATE = 0x800001;
constexpr KeyCode KC_CTRL_ALT_SPACE = 0x90039;

// Plain characters keep their own value; Ctrl+Enter gives 10 where Enter gives 13, matching the
// Return rows of the key table.
constexpr KeyCode KC_TAB = 9;
constexpr KeyCode KC_ENTER = 13;
constexpr KeyCode KC_CTRL_ENTER = 10;
constexpr KeyCode KC_ESC = 27;

// Extended keys without modifiers.
constexpr KeyCode KC_F1 = 0x1003B;
constexpr KeyCode KC_F2 = 0x1003C;
constexpr KeyCode KC_F3 = 0x1003D;
constexpr KeyCode KC_F4 = 0x1003E;
constexpr KeyCode KC_F5 = 0x1003F;
constexpr KeyCode KC_F6 = 0x10040;
constexpr KeyCode KC_F7 = 0x10041;
constexpr KeyCode KC_F8 = 0x10042;
constexpr KeyCode KC_F9 = 0x10043;
constexpr KeyCode KC_F10 = 0x10044;
constexpr KeyCode KC_F11 = 0x10085;
constexpr KeyCode KC_F12 = 0x10086;
constexpr KeyCode KC_HOME = 0x10047;
constexpr KeyCode KC_UP = 0x10048;
constexpr KeyCode KC_PGUP = 0x10049;
constexpr KeyCode KC_LEFT = 0x1004B;
constexpr KeyCode KC_RIGHT = 0x1004D;
constexpr KeyCode KC_END = 0x1004F;
constexpr KeyCode KC_DOWN = 0x10050;
constexpr KeyCode KC_PGDN = 0x10051;
constexpr KeyCode KC_INSERT = 0x10052;
constexpr KeyCode KC_DELETE = 0x10053;

// With Ctrl.
constexpr KeyCode KC_CTRL_LEFT = 0x10073;
constexpr KeyCode KC_CTRL_RIGHT = 0x10074;
constexpr KeyCode KC_CTRL_END = 0x10075;
constexpr KeyCode KC_CTRL_PGDN = 0x10076;
constexpr KeyCode KC_CTRL_HOME = 0x10077;
constexpr KeyCode KC_CTRL_PGUP = 0x10084;
constexpr KeyCode KC_CTRL_UP = 0x1008D;
constexpr KeyCode KC_CTRL_DOWN = 0x10091;
constexpr KeyCode KC_CTRL_INSERT = 0x10092;
constexpr KeyCode KC_CTRL_DELETE = 0x10093;
constexpr KeyCode KC_CTRL_F1 = 0x1005E;

// With Shift.
constexpr KeyCode KC_SHIFT_F1 = 0x30054;
constexpr KeyCode KC_SHIFT_TAB = 0x3000F;
constexpr KeyCode KC_SHIFT_INSERT = 0x30052;
constexpr KeyCode KC_SHIFT_DELETE = 0x30053;

// With Alt.
constexpr KeyCode KC_ALT_F1 = 0x10068;
constexpr KeyCode KC_ALT_BACKSPACE = 0x1000E;

// Grey keypad keys without modifiers.
constexpr KeyCode KC_GREY_PLUS = 0x40002B;
constexpr KeyCode KC_GREY_MINUS = 0x40002D;
constexpr KeyCode KC_GREY_STAR = 0x40002A;

// ShiftState bits.
constexpr int kShiftAlt = 1;
constexpr int kShiftCtrl = 2;
constexpr int kShiftShift = 4;
constexpr int kShiftNumLock = 8;
