#include "console/box_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct CellSize {
  int w;
  int h;
};

// Odd and even, from a tiny cell up to a big font.
const CellSize kSizes[] = {{4, 8},   {5, 10},  {6, 13},  {7, 14},  {8, 16},  {9, 18},  {10, 20},
                           {11, 23}, {12, 25}, {13, 27}, {16, 32}, {20, 41}, {40, 80}};

std::string Describe(wchar_t ch) {
  char buf[32];
  unsigned c = static_cast<unsigned>(ch);
  if (c >= 0x800 && c <= 0xFFFF)
    std::snprintf(buf, sizeof buf, "U+%04X %c%c%c", c, 0xE0 | (c >> 12), 0x80 | ((c >> 6) & 0x3F),
                  0x80 | (c & 0x3F));
  else
    std::snprintf(buf, sizeof buf, "U+%04X", c);
  return buf;
}

std::string Describe(CellSize cell) { return std::to_string(cell.w) + "x" + std::to_string(cell.h); }

std::vector<BoxPrimitive> Primitives(wchar_t ch, CellSize cell) {
  BoxPrimitive buf[kMaxBoxPrimitives];
  int n = BoxGlyphPrimitives(ch, cell.w, cell.h, buf, kMaxBoxPrimitives);
  return std::vector<BoxPrimitive>(buf, buf + std::clamp(n, 0, kMaxBoxPrimitives));
}

bool IsDash(wchar_t ch) {
  return (ch >= 0x2504 && ch <= 0x250B) || (ch >= 0x254C && ch <= 0x254F);
}
bool IsDiagonal(wchar_t ch) { return ch >= 0x2571 && ch <= 0x2573; }

// A pixel grid holding cells of one size; each pixel counts how many shapes
// cover it, so overlaps show up as 2.
class Canvas {
 public:
  Canvas(CellSize cell, int columns, int lines)
      : cell_(cell), w_(cell.w * columns), h_(cell.h * lines), px_(w_ * h_, 0) {}

  // Rows of characters; a space is an empty cell.
  static Canvas FromText(CellSize cell, const std::vector<std::wstring>& text) {
    Canvas c(cell, static_cast<int>(text[0].size()), static_cast<int>(text.size()));
    for (size_t line = 0; line < text.size(); ++line)
      for (size_t col = 0; col < text[line].size(); ++col)
        if (text[line][col] != L' ') c.Draw(text[line][col], static_cast<int>(col), static_cast<int>(line));
    return c;
  }

  // Rectangles are filled exactly. Curves are sampled at pixel centres, which
  // is close enough for checking that shapes connect.
  void Draw(wchar_t ch, int col, int line) {
    int ox = col * cell_.w;
    int oy = line * cell_.h;
    for (const BoxPrimitive& p : Primitives(ch, cell_)) {
      for (int y = 0; y < cell_.h; ++y) {
        for (int x = 0; x < cell_.w; ++x) {
          if (Covers(p, x + 0.5, y + 0.5)) ++px_[(oy + y) * w_ + ox + x];
        }
      }
    }
  }

  int Width() const { return w_; }
  int Height() const { return h_; }
  int At(int x, int y) const { return px_[y * w_ + x]; }

  std::vector<int> RowsCoveredAt(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < h_; ++y)
      if (At(x, y)) rows.push_back(y);
    return rows;
  }
  std::vector<int> ColumnsCoveredAt(int y) const {
    std::vector<int> cols;
    for (int x = 0; x < w_; ++x)
      if (At(x, y)) cols.push_back(x);
    return cols;
  }

  // Connected areas of covered (ink) or uncovered pixels. Ink joins through
  // corners too, blank only through edges, so a closed line of ink always
  // separates the blank inside from the blank outside.
  int Components(bool ink) const {
    std::vector<char> seen(px_.size(), 0);
    int count = 0;
    for (int start = 0; start < w_ * h_; ++start) {
      if (seen[start] || (px_[start] != 0) != ink) continue;
      ++count;
      std::vector<int> stack{start};
      seen[start] = 1;
      while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        int x = i % w_, y = i / w_;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (!ink && dx != 0 && dy != 0)) continue;
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            int j = ny * w_ + nx;
            if (seen[j] || (px_[j] != 0) != ink) continue;
            seen[j] = 1;
            stack.push_back(j);
          }
        }
      }
    }
    return count;
  }

 private:
  static bool Covers(const BoxPrimitive& p, double x, double y) {
    switch (p.kind) {
      case BoxPrimitive::kRect:
        return x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
      case BoxPrimitive::kLine: {
        double dx = p.x1 - p.x0, dy = p.y1 - p.y0;
        double t = ((x - p.x0) * dx + (y - p.y0) * dy) / (dx * dx + dy * dy);
        if (t < 0 || t > 1) return false;
        return std::hypot(x - (p.x0 + t * dx), y - (p.y0 + t * dy)) <= p.stroke / 2 + 1e-9;
      }
      case BoxPrimitive::kArc: {
        double d = std::hypot(x - p.x0, y - p.y0);
        if (std::fabs(d - p.r) > p.stroke / 2 + 1e-9) return false;
        double a = std::atan2(y - p.y0, x - p.x0);
        while (a < p.a0) a += 2 * kPi;
        return a <= p.a1 + 1e-9;
      }
    }
    return false;
  }

  CellSize cell_;
  int w_;
  int h_;
  std::vector<int> px_;
};

