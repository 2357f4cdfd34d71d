#pragma once
// The program-wide settings record, read from and written to vk.ini (by
// app/settings_file). Every part of the program reads its options here.

#include <cstdint>
#include <vector>

#include "core/estring.h"
#include "core/westring.h"
#include "settings/archiver_definition.h"

// The screen elements that have a colour of their own, in the order of the
// colour list of the settings file.
enum ColourIndex {
  kColourPanel,
  kColourHighlight,
  kColourTagged,
  kColourHighlightTagged,
  kColourDirectories,
  kColourDirectoryHigh,
  kColourCommandLine,
  kColourMessages,
  kColourErrors,
  kColourInputFields,
  kColourScreenSaver,
  kColourMenu,
  kColourMenuBar,
  kColourMenuHighlight,
  kColourMenuQuickKey,
  kColourDisabledMenu,
  kColourFileViewer,
  kColourClock,
  kColourColumnHeading,
  kColourCount
};

// Bits of Confirmations: a set bit switches that question off.
constexpr int kConfirmDeleteFile = 1 << 0;
constexpr int kConfirmDeleteTagged = 1 << 1;
constexpr int kConfirmDeleteTree = 1 << 2;
constexpr int kConfirmQuit = 1 << 3;
constexpr int kConfirmTypedYes = 1 << 4;

// One line of a pattern section: a file-selection expression and its value
// (a command, or a colour).
struct Association {
  Westring pattern;
  Westring value;
};
using AssociationSet = std::vector<Association>;

enum AssociationSection {
  kAssociations,        // [Associations]
  kViewerAssociations,  // [Viewer Associations]
  kEditorAssociations,  // [Editor Associations]
  kColourPatterns,      // [Colours]
  kDirectoryColours,    // [Directory Colours]
  kAssociationSectionCount
};

// Word lists of the settings that are stored by index.
enum SortMode { kSortName, kSortExtension, kSortTime, kSortSize, kSortUnsorted,
                kSortReverseName, kSortReverseExtension, kSortReverseTime, kSortReverseSize };
enum PanelStyle { kStyleBrief, kStyleFull, kStyleWide, kStyleBriefWide, kStyleUnix };
enum PanelType { kPanelFiles, kPanelInfo };
enum PanelWidth { kWidthHalf, kWidthForcedHalf, kWidthFull };

// clang-tidy 14 reports a variable "__i0" of the copy the compiler writes
// for the array members, which no source holds.
// NOLINTNEXTLINE(readability-identifier-naming,bugprone-reserved-identifier)
struct Settings {
  Settings();
  void SetDefaults();

  bool autoIndent;
  bool autoSave;
  Westring background;
  bool briefWordRight;
  Westring caseFilter;
  Estring caseMod;
  bool caseModRecurse;
  bool caseModDirs;
  bool caseModFiles;
  bool clock;
  char cmdChar;
  bool cmpContents;
  Westring cmpMask;
  int cmpSize;
  int cmpTime;
  bool cmpUnmatched;
  int codePage;
  int confirmations;
  Westring connectRemote;
  bool consoleScrollback;
  bool ctrlRDriveChng;
  bool disableInvert;
  Westring editor;
  Westring editor2;
  bool escPanelSwitch;
  bool expandedTrees;
  bool ffRootSearch;
  bool ffRecurse;
  bool ffCase;
  bool ffWholeWord;
  bool ffMultiDrive;
  Estring ffDriveList;
  bool ffFollowLinks;
  Estring fontFamily;
  int fontSize;
  bool fullScreen;
  bool hidden;
  int indentWidth;
  bool keepExtVisible;
  Westring left;
  Westring right;
  Westring leftFilter;
  Westring rightFilter;
  int leftSort;
  int rightSort;
  int leftStyle;
  int rightStyle;
  bool leftShowing;
  bool rightShowing;
  int leftType;
  int rightType;
  int leftWidth;
  int rightWidth;
  int lines;
  int columns;
  int maxHist;
  int maxFieldHist;
  int mouSpeed;
  bool numLock;
  bool overStrike;
  Westring pathAppend;
  bool pathPrompt;
  bool pmClip;
  bool relativeLinks;
  bool retainCount;
  int saver;
  int scrollDelay;
  bool shadows;
  bool sizeCountPause;
  char startupSide;
  bool stickyAlt;
  bool syncCopyMissing;
  bool syncUpdateOlder;
  bool syncDeleteExtra;
  Westring syncDirFilter;
  Westring syncFilter;
  int tabWidth;
  bool tagDirs;
  int textCodePage;
  int timeMode;  // 12 or 24
  bool thousandSep;
  Estring translateCP;
  Westring treeDir;
  Westring viewer;
  Westring viewer2;
  bool viewerWrap;
  bool waitDOS;
  uint8_t colours[kColourCount];

  ArchiverDefinition archivers[kArchiveFormatCount];
  AssociationSet associations[kAssociationSectionCount];
  // The [Environment] section in file order; its variables are also set in
  // the program's environment.
  std::vector<std::pair<Estring, Estring>> environment;
  Westring bookmarks[10];  // d0..d9; empty = unused
};

extern Settings g_settings;

inline uint8_t Colour(ColourIndex index) { return g_settings.colours[index]; }
