#pragma once
// The program-wide settings record. Every subsystem reads its options here.

#include <cstdint>

#include "core/estring.h"
#include "core/westring.h"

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

struct Settings {
  Settings();
  void SetDefaults();

  uint8_t colours[kColourCount];
  int confirmations;
  bool autoSave;
  bool briefWordRight;
  bool clock;
  bool escPanelSwitch;
  bool pathPrompt;
  char startupSide;
  Westring left;
  Westring right;
  Westring connectRemote;
  Estring fontFamily;
  int fontSize;
  int lines;
  int columns;
};

extern Settings g_settings;

inline uint8_t Colour(ColourIndex index) { return g_settings.colours[index]; }
