#pragma once
// The two file panels of the main screen: which one is active, how they are
// drawn over the command output, and the panel commands of the main loop.

#include <memory>

#include "console/input.h"
#include "core/westring.h"
#include "panels/panel.h"

struct Cell;

class CPanelPair {
 public:
  CPanelPair();
  ~CPanelPair();

  Panel& Left() { return *panels_[0]; }
  Panel& Right() { return *panels_[1]; }
  Panel& At(int side) { return *panels_[side]; }
  Panel& Active() { return *panels_[active_]; }
  Panel& Passive() { return *panels_[1 - active_]; }
  int ActiveSide() const { return active_; }
  void SetActiveSide(int side) { active_ = side; }

  // From the settings: style, sort, type, width, filter and shown state.
  void ApplySettings();
  // Copies the live state back into the settings, before they are saved.
  void StoreSettings() const;
  // Changes panel side to directory and reads it; false when it cannot be
  // entered (the panel keeps its directory).
  bool ChangeTo(int side, const Westring& directory);

  // The screen as the command output left it, shown wherever a panel is not.
  void SaveUserScreen();
  // Puts that screen back whole (before a command writes its output).
  void ShowUserScreen();

  // Draws both panels (level 2) or only what changed (level 1).
  void Draw(bool everything);
  // Whether the active panel changed since the last draw.
  bool ActiveSwitched() const { return switched_; }

  // The directory of the prompt and the title: the active panel's, or the
  // other one's when the active panel shows the Info view.
  const Westring& PromptDirectory();

  // The panel keys and commands of the main loop; false when key is not
  // one of them (it then goes on to the command line).
  bool HandleKey(KeyCode key, const MouseEvent& mouse, bool commandLineEmpty);
  // A mouse event inside the panels; false when it was not over a panel.
  bool HandleMouse(const MouseEvent& mouse);

  // Re-reads both panels (Hidden Files, a changed code page).
  void ReReadBoth();
  void ReRead(Panel& panel);

 private:
  int Rows(const Panel& panel) const;
  void EnterCurrent();
  void GoToParent();
  void Swap();
  void ToggleShown(Panel& panel);
  void TogglePanels();
  void SetStyle(Panel& panel, int style);
  void SetSort(Panel& panel, int command);
  void ToggleInfo(Panel& panel);
  void ToggleFullWidth(Panel& panel);
  void SetFilter(Panel& panel);
  void SelectGroup(bool select, int shiftState);
  bool HandleSideCommand(KeyCode key);
  void RestoreUserScreen(const Panel& panel);
  void Activate(int side);

  std::unique_ptr<Panel> panels_[2];
  int active_ = 0;
  int drawnActive_ = -1;
  bool switched_ = true;
  std::unique_ptr<Cell[]> userScreen_;
  int userColumns_ = 0, userLines_ = 0;
  // Dragging with the secondary button tags (or untags) what it passes.
  bool tagDrag_ = false;
  bool tagDragState_ = false;
};
