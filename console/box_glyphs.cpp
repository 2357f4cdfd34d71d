#include "console/box_glyphs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ordered so that a heavier line's band contains every lighter one's.
enum Weight : unsigned char { kNone, kLight, kHeavy, kDouble };

// Arm weights of U+2500..U+257F, one string per character: up, down, left,
// right; '.' none, 'l' light, 'h' heavy, 'd' double. Dashes, arcs and
// diagonals are drawn their own way, but their arms are listed too so their
// bands and fallbacks come from the same place.
constexpr char kArms[128][5] = {
    "..ll", "..hh", "ll..", "hh..", "..ll", "..hh", "ll..", "hh..",  // ─━│┃┄┅┆┇
    "..ll", "..hh", "ll..", "hh..", ".l.l", ".l.h", ".h.l", ".h.h",  // ┈┉┊┋┌┍┎┏
    ".ll.", ".lh.", ".hl.", ".hh.", "l..l", "l..h", "h..l", "h..h",  // ┐┑┒┓└┕┖┗
    "l.l.", "l.h.", "h.l.", "h.h.", "ll.l", "ll.h", "hl.l", "lh.l",  // ┘┙┚┛├┝┞┟
    "hh.l", "hl.h", "lh.h", "hh.h", "lll.", "llh.", "hll.", "lhl.",  // ┠┡┢┣┤┥┦┧
    "hhl.", "hlh.", "lhh.", "hhh.", ".lll", ".lhl", ".llh", ".lhh",  // ┨┩┪┫┬┭┮┯
    ".hll", ".hhl", ".hlh", ".hhh", "l.ll", "l.hl", "l.lh", "l.hh",  // ┰┱┲┳┴┵┶┷
    "h.ll", "h.hl", "h.lh", "h.hh", "llll", "llhl", "lllh", "llhh",  // ┸┹┺┻┼┽┾┿
    "hlll", "lhll", "hhll", "hlhl", "hllh", "lhhl", "lhlh", "hlhh",  // ╀╁╂╃╄╅╆╇
    "lhhh", "hhhl", "hhlh", "hhhh", "..ll", "..hh", "ll..", "hh..",  // ╈╉╊╋╌╍╎╏
    "..dd", "dd..", ".l.d", ".d.l", ".d.d", ".ld.", ".dl.", ".dd.",  // ═║╒╓╔╕╖╗
    "l..d", "d..l", "d..d", "l.d.", "d.l.", "d.d.", "ll.d", "dd.l",  // ╘╙╚╛╜╝╞╟
    "dd.d", "lld.", "ddl.", "ddd.", ".ldd", ".dll", ".ddd", "l.dd",  // ╠╡╢╣╤╥╦╧
    "d.ll", "d.dd", "lldd", "ddll", "dddd", ".l.l", ".ll.", "l.l.",  // ╨╩╪╫╬╭╮╯
    "l..l", "....", "....", "....", "..l.", "l...", "...l", ".l..",  // ╰╱╲╳╴╵╶╷
    "..h.", "h...", "...h", ".h..", "..lh", "lh..", "..hl", "hl..",  // ╸╹╺╻╼╽╾╿
};

struct Arms {
  Weight up, down, left, right;
};

Weight ToWeight(char c) {
  switch (c) {
    case 'l': return kLight;
    case 'h': return kHeavy;
    case 'd': return kDouble;
    default: return kNone;
  }
}

Arms ArmsOf(wchar_t ch) {
  const char* s = kArms[ch - 0x2500];
  return Arms{ToWeight(s[0]), ToWeight(s[1]), ToWeight(s[2]), ToWeight(s[3])};
}

struct Span {
  int lo;  // inclusive
  int hi;  // exclusive
};

// Where lines lie across one axis of n pixels. Every band is centred the same
// way, which is what makes arms of one weight land on the same pixels in
// every character.
struct Bands {
  Span band[4];     // indexed by Weight; kNone is the empty span at the middle
  Span stroke[2];   // the two strokes of a double line, nearer 0 first
};

Bands MakeBands(int n, int light) {
  Bands b;
  int mid = n / 2;
  b.band[kNone] = {mid, mid};
  for (int weight = kLight; weight <= kDouble; ++weight) {
    // Heavy is two light widths; double is light stroke, light gap, light
    // stroke, which keeps a single line crossing it centred in the gap.
    int thickness = light * weight;
    int lo = (n - thickness) / 2;
    b.band[weight] = {lo, lo + thickness};
  }
  b.stroke[0] = {b.band[kDouble].lo, b.band[kDouble].lo + light};
  b.stroke[1] = {b.band[kDouble].hi - light, b.band[kDouble].hi};
  return b;
}

