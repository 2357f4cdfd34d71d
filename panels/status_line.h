// The status line under a panel's entries, as wide as the panel's inside.
// The first of these that applies:
//   1. a read error: " No disk in drive" for kReadResultArchiveSpecial,
//      otherwise " Error reading drive";
//   2. a quick-search text: "Search: " and the text, its start dropped
//      when needed so that its end stays visible;
//   3. tagged entries: the tagged size grouped with separators, " bytes in ",
//      the count and " selected file" (with "s" when more than one),
//      centred; when that does not fit, the size falls back to K and M;
//   4. an empty list: "Directory is empty";
//   5. the entry under the cursor: in the Full style its name, and for a
//      link " » " and the target (the '»' in the tagged colour's foreground,
//      or colour 12 when the target is missing); in the tree styles the
//      directory; in the other styles its line in the Full layout.
#pragma once

#include <cstdint>

#include "console/cell.h"
#include "core/westring.h"
#include "panels/panel_layout.h"

struct Panel;

// " 1,234 bytes in 2 selected files", centred in width.
Westring TaggedSummaryText(int count, uint64_t size, int width);

// Exactly layout.InsideWidth() cells in the panel colour (and the '»').
CellString StatusLineCells(Panel& panel, const TPanelLayout& layout);
void DrawStatusLine(Panel& panel);
void DrawStatusLine(Panel& panel, const TPanelLayout& layout);
