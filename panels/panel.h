#pragma once
// One of the two file panels: the directory it shows, its entries, the
// cursor and the way it is displayed. A plain record: the operations that
// read, sort, draw and move it live in their own files.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/westring.h"
#include "panels/entry.h"
#include "panels/file_finder.h"

class CPosStack;
class CLinkTargetCache;
class CArchiveLevel;
class CTreeData;

// Display styles (0-4 are also the settings words brief..unix).
enum PanelDisplayStyle {
  kPanelBrief = 0,
  kPanelFull = 1,
  kPanelWide = 2,
  kPanelBriefWide = 3,
  kPanelUnix = 4,
  kPanelTree = 5,
  kPanelTreeFull = 6,
};

// Sort modes: 0-4 forward, 5-8 reversed, 9 unsorted too.
enum PanelSortMode {
  kPanelSortName = 0,
  kPanelSortExtension = 1,
  kPanelSortTime = 2,
  kPanelSortSize = 3,
  kPanelSortUnsorted = 4,
  kPanelSortReverseName = 5,
  kPanelSortReverseExtension = 6,
  kPanelSortReverseTime = 7,
  kPanelSortReverseSize = 8,
  kPanelSortReverseUnsorted = 9,
};

enum PanelContent { kPanelShowsFiles = 0, kPanelShowsInfo = 1 };
enum PanelWidthMode { kPanelHalf = 0, kPanelForcedHalf = 1, kPanelFullWidth = 2 };

// The special read result of the archive readers: success without a message.
constexpr int kReadResultArchiveSpecial = kFindArchiveSpecial;
// The scanner's "no further entry".
constexpr int kReadResultNoMore = kFindNoMore;

struct Panel {
  Panel();
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  int side = 0;  // 0 left, 1 right

  // What it shows.
  Westring directory;           // absolute and normalised, at most 1024 characters
  EntryStore entries;           // in display order
  int taggedCount = 0;
  uint64_t taggedSize = 0;
  int top = 0;                  // index of the first shown entry
  int cursorRow = 0;            // the cursor is on entry top + cursorRow
  bool shown = true;
  bool needsReread = false;
  bool reading = false;
  Westring filter = Westring(L"*");
  Westring quickSearch;
  int readError = 0;            // of the last re-read; 0 when none

  // How it shows it.
  int style = kPanelFull;
  int content = kPanelShowsFiles;
  int widthMode = kPanelHalf;
  int sortMode = kPanelSortName;

  // What the last re-read found beyond the list.
  Westring lastReadDirectory;   // tags and the cursor are kept only on re-reading this one
  uint64_t directoryBytes = 0;  // every file seen, hidden and filtered ones too
  int directoryFiles = 0;
  Westring mountPoint;          // of the file system that holds the directory
  Westring fileSystemType;

  // The tagged names before the last group selection change, sorted with
  // case, for restore selection (panels/selection.h); they are put back
  // only in the directory they were taken in.
  std::vector<Westring> previousTags;
  Westring previousTagsDirectory;

  // Owned helpers, created with the panel.
  std::unique_ptr<CPosStack> positions;         // where the cursor was in directories left
  std::unique_ptr<CLinkTargetCache> linkTargets;
  // The innermost of the open archive levels (panels/archive_levels.h);
  // null while the directory is one of the file system.
  CArchiveLevel* archive = nullptr;
  CTreeData* tree = nullptr;  // the tree styles' data (panels/tree_panel.h); null until first used

  // The entry under the cursor, or null for an empty list.
  entry* Current() const { return entries.At(top + cursorRow); }
  int CurrentIndex() const { return top + cursorRow; }
};