int LightStroke(int w) { return std::max(1, (w + 4) / 8); }

// Boundary k of n split into eighths, rounded. Inner boundaries stay off the
// edges so that no eighth block vanishes in a tiny cell.
int Eighth(int n, int k) {
  if (k <= 0) return 0;
  if (k >= 8) return n;
  return std::clamp((n * k + 4) / 8, 1, n - 1);
}

// Collects primitives, clipped to the cell. Rects that line up are merged, so
// a straight line through a junction costs one fill.
class Builder {
 public:
  Builder(int w, int h) : w_(w), h_(h) {}

  void AddRect(int x0, int x1, int y0, int y1, unsigned char alpha = 255) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
    if (x0 >= x1 || y0 >= y1 || count_ == kCapacity) return;
    BoxPrimitive& p = items_[count_++];
    p = BoxPrimitive{};
    p.alpha = alpha;
    p.x = x0;
    p.y = y0;
    p.width = x1 - x0;
    p.height = y1 - y0;
  }

  // Along/across form, for code that handles both orientations at once.
  void AddBar(bool horizontal, Span along, Span across) {
    if (horizontal)
      AddRect(along.lo, along.hi, across.lo, across.hi);
    else
      AddRect(across.lo, across.hi, along.lo, along.hi);
  }

  void AddLine(double x0, double y0, double x1, double y1, double stroke) {
    if (count_ == kCapacity) return;
    BoxPrimitive& p = items_[count_++];
    p = BoxPrimitive{};
    p.kind = BoxPrimitive::kLine;
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    p.stroke = stroke;
  }

  void AddArc(double cx, double cy, double r, double a0, double a1, double stroke) {
    if (count_ == kCapacity) return;
    BoxPrimitive& p = items_[count_++];
    p = BoxPrimitive{};
    p.kind = BoxPrimitive::kArc;
    p.x0 = cx;
    p.y0 = cy;
    p.r = r;
    p.a0 = a0;
    p.a1 = a1;
    p.stroke = stroke;
  }

  int Finish(BoxPrimitive* out, int maxOut) {
    MergeRects();
    int n = std::min(count_, std::max(maxOut, 0));
    for (int i = 0; i < n; ++i) out[i] = items_[i];
    return count_;
  }

 private:
  static bool Mergeable(const BoxPrimitive& a, const BoxPrimitive& b) {
    if (a.kind != BoxPrimitive::kRect || b.kind != BoxPrimitive::kRect) return false;
    if (a.alpha != 255 || b.alpha != 255) return false;
    if (a.y == b.y && a.height == b.height)
      return a.x <= b.x + b.width && b.x <= a.x + a.width;
    if (a.x == b.x && a.width == b.width)
      return a.y <= b.y + b.height && b.y <= a.y + a.height;
    return false;
  }

  void MergeRects() {
    bool merged = true;
    while (merged) {
      merged = false;
      for (int i = 0; i < count_ && !merged; ++i) {
        for (int j = i + 1; j < count_ && !merged; ++j) {
          if (!Mergeable(items_[i], items_[j])) continue;
          BoxPrimitive& a = items_[i];
          const BoxPrimitive& b = items_[j];
          int x1 = std::max(a.x + a.width, b.x + b.width);
          int y1 = std::max(a.y + a.height, b.y + b.height);
          a.x = std::min(a.x, b.x);
          a.y = std::min(a.y, b.y);
          a.width = x1 - a.x;
          a.height = y1 - a.y;
          items_[j] = items_[--count_];
          merged = true;
        }
      }
    }
  }

  // Room for every arm stroke of ╬ before merging, with margin.
  static constexpr int kCapacity = 16;
  int w_;
  int h_;
  BoxPrimitive items_[kCapacity];
  int count_ = 0;
};

// One arm, seen along its own axis: a left or right arm runs along x and is
// crossed by the up and down arms, an up or down arm runs along y and is
// crossed by the left and right arms. 'toEnd' is true for the arm that runs
// from the middle to the far edge (right, down). sideLo and sideHi are the
// crossing arms on the low and high side across (up/down for a horizontal arm,
// left/right for a vertical one).
struct ArmPlace {
  bool horizontal;
  bool toEnd;
  Weight self, opposite, sideLo, sideHi;
};

