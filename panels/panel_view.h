// Drawing a panel on the console: its frame with the path title, the column
// headings, the entry lines with the cursor bar, and the status line.
#pragma once

#include <memory>
#include <vector>

#include "console/cell.h"
#include "core/time.h"
#include "core/westring.h"
#include "panels/entry.h"
#include "panels/expression.h"
#include "panels/panel_layout.h"

struct Panel;

// Frame glyphs, shared with the Info view.
constexpr wchar_t kFrameTopLeft = 0x2554;      // ╔
constexpr wchar_t kFrameTopRight = 0x2557;     // ╗
constexpr wchar_t kFrameHorizontal = 0x2550;   // ═
constexpr wchar_t kFrameVertical = 0x2551;     // ║
constexpr wchar_t kFrameTopTee = 0x2564;       // ╤ above a column separator
constexpr wchar_t kFrameLeftTee = 0x255F;      // ╟
constexpr wchar_t kFrameRightTee = 0x2562;     // ╢
constexpr wchar_t kFrameThinLine = 0x2500;     // ─
constexpr wchar_t kFrameBottomTee = 0x2534;    // ┴ under a column separator

// The [Colours] and [Directory Colours] patterns of g_settings, parsed once
// for a whole draw. A value of 0 to 15 is a foreground drawn on the line's
// usual background; a larger one is a whole attribute byte. Patterns with a
// syntax error or a value that is not a number are left out.
class CPatternColours {
 public:
  CPatternColours();
  // The colour of the first pattern that matches e, or base.
  Attribute Apply(const entry& e, Attribute base) const;

 private:
  struct TRule {
    std::unique_ptr<CExpression> expression;
    int value;
  };
  std::vector<TRule> files_;
  std::vector<TRule> directories_;
  Timestamp now_;
};

// The attribute of an entry's text: tagged entries take the tagged colours,
// directories the directory colours, other files the panel colour; when not
// highlighted and not tagged, the first matching pattern replaces the
// directory or panel colour. The cursor bar is never pattern-coloured, so
// that it looks the same on every line.
Attribute EntryAttribute(const entry& e, bool highlighted, const CPatternColours* patterns);

// The whole panel, in one console update; nothing when panel.shown is false.
// The cursor bar and a highlighted title mark the active panel. The Info
// view describes described (the other panel), or the panel itself when
// described is null. The tree styles show the visible nodes of their tree.
void DrawPanel(Panel& panel, bool active, const Panel* described = nullptr);
// Entry index with or without the cursor bar, when it is on the page; an
// index past the list draws an empty slot.
void DrawEntryLine(Panel& panel, int index, bool highlighted);

// The path shortened to width: its end, after "...", when it does not fit.
Westring ShortenPathStart(const Westring& path, int width);

// Frame pieces, for the Info view. A line of the panel's width: left, fill
// and right glyphs in attr.
void DrawFrameLine(const TPanelLayout& layout, int line, wchar_t left, wchar_t fill, wchar_t right, Attribute attr);
// The top frame with title centred on it, in titleAttr.
void DrawFrameTitle(const TPanelLayout& layout, const Westring& title, Attribute titleAttr);