// Four pixels cannot hold a double line (three pixels) with a blank column
// on either side, so there a double vertical stroke lies on the cell edge and
// edges cannot be told apart by their pixels.
bool RoomForDouble(CellSize cell) { return cell.w >= 5; }

// Rows covered at the edges of one cell, in the order up, down, left, right:
// columns of the top and bottom rows, rows of the leftmost and rightmost
// columns.
struct Edges {
  std::vector<int> side[4];
};

Edges EdgesOf(wchar_t ch, CellSize cell) {
  Canvas c(cell, 1, 1);
  c.Draw(ch, 0, 0);
  return Edges{{c.ColumnsCoveredAt(0), c.ColumnsCoveredAt(cell.h - 1), c.RowsCoveredAt(0),
                c.RowsCoveredAt(cell.w - 1)}};
}

// What each edge of a character joins: '.' nothing, or the weight of the
// plain line (─━═ across, │┃║ down) whose pixels it matches exactly; '?'
// when it matches none, which would leave a step or a gap at the join.
std::string ArmsOf(wchar_t ch, CellSize cell) {
  const Edges across[3] = {EdgesOf(0x2500, cell), EdgesOf(0x2501, cell), EdgesOf(0x2550, cell)};
  const Edges down[3] = {EdgesOf(0x2502, cell), EdgesOf(0x2503, cell), EdgesOf(0x2551, cell)};
  const char kWeights[] = "lhd";
  Edges e = EdgesOf(ch, cell);
  std::string arms;
  for (int side = 0; side < 4; ++side) {
    const Edges* plain = side < 2 ? down : across;
    char found = e.side[side].empty() ? '.' : '?';
    for (int weight = 0; weight < 3; ++weight)
      if (!e.side[side].empty() && e.side[side] == plain[weight].side[side]) found = kWeights[weight];
    arms += found;
  }
  return arms;
}

// Lengths of the runs of consecutive values, e.g. {3,4,5,9} -> {3,1}.
std::vector<int> Runs(const std::vector<int>& v) {
  std::vector<int> runs;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i == 0 || v[i] != v[i - 1] + 1)
      runs.push_back(1);
    else
      ++runs.back();
  }
  return runs;
}

TEST(BoxGlyphs, IgnoresWhatIsNotABoxGlyphOrNotACell) {
  struct Case {
    wchar_t ch;
    int w, h;
    bool isBox;
    bool drawn;
  } cases[] = {
      {L'A', 10, 20, false, false},   {0x24FF, 10, 20, false, false}, {0x25A0, 10, 20, false, false},
      {0x2500, 10, 20, true, true},   {0x259F, 10, 20, true, true},   {0x2500, 1, 20, true, false},
      {0x2588, 10, 1, true, false},   {0x253C, 0, 0, true, false},    {0x2554, -8, 16, true, false},
      {0x2554, 5000, 20, true, false}, {0x2588, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.ch) + " in " + std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(c.isBox, IsBoxGlyph(c.ch));
    BoxPrimitive buf[kMaxBoxPrimitives];
    EXPECT_EQ(c.drawn, BoxGlyphPrimitives(c.ch, c.w, c.h, buf, kMaxBoxPrimitives) > 0);
  }
}