void DrawArm(Builder& out, const ArmPlace& a, const Bands& along, const Bands& across, int length) {
  if (a.self == kNone) return;
  Weight crossing = std::max(a.sideLo, a.sideHi);
  const Span& cover = along.band[crossing];

  // Where the arm stops: at the near stroke of a double crossing line when it
  // should only touch that line, otherwise past the far side of everything
  // crossing it so the joint is solid. With nothing crossing, that is the
  // middle, where the opposite arm starts.
  auto reach = [&](bool stopAtNearStroke) {
    if (stopAtNearStroke)
      return a.toEnd ? Span{along.stroke[1].lo, length} : Span{0, along.stroke[0].hi};
    return a.toEnd ? Span{cover.lo, length} : Span{0, cover.hi};
  };

  if (a.self != kDouble) {
    // A single line that only touches a double line through the cell (╟)
    // ends at the nearer stroke; between the strokes is the gap.
    bool tee = a.sideLo == kDouble && a.sideHi == kDouble && a.opposite == kNone;
    out.AddBar(a.horizontal, reach(tee), across.band[a.self]);
    return;
  }
  // Each stroke of a double arm turns into the stroke of a double crossing
  // arm on its own side, which forms a corner and leaves the middle open
  // (╬, ╦, the inner corner of ╔); with nothing double on that side it runs
  // across to close the outer corner or carry on to the opposite arm.
  out.AddBar(a.horizontal, reach(a.sideLo == kDouble), across.stroke[0]);
  out.AddBar(a.horizontal, reach(a.sideHi == kDouble), across.stroke[1]);
}

void DrawArms(Builder& out, const Arms& arms, const Bands& cols, const Bands& rows, int w, int h) {
  DrawArm(out, {true, false, arms.left, arms.right, arms.up, arms.down}, cols, rows, w);
  DrawArm(out, {true, true, arms.right, arms.left, arms.up, arms.down}, cols, rows, w);
  DrawArm(out, {false, false, arms.up, arms.down, arms.left, arms.right}, rows, cols, h);
  DrawArm(out, {false, true, arms.down, arms.up, arms.left, arms.right}, rows, cols, h);
}

// Dashes share the solid line's band. The gaps are split over both ends of
// each dash, so the gap where two cells meet is as wide as the gaps inside.
// A cell too short for every dash gets fewer, each still a pixel or more.
void DrawDashes(Builder& out, bool horizontal, Weight weight, int dashes, const Bands& across,
                int length) {
  while (dashes > 1 && length < 2 * dashes) --dashes;
  int gap = 0;
  if (length >= 2) {
    int rounded = (length + (3 * dashes) / 2) / (3 * dashes);
    gap = std::clamp(rounded, 1, length / dashes - 1);
  }
  for (int k = 0; k < dashes; ++k) {
    int start = (2 * length * k + dashes) / (2 * dashes);
    int end = (2 * length * (k + 1) + dashes) / (2 * dashes);
    out.AddBar(horizontal, Span{start + gap / 2, end - (gap - gap / 2)}, across.band[weight]);
  }
}

// A quarter circle centred on the light line, joined to the cell edges by
// short straight pieces so the edges stay pixel-exact.
bool DrawArc(Builder& out, wchar_t ch, const Bands& cols, const Bands& rows, int light, int w,
             int h) {
  double xc = cols.band[kLight].lo + light / 2.0;
  double yc = rows.band[kLight].lo + light / 2.0;
  // Keep at least one straight pixel at each edge, and make the arc end on a
  // pixel boundary where the straight piece starts.
  double room = std::min({xc, w - xc, yc, h - yc}) - 1;
  double frac = (light % 2) ? 0.5 : 0.0;
  double r = std::floor(room - frac) + frac;
  if (r < 0.5) return false;

  bool right = ch == 0x256D || ch == 0x2570;
  bool down = ch == 0x256D || ch == 0x256E;
  double cx = right ? xc + r : xc - r;
  double cy = down ? yc + r : yc - r;
  int ex = static_cast<int>(std::lround(cx));
  int ey = static_cast<int>(std::lround(cy));
  const Span& hband = rows.band[kLight];
  const Span& vband = cols.band[kLight];
  if (right)
    out.AddRect(ex, w, hband.lo, hband.hi);
  else
    out.AddRect(0, ex, hband.lo, hband.hi);
  if (down)
    out.AddRect(vband.lo, vband.hi, ey, h);
  else
    out.AddRect(vband.lo, vband.hi, 0, ey);

  // Angles of the two ends, seen from the centre: the horizontal end is
  // straight up or down from it, the vertical end straight left or right.
  double a0 = 0;
  if (right && down) a0 = kPi;             // ╭ from the left end up to the top
  if (!right && down) a0 = 1.5 * kPi;      // ╮ from the top round to the right
  if (!right && !down) a0 = 0;             // ╯ from the right down to the bottom
  if (right && !down) a0 = 0.5 * kPi;      // ╰ from the bottom round to the left
  out.AddArc(cx, cy, r, a0, a0 + 0.5 * kPi, light);
  return true;
}

