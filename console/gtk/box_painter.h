#pragma once

#include <cairomm/context.h>

// Draws a box-drawing or block character (see console/box_glyphs.h) into the
// cell whose top-left pixel is (x, y), with the context's current source.
// Straight parts are filled without antialiasing so they meet the next cell
// exactly; diagonals and arcs are antialiased and clipped to the cell. Apart
// from dropping any path under construction, the context is left as it was
// found. Whatever BoxGlyphPrimitives declines (other characters, degenerate
// cells) draws nothing.
void PaintBoxGlyph(const Cairo::RefPtr<Cairo::Context>& cr, wchar_t ch, int x, int y, int w, int h);