TEST(BoxGlyphs, EveryCharacterDrawsWithinTheCell) {
  const double eps = 1e-9;
  for (CellSize cell : kSizes) {
    for (wchar_t ch = 0x2500; ch <= 0x259F; ++ch) {
      SCOPED_TRACE(Describe(ch) + " in " + Describe(cell));
      BoxPrimitive buf[kMaxBoxPrimitives];
      int n = BoxGlyphPrimitives(ch, cell.w, cell.h, buf, kMaxBoxPrimitives);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, kMaxBoxPrimitives);
      for (int i = 0; i < n; ++i) {
        const BoxPrimitive& p = buf[i];
        switch (p.kind) {
          case BoxPrimitive::kRect:
            EXPECT_GT(p.width, 0);
            EXPECT_GT(p.height, 0);
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.x + p.width, cell.w);
            EXPECT_LE(p.y + p.height, cell.h);
            break;
          case BoxPrimitive::kLine:
            EXPECT_GT(p.stroke, 0);
            for (double x : {p.x0, p.x1}) EXPECT_TRUE(x >= -eps && x <= cell.w + eps) << x;
            for (double y : {p.y0, p.y1}) EXPECT_TRUE(y >= -eps && y <= cell.h + eps) << y;
            break;
          case BoxPrimitive::kArc:
            EXPECT_GT(p.stroke, 0);
            EXPECT_GE(p.r, p.stroke / 2);
            // The stroke's outer edge along the whole sweep stays inside.
            for (int step = 0; step <= 16; ++step) {
              double a = p.a0 + (p.a1 - p.a0) * step / 16;
              double x = p.x0 + (p.r + p.stroke / 2) * std::cos(a);
              double y = p.y0 + (p.r + p.stroke / 2) * std::sin(a);
              EXPECT_TRUE(x >= -eps && x <= cell.w + eps && y >= -eps && y <= cell.h + eps)
                  << "angle " << a << " reaches " << x << "," << y;
            }
            break;
        }
      }
    }
  }
}

TEST(BoxGlyphs, ReportsTheFullCountButStoresNoMoreThanAsked) {
  BoxPrimitive full[kMaxBoxPrimitives];
  int n = BoxGlyphPrimitives(0x256C, 10, 20, full, kMaxBoxPrimitives);
  ASSERT_GT(n, 1);
  BoxPrimitive two[2];
  two[1].x = -77;
  EXPECT_EQ(n, BoxGlyphPrimitives(0x256C, 10, 20, two, 1));
  EXPECT_EQ(-77, two[1].x);
  EXPECT_EQ(n, BoxGlyphPrimitives(0x256C, 10, 20, nullptr, 0));
}

// Any edge that carries an arm matches the plain line of some weight pixel
// for pixel, so whatever the neighbour is, arms of one weight meet without a
// step; and an edge without an arm stays blank.
TEST(BoxGlyphs, EveryArmMeetsThePlainLineOfItsWeight) {
  for (CellSize cell : kSizes) {
    if (!RoomForDouble(cell)) continue;
    for (wchar_t ch = 0x2500; ch <= 0x257F; ++ch) {
      if (IsDash(ch) || IsDiagonal(ch)) continue;
      SCOPED_TRACE(Describe(ch) + " in " + Describe(cell));
      EXPECT_EQ(std::string::npos, ArmsOf(ch, cell).find('?')) << ArmsOf(ch, cell);
    }
  }
}

