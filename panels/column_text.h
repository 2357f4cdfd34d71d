// The text of each column of an entry line. Every function returns exactly
// the width asked for (padded with blanks), so that a line never spills into
// its neighbour whatever the name holds; the console shows control
// characters as glyphs of one cell each.
#pragma once

#include <cstdint>

#include "core/westring.h"
#include "panels/entry.h"
#include "panels/panel_layout.h"

// The cut marker that replaces the last shown character of a cut name, and
// the brackets of UP-DIR, LINK and SUBDIR.
constexpr wchar_t kCutMarker = 0x10;
constexpr wchar_t kRightTriangle = 0x10;
constexpr wchar_t kLeftTriangle = 0x11;
constexpr wchar_t kLinkMarker = L'@';
constexpr wchar_t kHiddenMarker = 0x2591;  // '░'
constexpr wchar_t kColumnSeparator = 0x2502;  // '│'

// The name cut to width. A link to a file ends with '@' in the last cell, a
// hidden or system entry with '░' (the link marker wins when both apply).
// A name longer than its space shows its first characters with the last of
// them replaced by the cut marker; with keepExtVisible an extension (from
// the last '.' that is not the first character, the '.' included) no longer
// than half the space stays whole after the marker: "verylon\x10.txt".
Westring NameText(const entry& e, int width, bool keepExtVisible);

// value with separator between groups of three digits.
Westring GroupedDigits(uint64_t value, wchar_t separator);

// A byte count right-justified in width cells: the decimal number when it is
// below 10^width, else size >> 10 and "K" when that is below 10^(width - 1),
// else size >> 20 and "M". With separators each of these is written
// grouped, and the next unit is taken as soon as the grouped text does not
// fit. Sizes that do not fit even in M go on to G, T, P and E rather than
// show cut digits.
Westring SizeText(uint64_t size, int width, bool thousandSep);
// The size column: SizeText for files and for directories of known size;
// otherwise UP-DIR for "..", LINK for a link to a directory, SUBDIR for the
// rest, between the triangles 0x10 and 0x11, with a blank inside each
// triangle in columns of 10 or more.
Westring SizeColumnText(const entry& e, int width, bool thousandSep);

// Two-digit fields in the order and with the separator of the date format.
Westring DateColumnText(const entry& e);
// timeMode 12: "%2d:%02d" and 'a' or 'p' (0 h shows as 12a, 12 h as 12p);
// otherwise "%3d:%02d".
Westring TimeText(int hour, int minute, int timeMode);
Westring TimeColumnText(const entry& e, int timeMode);

// "rwxr-x---" with s/S for set-user-ID and set-group-ID and t/T for sticky.
Westring PermissionsText(unsigned mode);
// The user or group name, or the decimal id when there is none, left-
// justified; cut to width with "~" as its last character when longer.
Westring OwnerText(uint32_t uid, int width);
Westring GroupText(uint32_t gid, int width);

// The text of column kind for e in width cells, with the display settings
// of g_settings (KeepExtVisible, ThousandSep, TimeMode).
Westring ColumnText(const entry& e, PanelColumnKind kind, int width);
// The heading of column kind, centred in width cells.
Westring ColumnHeading(PanelColumnKind kind, int width);
// Every column of columns with one separator cell between each two; as
// long as the last column ends.
Westring EntryLineText(const entry& e, const TPanelColumn* columns, int count);
