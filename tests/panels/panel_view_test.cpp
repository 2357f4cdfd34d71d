// What a panel draws: frame, title, headings, columns and separators, the
// colours of each kind of entry, the cursor bar, the status line in all its
// forms, and the Info view.

#include "panels/panel_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "panels/info_view.h"
#include "panels/link_target_cache.h"
#include "panels/status_line.h"
#include "tests/panels/panel_screen_fixture.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/text.h"

namespace {

// Attributes the default settings give to panel text, the cursor bar, tagged entries, directories
// and headings; the tests compare cell attributes with them.
constexpr Attribute kPanel = 0x1B, kHighlight = 0x30, kTagged = 0x1E, kHighlightTagged = 0x3E;
constexpr Attribute kDirectories = 0x1A, kDirectoryHigh = 0x20, kHeading = 0x3E;

// Glyphs the console shows for the triangles 0x10 and 0x11.
constexpr wchar_t kShownRight = 0x25BA, kShownLeft = 0x25C4;

// Cuts or fills with spaces to exactly width, the shape of one inside row.
std::wstring Pad(const std::wstring& text, size_t width) {
  std::wstring padded = text.substr(0, width);
  padded.resize(width, L' ');
  return padded;
}

// Keeps the characters and drops the attributes.
std::wstring CellText(const CellString& cells) {
  std::wstring text;
  for (int i = 0; i < cells.Length(); ++i) text += cells[i].ch;
  return text;
}

class PanelViewTest : public PanelScreenTest {
 protected:
  void SetUp() override {
    PanelScreenTest::SetUp();
    panel_.directory = L"/tmp/x";
    panel_.style = kPanelFull;
  }

  // "..", src, docs, main.c, notes.h, tagged.c, plain; the cursor on src.
  void FillMixed() {
    Add(panel_, L"..", kAttrDirectory);
    Add(panel_, L"src", kAttrDirectory);
    Add(panel_, L"docs", kAttrDirectory);
    Add(panel_, L"main.c");
    Add(panel_, L"notes.h");
    Add(panel_, L"tagged.c")->tagged = 1;
    Add(panel_, L"plain", 0, 1234);
    panel_.taggedCount = 0;  // the status line shows the entry, not the tags
    // Row 1 is src, the second entry.
    panel_.cursorRow = 1;
    // 12 is 0xC, so "*.c" keeps the line's background and becomes 0x1C; 79 is 0x4F and replaces
    // the whole attribute. The malformed pattern and the non-numeric value are skipped, so "*"
    // colours nothing.
    g_settings.associations[kColourPatterns] = {
        {L"(*.x", L"3"},         // a syntax error: left out
        {L"*.c", L"12"},         // a foreground on the line's background
        {L"*.h", L"79"},         // a whole attribute
        {L"*", L"not a number"}, // left out
        {L"d*", L"5"},           // file patterns do not colour directories
    };
    // Directories use their own list: docs matches "d*" and 13, which is 0xD, draws as 0x1D.
    g_settings.associations[kDirectoryColours] = {{L"d*", L"13"}};
  }

  // Builds the status cells from the panel's current layout and keeps only their text.
  std::wstring Status() { return CellText(StatusLineCells(panel_, PanelLayout(panel_))); }