// Blocks use only the eighth boundaries, so blocks that should meet share a
// boundary and never overlap or leave a row between them.
void DrawBlock(Builder& out, wchar_t ch, int w, int h) {
  if (ch == 0x2580) {
    out.AddRect(0, w, 0, Eighth(h, 4));
  } else if (ch >= 0x2581 && ch <= 0x2588) {  // lower eighths up to the full block
    out.AddRect(0, w, Eighth(h, 8 - (ch - 0x2580)), h);
  } else if (ch >= 0x2589 && ch <= 0x258F) {  // left seven eighths down to one
    out.AddRect(0, Eighth(w, 8 - (ch - 0x2588)), 0, h);
  } else if (ch == 0x2590) {
    out.AddRect(Eighth(w, 4), w, 0, h);
  } else if (ch >= 0x2591 && ch <= 0x2593) {  // light, medium, dark shade
    out.AddRect(0, w, 0, h, static_cast<unsigned char>(64 * (ch - 0x2590)));
  } else if (ch == 0x2594) {
    out.AddRect(0, w, 0, Eighth(h, 1));
  } else if (ch == 0x2595) {
    out.AddRect(Eighth(w, 7), w, 0, h);
  } else {
    // Quadrants U+2596..U+259F as bit sets: 1 upper left, 2 upper right,
    // 4 lower left, 8 lower right.
    static const unsigned char kQuadrants[10] = {4,         8,         1, 1 | 4 | 8, 1 | 8,
                                                 1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4,     2 | 4 | 8};
    unsigned bits = kQuadrants[ch - 0x2596];
    int mx = Eighth(w, 4);
    int my = Eighth(h, 4);
    if (bits & 1) out.AddRect(0, mx, 0, my);
    if (bits & 2) out.AddRect(mx, w, 0, my);
    if (bits & 4) out.AddRect(0, mx, my, h);
    if (bits & 8) out.AddRect(mx, w, my, h);
  }
}

}  // namespace

bool IsBoxGlyph(wchar_t ch) noexcept { return ch >= 0x2500 && ch <= 0x259F; }

int BoxGlyphPrimitives(wchar_t ch, int w, int h, BoxPrimitive* out, int maxOut) noexcept {
  // Beyond 4096 the eighths arithmetic could overflow; no font is that big.
  if (!IsBoxGlyph(ch) || w < 2 || h < 2 || w > 4096 || h > 4096) return 0;
  Builder b(w, h);
  if (ch >= 0x2580) {
    DrawBlock(b, ch, w, h);
    return b.Finish(out, maxOut);
  }

  int light = LightStroke(w);
  Bands cols = MakeBands(w, light);
  Bands rows = MakeBands(h, light);
  Arms arms = ArmsOf(ch);
  switch (ch) {
    case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C: case 0x254D:
      DrawDashes(b, true, arms.left, ch >= 0x254C ? 2 : ch >= 0x2508 ? 4 : 3, rows, w);
      break;
    case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E: case 0x254F:
      DrawDashes(b, false, arms.up, ch >= 0x254C ? 2 : ch >= 0x2508 ? 4 : 3, cols, h);
      break;
    case 0x256D: case 0x256E: case 0x256F: case 0x2570:
      // Too small a cell for a curve: a square corner still joins.
      if (!DrawArc(b, ch, cols, rows, light, w, h)) DrawArms(b, arms, cols, rows, w, h);
      break;
    case 0x2571: b.AddLine(w, 0, 0, h, light); break;
    case 0x2572: b.AddLine(0, 0, w, h, light); break;
    case 0x2573:
      b.AddLine(w, 0, 0, h, light);
      b.AddLine(0, 0, w, h, light);
      break;
    default: DrawArms(b, arms, cols, rows, w, h); break;
  }
  return b.Finish(out, maxOut);
}