// The weights come from the characters' names; these are the ones whose
// names are easiest to misread.
TEST(BoxGlyphs, ArmsHaveTheWeightsTheNamesGive) {
  struct Case {
    wchar_t ch;
    const char* arms;  // up, down, left, right
  } cases[] = {
      {0x2500, "..ll"},  // ─ LIGHT HORIZONTAL
      {0x2503, "hh.."},  // ┃ HEAVY VERTICAL
      {0x250D, ".l.h"},  // ┍ DOWN LIGHT AND RIGHT HEAVY
      {0x2512, ".hl."},  // ┒ DOWN HEAVY AND LEFT LIGHT
      {0x2519, "l.h."},  // ┙ UP LIGHT AND LEFT HEAVY
      {0x251E, "hl.l"},  // ┞ UP HEAVY AND RIGHT DOWN LIGHT
      {0x2521, "hl.h"},  // ┡ DOWN LIGHT AND RIGHT UP HEAVY
      {0x2526, "hll."},  // ┦ UP HEAVY AND LEFT DOWN LIGHT
      {0x252A, "lhh."},  // ┪ UP LIGHT AND LEFT DOWN HEAVY
      {0x252D, ".lhl"},  // ┭ LEFT HEAVY AND RIGHT DOWN LIGHT
      {0x2532, ".hlh"},  // ┲ LEFT LIGHT AND RIGHT DOWN HEAVY
      {0x2535, "l.hl"},  // ┵ LEFT HEAVY AND RIGHT UP LIGHT
      {0x253A, "h.lh"},  // ┺ LEFT LIGHT AND RIGHT UP HEAVY
      {0x253F, "llhh"},  // ┿ VERTICAL LIGHT AND HORIZONTAL HEAVY
      {0x2540, "hlll"},  // ╀ UP HEAVY AND DOWN HORIZONTAL LIGHT
      {0x2543, "hlhl"},  // ╃ LEFT UP HEAVY AND RIGHT DOWN LIGHT
      {0x2546, "lhlh"},  // ╆ RIGHT DOWN HEAVY AND LEFT UP LIGHT
      {0x2547, "hlhh"},  // ╇ DOWN LIGHT AND UP HORIZONTAL HEAVY
      {0x254A, "hhlh"},  // ╊ LEFT LIGHT AND RIGHT VERTICAL HEAVY
      {0x2552, ".l.d"},  // ╒ DOWN SINGLE AND RIGHT DOUBLE
      {0x2553, ".d.l"},  // ╓ DOWN DOUBLE AND RIGHT SINGLE
      {0x2557, ".dd."},  // ╗ DOUBLE DOWN AND LEFT
      {0x255B, "l.d."},  // ╛ UP SINGLE AND LEFT DOUBLE
      {0x255C, "d.l."},  // ╜ UP DOUBLE AND LEFT SINGLE
      {0x255F, "dd.l"},  // ╟ VERTICAL DOUBLE AND RIGHT SINGLE
      {0x2561, "lld."},  // ╡ VERTICAL SINGLE AND LEFT DOUBLE
      {0x2564, ".ldd"},  // ╤ DOWN SINGLE AND HORIZONTAL DOUBLE
      {0x2568, "d.ll"},  // ╨ UP DOUBLE AND HORIZONTAL SINGLE
      {0x256B, "ddll"},  // ╫ VERTICAL DOUBLE AND HORIZONTAL SINGLE
      {0x256C, "dddd"},  // ╬ DOUBLE VERTICAL AND HORIZONTAL
      {0x256D, ".l.l"},  // ╭ LIGHT ARC DOWN AND RIGHT
      {0x256F, "l.l."},  // ╯ LIGHT ARC UP AND LEFT
      {0x2574, "..l."},  // ╴ LIGHT LEFT
      {0x2579, "h..."},  // ╹ HEAVY UP
      {0x257C, "..lh"},  // ╼ LIGHT LEFT AND HEAVY RIGHT
      {0x257F, "hl.."},  // ╿ HEAVY UP AND LIGHT DOWN
  };
  for (CellSize cell : kSizes) {
    if (!RoomForDouble(cell)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(Describe(c.ch) + " in " + Describe(cell));
      EXPECT_EQ(c.arms, ArmsOf(c.ch, cell));
    }
  }
}

// Unicode has one character for each of the 80 ways to put light and heavy
// arms on a cell, and its double-line characters are a set that mirroring
// and turning the cell maps onto itself. Two characters drawn alike, or a
// missing mirror image, means some character has the wrong arms.
TEST(BoxGlyphs, EachCombinationOfArmsHasOneCharacter) {
  auto swap = [](std::string s, int a, int b) {
    std::swap(s[a], s[b]);
    return s;
  };
  for (CellSize cell : kSizes) {
    if (!RoomForDouble(cell)) continue;
    SCOPED_TRACE(Describe(cell));
    std::map<std::string, wchar_t> drawnAs;
    int lightOrHeavy = 0;
    for (wchar_t ch = 0x2500; ch <= 0x257F; ++ch) {
      if (IsDash(ch) || IsDiagonal(ch) || (ch >= 0x256D && ch <= 0x2570)) continue;
      std::string arms = ArmsOf(ch, cell);
      EXPECT_NE("....", arms) << Describe(ch);
      auto [it, fresh] = drawnAs.emplace(arms, ch);
      EXPECT_TRUE(fresh) << Describe(ch) << " is drawn like " << Describe(it->second) << ": " << arms;
      if (arms.find('d') == std::string::npos) ++lightOrHeavy;
    }
    EXPECT_EQ(80, lightOrHeavy);
    for (const auto& [arms, ch] : drawnAs) {
      if (arms.find('d') == std::string::npos) continue;
      for (const std::string& image : {swap(arms, 0, 1), swap(arms, 2, 3), swap(swap(arms, 0, 2), 1, 3)})
        EXPECT_EQ(1u, drawnAs.count(image)) << Describe(ch) << " " << arms << " has no image " << image;
    }
  }
}