  Panel panel_;
};

TEST_F(PanelViewTest, AFullPanelDrawsFrameTitleHeadingsAndColumns) {
  FillMixed();
  // The record is cleared so the render count covers this one DrawPanel.
  device_->ClearRecord();
  DrawPanel(panel_, true);
  EXPECT_EQ(device_->renders.size(), 1u) << "one batched update";

  // Top frame with a tee above each column separator, the title centred.
  EXPECT_EQ(Char(0, 0), 0x2554);
  EXPECT_EQ(Char(39, 0), 0x2557);
  for (int x : {14, 32}) EXPECT_EQ(Char(x, 0), 0x2564) << x;
  // Eight cells centred in the 38-wide inside start at 1 + (38 - 8) / 2 = 16.
  EXPECT_EQ(Text(16, 0, 8), L" /tmp/x ") << "the title covers the tee at 23";
  EXPECT_EQ(Attr(16, 0), kHighlight);
  EXPECT_EQ(Attr(5, 0), kPanel);

  // Headings take kHeading across the line, separators included.
  EXPECT_EQ(Text(1, 1, 38), L"    Name     \x2502  Size  \x2502  Date  \x2502 Time ");
  EXPECT_EQ(Attr(1, 1), kHeading);
  EXPECT_EQ(Attr(14, 1), kHeading);

  // The parent line: name, UP-DIR between triangles, blank date and time.
  EXPECT_EQ(Text(1, 2, 38), std::wstring(L"..           \x2502") + kShownRight + L"UP-DIR" + kShownLeft +
                                L"\x2502        \x2502      ");
  // Size is right-aligned in its 8 cells; the date is month/day/two-digit year and the time is
  // 12-hour with a trailing p.
  EXPECT_EQ(Text(1, 8, 38), L"plain        \x2502    1234\x2502" L"05/31/24\x2502 1:07p");
  // Rows past the list keep their separators.
  EXPECT_EQ(Text(1, 9, 38), L"             \x2502        \x2502        \x2502      ");
  EXPECT_EQ(Attr(1, 9), kPanel);

  // Side frames, the separator line with its tees, the status line.
  for (int line = 1; line <= 22; ++line) {
    if (line == 21) continue;
    EXPECT_EQ(Char(0, line), 0x2551) << line;
    EXPECT_EQ(Char(39, line), 0x2551) << line;
  }
  EXPECT_EQ(Char(0, 21), 0x255F);
  EXPECT_EQ(Char(39, 21), 0x2562);
  EXPECT_EQ(Char(5, 21), 0x2500);
  // The separator line has a piece under all three column separators, including 23, which the
  // title hides on the top frame.
  for (int x : {14, 23, 32}) EXPECT_EQ(Char(x, 21), 0x2534) << x;
  EXPECT_EQ(Text(1, 22, 38), Pad(L"src", 38));
  // The other half of the screen is not touched.
  EXPECT_EQ(Char(40, 0), L' ');
  EXPECT_EQ(Char(40, 22), L' ');
}

TEST_F(PanelViewTest, EntryColoursAndTheCursorBar) {
  FillMixed();
  DrawPanel(panel_, true);
  struct Case {
    const char* what;
    int line;
    Attribute text, separator;
  } const cases[] = {
      {"parent directory", 2, kDirectories, 0x1B},
      {"cursor on a directory", 3, kDirectoryHigh, 0x2B},
      {"directory pattern", 4, 0x1D, 0x1B},
      {"file pattern foreground", 5, 0x1C, 0x1B},
      {"file pattern attribute", 6, 0x4F, 0x4B},
      {"tagged beats the pattern", 7, kTagged, 0x1B},
      {"plain file", 8, kPanel, 0x1B},
  };
  // Separators keep the background of the line and always take foreground 0xB: 0x1B on plain
  // lines, 0x2B under the bar, 0x4B beside a 0x4F entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The x values sample the first and last cells of each column.
    for (int x : {1, 13, 15, 24, 33, 38}) EXPECT_EQ(Attr(x, c.line), c.text) << x;
    for (int x : {14, 23, 32}) EXPECT_EQ(Attr(x, c.line), c.separator) << x;
  }

  // The bar moves: plain highlighted, tagged highlighted, src back to normal.
  DrawEntryLine(panel_, 1, false);
  DrawEntryLine(panel_, 6, true);
  DrawEntryLine(panel_, 5, true);
  EXPECT_EQ(Attr(1, 3), kDirectories);
  EXPECT_EQ(Attr(1, 8), kHighlight);
  EXPECT_EQ(Attr(14, 8), 0x3B);
  // A tagged row under the bar takes its own combined attribute, not either one alone.
  EXPECT_EQ(Attr(1, 7), kHighlightTagged);
}

