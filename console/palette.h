#pragma once
#include <cstdint>

// The sixteen colours of the PC text mode, in the order that attribute nibbles
// index them (bit 4 red, 2 green, 1 blue; 8 brightens). Channels are 16 bits as
// GDK and Pango take them.
struct PaletteEntry {
  uint16_t red, green, blue;
};

extern const PaletteEntry kPalette[16];