// Three cells of a plain line: every pixel column (or row) along the strip
// has the same ink, in the given number of bands. Double lines are two
// light strokes with the light line's band between them.
TEST(BoxGlyphs, PlainLinesRunUnbrokenAcrossCells) {
  struct Case {
    wchar_t ch;
    bool across;
    int bands;
  } cases[] = {
      {0x2500, true, 1}, {0x2501, true, 1}, {0x2550, true, 2},
      {0x2502, false, 1}, {0x2503, false, 1}, {0x2551, false, 2},
  };
  for (CellSize cell : kSizes) {
    int lightAcross = 0, lightDown = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(Describe(c.ch) + " in " + Describe(cell));
      Canvas strip(cell, c.across ? 3 : 1, c.across ? 1 : 3);
      for (int i = 0; i < 3; ++i) strip.Draw(c.ch, c.across ? i : 0, c.across ? 0 : i);
      int length = c.across ? strip.Width() : strip.Height();
      auto slice = [&](int i) { return c.across ? strip.RowsCoveredAt(i) : strip.ColumnsCoveredAt(i); };
      std::vector<int> first = slice(0);
      for (int i = 1; i < length; ++i) ASSERT_EQ(first, slice(i)) << "changes at pixel " << i;
      std::vector<int> runs = Runs(first);
      ASSERT_EQ(static_cast<size_t>(c.bands), runs.size());
      int& light = c.across ? lightAcross : lightDown;
      if (c.ch == 0x2500 || c.ch == 0x2502) {
        light = runs[0];
        EXPECT_GE(light, 1);
      } else if (c.bands == 1) {
        EXPECT_GT(runs[0], light) << "heavy is not heavier than light";
      } else {
        EXPECT_EQ(light, runs[0]);
        EXPECT_EQ(light, runs[1]);
        // The single line of ╪ or ╫ crosses in the gap between the strokes.
        Canvas single(cell, 1, 1);
        single.Draw(c.across ? 0x2500 : 0x2502, 0, 0);
        std::vector<int> band = c.across ? single.RowsCoveredAt(0) : single.ColumnsCoveredAt(0);
        EXPECT_GT(band.front(), first[runs[0] - 1]);
        EXPECT_LT(band.back(), first[runs[0]]);
      }
    }
  }
}