TEST_F(PanelViewTest, AnInactivePanelHasNoCursorBarAndAPlainTitle) {
  FillMixed();
  DrawPanel(panel_, false);
  EXPECT_EQ(Attr(1, 3), kDirectories);
  EXPECT_EQ(Attr(16, 0), kPanel);
}

TEST_F(PanelViewTest, AHiddenPanelDrawsNothing) {
  FillMixed();
  // With shown false, DrawPanel, DrawEntryLine and DrawStatusLine must all leave every cell as it
  // was.
  panel_.shown = false;
  const std::vector<Cell> before = Snapshot();
  DrawPanel(panel_, true);
  DrawEntryLine(panel_, 1, true);
  DrawStatusLine(panel_);
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(PanelViewTest, ALongPathShowsItsEndInTheTitle) {
  panel_.directory = L"/home/somebody/projects/a-rather-long-directory/src";
  DrawPanel(panel_, true);
  // 34 cells of path: "..." and the last 31 characters, a blank each side.
  EXPECT_EQ(Text(2, 0, 36), L" ...cts/a-rather-long-directory/src ");
  EXPECT_EQ(Char(1, 0), 0x2550);
  EXPECT_EQ(Char(38, 0), 0x2550);
}

TEST_F(PanelViewTest, BriefFlowsEntriesDownThreeColumns) {
  panel_.style = kPanelBrief;
  AddFiles(panel_, 45);
  panel_.cursorRow = 20;
  DrawPanel(panel_, true);
  EXPECT_EQ(Text(1, 2, 12), L"file000     ");
  EXPECT_EQ(Text(1, 20, 12), L"file018     ");
  EXPECT_EQ(Text(14, 2, 12), L"file019     ");
  EXPECT_EQ(Text(27, 2, 12), L"file038     ");
  EXPECT_EQ(Text(27, 9, 12), L"            ");  // past the list
  for (int line = 2; line <= 20; ++line) {
    EXPECT_EQ(Char(13, line), 0x2502) << line;
    EXPECT_EQ(Char(26, line), 0x2502) << line;
  }
  // The bar covers only the entry's own column.
  EXPECT_EQ(Attr(14, 3), kHighlight);
  EXPECT_EQ(Attr(25, 3), kHighlight);
  EXPECT_EQ(Attr(13, 3), kPanel);
  EXPECT_EQ(Attr(26, 3), kPanel);
  EXPECT_EQ(Attr(1, 3), kPanel);
  EXPECT_EQ(Text(1, 1, 38), L"    Name    \x2502    Name    \x2502    Name    ");
}

// A read error wins over quick search and tags; a tagged summary replaces the entry. Full shows
// only the current name, while Brief and Unix show the entry in the Full columns.
TEST_F(PanelViewTest, StatusLineTexts) {
  struct Case {
    const char* what;
    void (*setUp)(Panel&);
    std::wstring text;
  } const cases[] = {
      {"read error", [](Panel& p) { p.readError = 5; }, L" Error reading drive"},
      {"no disk", [](Panel& p) { p.readError = kReadResultArchiveSpecial; }, L" No disk in drive"},
      {"the error comes first",
       [](Panel& p) {
         p.readError = 5;
         p.quickSearch = L"pl";
         p.taggedCount = 1;
       },
       L" Error reading drive"},
      {"quick search", [](Panel& p) { p.quickSearch = L"pl"; }, L"Search: pl"},
      {"quick search keeps its end visible",
       [](Panel& p) { p.quickSearch = Westring(L"0123456789abcdefghijklmnopqrstuvwxyz-END"); },
       L"Search: abcdefghijklmnopqrstuvwxyz-END"},
      {"one selected file",
       [](Panel& p) {
         // The number is right-aligned with thousands separators, and one file is singular.
         p.taggedCount = 1;
         p.taggedSize = 1234;
       },
       L"    1,234 bytes in 1 selected file"},
      {"selected files",
       [](Panel& p) {
         p.taggedCount = 2;
         p.taggedSize = 1234567;
       },
       L" 1,234,567 bytes in 2 selected files"},
      {"empty directory", [](Panel& p) { p.entries.FreeAll(); }, L"Directory is empty"},
      {"Full shows the name", [](Panel& p) { p.cursorRow = 6; }, L"plain"},
      {"Brief shows the Full line",
       [](Panel& p) {
         p.style = kPanelBrief;
         p.cursorRow = 6;
       },
       L"plain        \x2502    1234\x2502" L"05/31/24\x2502 1:07p"},
      {"Unix shows the Full line",
       [](Panel& p) {
         p.style = kPanelUnix;
         p.cursorRow = 3;
       },
       L"main.c       \x2502       0\x2502" L"05/31/24\x2502 1:07p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rebuilds the panel from FillMixed, since the previous case's setUp may have
    // changed any of these fields.
    panel_.entries.FreeAll();
    panel_.readError = 0;
    panel_.quickSearch.Clear();
    panel_.taggedCount = 0;
    panel_.style = kPanelFull;
    FillMixed();
    c.setUp(panel_);
    // Every text fills one 38-cell row; the long query shows "Search: " and its last 30
    // characters, exactly 38.
    EXPECT_EQ(Status(), Pad(c.text, 38));
  }
}

TEST_F(PanelViewTest, TaggedSummaryFallsBackToUnitsWhenNarrow) {
  // 5 << 30 bytes is 5,368,709,120: at width 60 the full number fits, right-aligned, and at 30 it
  // does not, so the size falls back to 5G.
  constexpr uint64_t kFiveGiB = uint64_t(5) << 30;
  EXPECT_EQ(TaggedSummaryText(3, kFiveGiB, 60), L"          5,368,709,120 bytes in 3 selected files");
  EXPECT_EQ(TaggedSummaryText(3, kFiveGiB, 30), L" 5G bytes in 3 selected files");
}

TEST_F(PanelViewTest, ALinkInTheStatusLineShowsItsTarget) {
  Add(panel_, L"..", kAttrDirectory);
  Add(panel_, L"ln", kAttrSymlink);
  Add(panel_, L"gone", kAttrSymlink | kAttrDanglingLink);
  // Keyed by the panel's directory plus the name; these paths do not exist, so the status line can
  // only get its text from these cache entries.
  panel_.linkTargets->Insert(new TLinkTarget{Westring(L"/tmp/x/ln"), Westring(L"target/file"), true});
  panel_.linkTargets->Insert(new TLinkTarget{Westring(L"/tmp/x/gone"), Westring(L"nowhere"), false});
  struct Case {
    int row;
    std::wstring text;
    Attribute arrow;
  } const cases[] = {
      {1, L"ln \x00BB target/file", 0x1E},  // the tagged colour's foreground
      {2, L"gone \x00BB nowhere", 0x1C},    // colour 12: the target is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    panel_.cursorRow = c.row;
    DrawStatusLine(panel_);
    EXPECT_EQ(Text(1, 22, 38), Pad(c.text, 38));
    // The arrow's screen column is its index in the text plus one for the frame; only the arrow
    // takes the special attribute, and its neighbours stay kPanel.
    const int arrow = 1 + int(c.text.find(L'\x00BB'));
    EXPECT_EQ(Attr(arrow, 22), c.arrow);
    EXPECT_EQ(Attr(arrow - 1, 22), kPanel);
    EXPECT_EQ(Attr(arrow + 1, 22), kPanel);
  }
}

void WriteText(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "w");
  // An ASSERT in a void helper returns from the helper only, so a failed open skips the write but
  // the calling test goes on.
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text, f);
  std::fclose(f);
}

