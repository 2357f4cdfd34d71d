/*
 * Turns one box or block character into drawing primitives and paints them with Cairo in three
 * passes: all opaque rectangles in a single unantialiased fill, then each translucent shade as a
 * clipped paint at its alpha, then lines and arcs antialiased and clipped to the cell.
 */
#include "console/gtk/box_painter.h"

#include <algorithm>

#include "console/box_glyphs.h"

void PaintBoxGlyph(const Cairo::RefPtr<Cairo::Context>& cr, wchar_t ch, int x, int y, int w, int h) {
  BoxPrimitive prims[kMaxBoxPrimitives];
  // The count is capped at the array size, so the loops below index only within prims; zero or a
  // negative count means nothing to draw.
  int count = std::min(BoxGlyphPrimitives(ch, w, h, prims, kMaxBoxPrimitives), kMaxBoxPrimitives);
  if (count <= 0) return;

  cr->save();
  cr->begin_new_path();
  cr->translate(x, y);

  // All opaque rectangles go into one path and one fill.
  cr->set_antialias(Cairo::ANTIALIAS_NONE);
  bool haveRects = false;
  for (int i = 0; i < count; ++i) {
    const BoxPrimitive& p = prims[i];
    if (p.kind != BoxPrimitive::kRect || p.alpha != 255) continue;
    cr->rectangle(p.x, p.y, p.width, p.height);
    haveRects = true;
  }
  if (haveRects) cr->fill();

  // A shade keeps the caller's source (colour or pattern) and only weakens it.
  for (int i = 0; i < count; ++i) {
    const BoxPrimitive& p = prims[i];
    if (p.kind != BoxPrimitive::kRect || p.alpha == 255) continue;
    cr->save();
    cr->rectangle(p.x, p.y, p.width, p.height);
    cr->clip();
    cr->paint_with_alpha(p.alpha / 255.0);
    cr->restore();
  }

  bool haveStrokes = false;
  for (int i = 0; i < count && !haveStrokes; ++i) haveStrokes = prims[i].kind != BoxPrimitive::kRect;
  if (haveStrokes) {
    cr->rectangle(0, 0, w, h);
    cr->clip();
    cr->set_antialias(Cairo::ANTIALIAS_DEFAULT);
    cr->set_line_cap(Cairo::LINE_CAP_BUTT);
    for (int i = 0; i < count; ++i) {
      const BoxPrimitive& p = prims[i];
      if (p.kind == BoxPrimitive::kRect) continue;
      cr->set_line_width(p.stroke);
      if (p.kind == BoxPrimitive::kLine) {
        cr->move_to(p.x0, p.y0);
        cr->line_to(p.x1, p.y1);
      } else {
        cr->arc(p.x0, p.y0, p.r, p.a0, p.a1);
      }
      cr->stroke();
    }
  }
  // Pairs with the save at the top, undoing the translate, clip, antialias, line width and cap set
  // here.
  cr->restore();
}