// Each dash character keeps its solid line's band; the dashes come at even
// spacing, with the gap where two cells meet as wide as the gaps inside one.
TEST(BoxGlyphs, DashesKeepTheLineAndEvenGaps) {
  struct Case {
    wchar_t ch;
    wchar_t solid;
    bool across;
    int dashes;
  } cases[] = {
      {0x2504, 0x2500, true, 3},  {0x2505, 0x2501, true, 3},  {0x2508, 0x2500, true, 4},
      {0x2509, 0x2501, true, 4},  {0x254C, 0x2500, true, 2},  {0x254D, 0x2501, true, 2},
      {0x2506, 0x2502, false, 3}, {0x2507, 0x2503, false, 3}, {0x250A, 0x2502, false, 4},
      {0x250B, 0x2503, false, 4}, {0x254E, 0x2502, false, 2}, {0x254F, 0x2503, false, 2},
  };
  for (CellSize cell : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Describe(c.ch) + " in " + Describe(cell));
      Canvas strip(cell, c.across ? 3 : 1, c.across ? 1 : 3);
      Canvas solid(cell, c.across ? 3 : 1, c.across ? 1 : 3);
      for (int i = 0; i < 3; ++i) {
        strip.Draw(c.ch, c.across ? i : 0, c.across ? 0 : i);
        solid.Draw(c.solid, c.across ? i : 0, c.across ? 0 : i);
      }
      int length = c.across ? strip.Width() : strip.Height();
      std::vector<int> band = c.across ? solid.RowsCoveredAt(0) : solid.ColumnsCoveredAt(0);
      std::vector<int> inked;  // pixels along the strip that carry a dash
      for (int i = 0; i < length; ++i) {
        std::vector<int> here = c.across ? strip.RowsCoveredAt(i) : strip.ColumnsCoveredAt(i);
        if (here.empty()) continue;
        ASSERT_EQ(band, here) << "at pixel " << i;
        inked.push_back(i);
      }
      std::vector<int> dashes = Runs(inked);
      int cellLength = c.across ? cell.w : cell.h;
      if (cellLength >= 2 * c.dashes)
        EXPECT_EQ(static_cast<size_t>(3 * c.dashes), dashes.size());
      else
        EXPECT_GE(dashes.size(), 3u);
      std::vector<int> gaps;
      for (size_t i = 1; i < inked.size(); ++i)
        if (inked[i] != inked[i - 1] + 1) gaps.push_back(inked[i] - inked[i - 1] - 1);
      ASSERT_FALSE(gaps.empty());
      for (int gap : gaps) EXPECT_EQ(gaps[0], gap);
    }
  }
}

// Whole frames: counting the separate pieces of ink and of blank shows that
// corners close, junctions join, and double junctions leave their middles
// open (the gap between the strokes of a double line is one channel that
// runs through every double junction).
TEST(BoxGlyphs, FramesCloseAndJunctionsJoin) {
  struct Case {
    const char* what;
    std::vector<std::wstring> text;
    int inkPieces;
    int blankPieces;
  } cases[] = {
      {"light grid", {L"┌─┬─┐", L"│ │ │", L"├─┼─┤", L"│ │ │", L"└─┴─┘"}, 1, 5},
      {"heavy grid", {L"┏━┳━┓", L"┃ ┃ ┃", L"┣━╋━┫", L"┃ ┃ ┃", L"┗━┻━┛"}, 1, 5},
      {"mixed weights", {L"┏━┯━┓", L"┃ │ ┃", L"┠─┼─┨", L"┃ │ ┃", L"┗━┷━┛"}, 1, 5},
      // Outer ring, and the inner ring of each pane; blank outside, in the
      // four panes and in the one gap channel.
      {"double grid", {L"╔═╦═╗", L"║ ║ ║", L"╠═╬═╣", L"║ ║ ║", L"╚═╩═╝"}, 5, 6},
      // Single dividers touch only the inner stroke of a double frame.
      {"panel frame", {L"╔═╤═╗", L"║ │ ║", L"╟─┼─╢", L"║ │ ║", L"╚═╧═╝"}, 2, 6},
      // A double header on a single frame: the single verticals close the
      // double line's gap at the ends and cut it where they cross it.
      {"double header", {L"╒═╤═╕", L"│ │ │", L"╞═╪═╡", L"│ │ │", L"└─┴─┘"}, 1, 8},
      {"double verticals", {L"╓─╥─╖", L"║ ║ ║", L"╟─╫─╢", L"║ ║ ║", L"╙─╨─╜"}, 1, 9},
      {"rounded", {L"╭─╮", L"│ │", L"╰─╯"}, 1, 2},
      {"half lines", {L"╶─╴", L"╷ ╷", L"│ │", L"╵ ╵"}, 3, 1},
  };
  for (CellSize cell : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + Describe(cell));
      Canvas frame = Canvas::FromText(cell, c.text);
      EXPECT_EQ(c.inkPieces, frame.Components(true));
      EXPECT_EQ(c.blankPieces, frame.Components(false));
    }
  }
}