// Lookup reads a link's target once and keeps it with whether the target exists; a path that is
// not a link yields null. A change on disk goes unseen until FreeAll empties the cache, after
// which the new target and its missing state are read.
TEST(LinkTargetCache, ReadsEachLinkOnceUntilFreed) {
  TempDir dir;
  dir.File("file");
  dir.Link("file", "ln");
  dir.Link("missing", "dangling");
  CLinkTargetCache cache;
  const Westring ln((dir / "ln").c_str());
  const TLinkTarget* first = cache.Lookup(ln);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->target.EqualsExact(L"file"));
  EXPECT_TRUE(first->exists);
  const TLinkTarget* dangling = cache.Lookup(Westring((dir / "dangling").c_str()));
  ASSERT_NE(dangling, nullptr);
  EXPECT_TRUE(dangling->target.EqualsExact(L"missing"));
  EXPECT_FALSE(dangling->exists);
  EXPECT_EQ(cache.Lookup(Westring((dir / "file").c_str())), nullptr) << "not a link";

  // Kept until the re-read empties the cache.
  dir.Remove("ln");
  dir.Link("elsewhere", "ln");
  EXPECT_EQ(cache.Lookup(ln), first);
  cache.FreeAll();
  const TLinkTarget* again = cache.Lookup(ln);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->target.EqualsExact(L"elsewhere"));
  EXPECT_FALSE(again->exists);
}

