#pragma once

// Box-drawing and block characters (U+2500..U+259F) drawn from a font leave
// hairline gaps between cells, so frames look broken. The window draws them
// from simple shapes instead. This module only works out the shapes, in
// pixels relative to the cell's top-left corner, so it can be tested without
// a display; console/gtk/box_painter draws them.
//
// What holds for every cell size:
//  - A horizontal arm of a given weight lies on the same rows in every
//    character and runs to x = 0 or x = w; vertical arms likewise on the same
//    columns up to y = 0 or y = h. So any arm meets the matching arm of the
//    neighbour cell.
//  - Double lines are two light strokes with a light-width gap; where double
//    lines meet, the strokes turn corners and leave the inner corners open,
//    as on a text-mode frame.
//  - Blocks are built from the boundaries round(n * k / 8), so pieces that
//    make up a cell together (upper and lower half, left seven eighths and
//    right eighth, opposite quadrants) tile it exactly.

bool IsBoxGlyph(wchar_t ch) noexcept;

struct BoxPrimitive {
  enum Kind : unsigned char { kRect, kLine, kArc };

  Kind kind = kRect;
  // Rect only: 255 is opaque; the shades are drawn as translucent full cells.
  unsigned char alpha = 255;

  // Rect: filled, pixel-exact, never antialiased.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  // Line: the centre line from (x0, y0) to (x1, y1).
  // Arc: centre (x0, y0), radius r, from angle a0 to a1 in radians, in
  // Cairo's sense (angles grow clockwise on screen because y grows down).
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double r = 0, a0 = 0, a1 = 0;
  // Line and Arc: stroke width, butt ends.
  double stroke = 0;
};

// No character needs more primitives than this.
constexpr int kMaxBoxPrimitives = 8;

// Stores the primitives that draw ch in a w x h pixel cell into out (at most
// maxOut of them) and returns how many there are. Returns 0 for characters
// outside the range and for cells smaller than 2x2 or larger than 4096x4096,
// which are left to the font. Lines and arcs lie inside the cell along their centre lines; their
// strokes may poke past the cell edge at a corner, so clip to the cell.
int BoxGlyphPrimitives(wchar_t ch, int w, int h, BoxPrimitive* out, int maxOut) noexcept;