// A curve meets its straight pieces end on: at each end of the arc there is
// a straight piece exactly as wide as the stroke, centred on the arc's end
// and running on in the arc's direction.
TEST(BoxGlyphs, ArcsMeetTheirStraightPiecesEndOn) {
  for (CellSize cell : kSizes) {
    for (wchar_t ch = 0x256D; ch <= 0x2570; ++ch) {
      SCOPED_TRACE(Describe(ch) + " in " + Describe(cell));
      std::vector<BoxPrimitive> prims = Primitives(ch, cell);
      auto arc = std::find_if(prims.begin(), prims.end(),
                              [](const BoxPrimitive& p) { return p.kind == BoxPrimitive::kArc; });
      ASSERT_NE(prims.end(), arc);
      for (double a : {arc->a0, arc->a1}) {
        double ex = arc->x0 + arc->r * std::cos(a), ey = arc->y0 + arc->r * std::sin(a);
        // Unit direction leaving the arc at this end.
        double sign = a == arc->a0 ? -1 : 1;
        double dx = -std::sin(a) * sign, dy = std::cos(a) * sign;
        bool met = false;
        for (const BoxPrimitive& p : prims) {
          if (p.kind != BoxPrimitive::kRect) continue;
          bool runsAcross = std::fabs(dx) > 0.5;
          double width = runsAcross ? p.height : p.width;
          double centre = runsAcross ? p.y + p.height / 2.0 : p.x + p.width / 2.0;
          double start = runsAcross ? (dx > 0 ? p.x : p.x + p.width) : (dy > 0 ? p.y : p.y + p.height);
          if (std::fabs(width - arc->stroke) < 1e-9 &&
              std::fabs(centre - (runsAcross ? ey : ex)) < 1e-9 &&
              std::fabs(start - (runsAcross ? ex : ey)) < 1e-9)
            met = true;
        }
        EXPECT_TRUE(met) << "end at angle " << a << " (" << ex << "," << ey << ")";
      }
    }
  }
}

TEST(BoxGlyphs, DiagonalsRunCornerToCorner) {
  struct Case {
    wchar_t ch;
    bool rising;   // ╱: from the top-right corner to the bottom-left
    bool falling;  // ╲: from the top-left corner to the bottom-right
  } cases[] = {{0x2571, true, false}, {0x2572, false, true}, {0x2573, true, true}};
  for (CellSize cell : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Describe(c.ch) + " in " + Describe(cell));
      bool rising = false, falling = false;
      for (const BoxPrimitive& p : Primitives(c.ch, cell)) {
        ASSERT_EQ(BoxPrimitive::kLine, p.kind);
        double left = std::min(p.x0, p.x1), right = std::max(p.x0, p.x1);
        ASSERT_EQ(0, left);
        ASSERT_EQ(cell.w, right);
        double yAtLeft = p.x0 == left ? p.y0 : p.y1;
        double yAtRight = p.x0 == left ? p.y1 : p.y0;
        if (yAtLeft == cell.h && yAtRight == 0) rising = true;
        else if (yAtLeft == 0 && yAtRight == cell.h) falling = true;
        else ADD_FAILURE() << "line ends at " << yAtLeft << " and " << yAtRight;
      }
      EXPECT_EQ(c.rising, rising);
      EXPECT_EQ(c.falling, falling);
    }
  }
}

// Blocks that make up a whole cell together cover every pixel exactly once.
TEST(BoxGlyphs, ComplementaryBlocksTileTheCell) {
  struct Case {
    std::wstring blocks;
  } cases[] = {
      {L"█"}, {L"▀▄"}, {L"▌▐"}, {L"▔▇"}, {L"▉▕"}, {L"▚▞"}, {L"▘▟"}, {L"▝▙"}, {L"▖▜"}, {L"▗▛"},
      {L"▘▝▖▗"}, {L"▀▖▗"},
  };
  for (CellSize cell : kSizes) {
    for (const Case& c : cases) {
      std::string name;
      for (wchar_t ch : c.blocks) name += Describe(ch) + " ";
      SCOPED_TRACE(name + "in " + Describe(cell));
      Canvas canvas(cell, 1, 1);
      for (wchar_t ch : c.blocks) canvas.Draw(ch, 0, 0);
      int wrong = 0;
      for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x) wrong += canvas.At(x, y) != 1;
      EXPECT_EQ(0, wrong) << "pixels covered other than once";
    }
  }
}

