#pragma once
// The two file panels of the main screen as the commands above the panels
// see them: which one is active, changing and re-reading them, and the
// screen of command output they are drawn over. The application's
// CPanelPair implements it.

#include "core/westring.h"

struct Panel;

class IPanelPair {
 public:
  virtual ~IPanelPair() = default;

  virtual Panel& At(int side) = 0;
  virtual int ActiveSide() const = 0;
  Panel& Left() { return At(0); }
  Panel& Right() { return At(1); }
  Panel& Active() { return At(ActiveSide()); }
  Panel& Passive() { return At(1 - ActiveSide()); }

  // Changes panel side to directory and reads it; false when it cannot be
  // entered (the panel keeps its directory).
  virtual bool ChangeTo(int side, const Westring& directory) = 0;
  // Re-reads both panels.
  virtual void ReReadBoth() = 0;
  // The screen as the command output left it, shown wherever a panel is not.
  virtual void SaveUserScreen() = 0;
  // Puts that screen back whole (before a command writes its output).
  virtual void ShowUserScreen() = 0;
};
