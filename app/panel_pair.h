#pragma once
// The two file panels of the main screen: which one is active, how they are
// drawn over the command output, and the panel commands of the main loop.

#include <memory>

#include "console/input.h"
#include "core/westring.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"

struct Cell;

class CPanelPair : public IPanelPair {
 public:
  CPanelPair();
  ~CPanelPair() override;

  Panel& At(int side) override { return *panels_[side]; }
  int ActiveSide() const override { return active_; }
  void SetActiveSide(int side) { active_ = side; }

  // From the settings: style, sort, type, width, filter and shown state.
  void ApplySettings();
  // Copies the live state back into the settings, before they are saved.
  void StoreSettings() const;
  bool ChangeTo(int side, const Westring& directory) override;

  void SaveUserScreen() override;
  void ShowUserScreen() override;

  // Draws both panels (level 2) or only what changed (level 1).
  void Draw(bool everything);

  // The directory of the prompt and the title: the active panel's, or the
  // other one's when the active panel shows the Info view.
  const Westring& PromptDirectory();

  // The panel keys and commands of the main loop; false when key is not
  // one of them (it then goes on to the command line).
  bool HandleKey(KeyCode key, const MouseEvent& mouse, bool commandLineEmpty);
  // A mouse event inside the panels; false when it was not over a panel.
  bool HandleMouse(const MouseEvent& mouse);

  // Re-reads both panels (Hidden Files, a changed code page).
  void ReReadBoth() override;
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
