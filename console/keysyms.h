#pragma once
// The X key symbols (GDK keyvals) that the key table names. Kept here so that
// key translation needs no GTK header and can be tested without a display.

#include <cstdint>

// The names are spelled as X spells them, so that a reader finds them in
// the X and GDK documentation.
// NOLINTBEGIN(readability-identifier-naming)
namespace keysym {
constexpr uint32_t BackSpace = 0xFF08, Tab = 0xFF09, Return = 0xFF0D, Escape = 0xFF1B, Delete = 0xFFFF;
constexpr uint32_t Home = 0xFF50, Left = 0xFF51, Up = 0xFF52, Right = 0xFF53, Down = 0xFF54;
constexpr uint32_t Page_Up = 0xFF55, Page_Down = 0xFF56, End = 0xFF57, Insert = 0xFF63, Break = 0xFF6B;
constexpr uint32_t ISO_Left_Tab = 0xFE20;
constexpr uint32_t KP_Enter = 0xFF8D, KP_Home = 0xFF95, KP_Left = 0xFF96, KP_Up = 0xFF97, KP_Right = 0xFF98;
constexpr uint32_t KP_Down = 0xFF99, KP_Page_Up = 0xFF9A, KP_Page_Down = 0xFF9B, KP_End = 0xFF9C;
constexpr uint32_t KP_Begin = 0xFF9D, KP_Insert = 0xFF9E, KP_Delete = 0xFF9F;
constexpr uint32_t KP_Multiply = 0xFFAA, KP_Add = 0xFFAB, KP_Subtract = 0xFFAD, KP_Decimal = 0xFFAE;
constexpr uint32_t KP_0 = 0xFFB0;  // KP_0..KP_9 are consecutive
constexpr uint32_t F1 = 0xFFBE;    // F1..F12 are consecutive
constexpr uint32_t F11 = 0xFFC8, F12 = 0xFFC9;
constexpr uint32_t Shift_L = 0xFFE1, Shift_R = 0xFFE2, Control_L = 0xFFE3, Control_R = 0xFFE4;
constexpr uint32_t Alt_L = 0xFFE9, Alt_R = 0xFFEA;
}  // namespace keysym

// GDK modifier mask bits.
namespace gdkmask {
constexpr uint32_t Shift = 1, Lock = 2, Control = 4, Mod1 = 8, Mod2 = 16;
}  // namespace gdkmask
// NOLINTEND(readability-identifier-naming)