// Eighth blocks grow from their own edge in steps of an eighth of the cell,
// rounded, so that a bar chart rises evenly; the thinnest is never empty.
TEST(BoxGlyphs, EighthBlocksGrowEvenlyFromTheirEdge) {
  struct Case {
    const char* what;
    wchar_t eighths[8];  // one eighth up to eight eighths
    bool vertical;       // grows up or down rather than sideways
    bool fromFarEdge;    // anchored at the bottom or right
  } cases[] = {
      {"lower", {0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588}, true, true},
      {"left", {0x258F, 0x258E, 0x258D, 0x258C, 0x258B, 0x258A, 0x2589, 0x2588}, false, false},
      {"upper", {0x2594, 0, 0, 0x2580, 0, 0, 0, 0x2588}, true, false},
      {"right", {0x2595, 0, 0, 0x2590, 0, 0, 0, 0x2588}, false, true},
  };
  for (CellSize cell : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + Describe(cell));
      int n = c.vertical ? cell.h : cell.w;
      int previous = 0, previousK = 0;
      for (int k = 1; k <= 8; ++k) {
        wchar_t ch = c.eighths[k - 1];
        if (!ch) continue;
        SCOPED_TRACE(Describe(ch));
        Canvas canvas(cell, 1, 1);
        canvas.Draw(ch, 0, 0);
        // Full across, and a solid run from the anchoring edge.
        std::vector<int> covered = c.vertical ? canvas.RowsCoveredAt(0) : canvas.ColumnsCoveredAt(0);
        for (int i = 0; i < (c.vertical ? cell.w : cell.h); ++i)
          ASSERT_EQ(covered, c.vertical ? canvas.RowsCoveredAt(i) : canvas.ColumnsCoveredAt(i));
        ASSERT_FALSE(covered.empty());
        ASSERT_EQ(1u, Runs(covered).size());
        EXPECT_EQ(c.fromFarEdge ? n - 1 : 0, c.fromFarEdge ? covered.back() : covered.front());
        int size = static_cast<int>(covered.size());
        int steps = k - previousK;
        EXPECT_GE(size - previous, steps * n / 8 - 1);
        EXPECT_LE(size - previous, (steps * n + 7) / 8 + 1);
        if (n >= 8) {
          EXPECT_GT(size, previous);
        }
        previous = size;
        previousK = k;
      }
    }
  }
}

// Each quadrant character covers exactly its quadrants, cut where the half
// blocks are cut.
TEST(BoxGlyphs, QuadrantsCoverTheirQuarters) {
  struct Case {
    wchar_t ch;
    const char* quarters;  // upper left, upper right, lower left, lower right
  } cases[] = {
      {0x2596, "..#."}, {0x2597, "...#"}, {0x2598, "#..."}, {0x2599, "#.##"}, {0x259A, "#..#"},
      {0x259B, "###."}, {0x259C, "##.#"}, {0x259D, ".#.."}, {0x259E, ".##."}, {0x259F, ".###"},
  };
  for (CellSize cell : kSizes) {
    Canvas left(cell, 1, 1), top(cell, 1, 1);
    left.Draw(0x258C, 0, 0);
    top.Draw(0x2580, 0, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(Describe(c.ch) + " in " + Describe(cell));
      Canvas canvas(cell, 1, 1);
      canvas.Draw(c.ch, 0, 0);
      int wrong = 0;
      for (int y = 0; y < cell.h; ++y) {
        for (int x = 0; x < cell.w; ++x) {
          int quarter = (top.At(x, y) ? 0 : 2) + (left.At(x, y) ? 0 : 1);
          wrong += canvas.At(x, y) != (c.quarters[quarter] == '#' ? 1 : 0);
        }
      }
      EXPECT_EQ(0, wrong);
    }
  }
}

TEST(BoxGlyphs, ShadesFillTheCellWithRisingAlpha) {
  for (CellSize cell : kSizes) {
    int previous = 0;
    for (wchar_t ch : {L'░', L'▒', L'▓'}) {
      SCOPED_TRACE(Describe(ch) + " in " + Describe(cell));
      std::vector<BoxPrimitive> prims = Primitives(ch, cell);
      ASSERT_EQ(1u, prims.size());
      const BoxPrimitive& p = prims[0];
      ASSERT_EQ(BoxPrimitive::kRect, p.kind);
      EXPECT_EQ(0, p.x);
      EXPECT_EQ(0, p.y);
      EXPECT_EQ(cell.w, p.width);
      EXPECT_EQ(cell.h, p.height);
      EXPECT_GT(p.alpha, previous);
      EXPECT_LT(p.alpha, 255);
      previous = p.alpha;
    }
  }
}

}  // namespace