// The Info view describes the other panel: its directory, total and free space, file system and
// mount, file count and bytes, then the dirinfo file of that directory under a separator. A tab
// becomes spaces after the leading blank, and the carriage return before a newline is not drawn.
TEST_F(PanelViewTest, TheInfoViewDescribesTheOtherPanelsDirectory) {
  TempDir dir;
  WriteText(dir / "dirinfo", "First line\n\tTabbed\r\nThird\n");
  Panel other;
  other.directory = Westring(dir.Path().c_str());
  other.directoryFiles = 3;
  other.directoryBytes = 1234567;
  other.mountPoint = L"/mnt/x";
  other.fileSystemType = L"ext9";
  panel_.content = kPanelShowsInfo;
  DrawPanel(panel_, true, &other);

  EXPECT_EQ(Text(17, 0, 6), L" Info ");
  EXPECT_EQ(Attr(17, 0), kHighlight);
  EXPECT_EQ(Text(1, 1, 38), Pad(L" " + std::wstring(other.directory.c_str()), 38));
  // Total and free space depend on the real file system, so only their wording is checked.
  EXPECT_NE(Text(1, 3, 38).find(L" bytes total"), std::wstring::npos);
  EXPECT_NE(Text(1, 4, 38).find(L" bytes free"), std::wstring::npos);
  EXPECT_EQ(Text(1, 5, 38), Pad(L" ext9 on /mnt/x", 38));
  EXPECT_EQ(Text(1, 6, 38), Pad(L" 3 files, 1,234,567 bytes", 38));
  EXPECT_EQ(Char(0, 7), 0x255F);
  EXPECT_EQ(InfoDirinfoLine(PanelLayout(panel_)), 8);
  EXPECT_EQ(Text(1, 8, 38), Pad(L" First line", 38));
  EXPECT_EQ(Text(1, 9, 38), Pad(L"         Tabbed", 38));
  EXPECT_EQ(Text(1, 10, 38), Pad(L" Third", 38));
  EXPECT_EQ(Char(0, 22), 0x2551);

  // Without a dirinfo file, and with the mount left for the view to find.
  dir.Remove("dirinfo");
  // With the mount fields cleared the view has to find the mount itself, and the line must still
  // read as a type on a path starting with "/".
  other.mountPoint.Clear();
  other.fileSystemType.Clear();
  DrawPanel(panel_, true, &other);
  EXPECT_EQ(Text(1, 8, 38), Pad(L" No dirinfo file (F4 writes one)", 38));
  EXPECT_NE(Text(1, 5, 38).find(L" on /"), std::wstring::npos) << Utf8(Text(1, 5, 38));
}

}  // namespace
