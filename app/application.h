#pragma once
// The file manager's engine: start-up after the console exists, the main
// loop that draws what changed and dispatches keys, and the end.

#include <memory>

#include "app/command_line.h"
#include "app/panel_pair.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "console/input.h"
#include "shell/history_recall.h"
#include "ui/function_key_bar.h"

class CApplication {
 public:
  CApplication(const StartupOptions& options, const Estring& programPath);
  ~CApplication();

  // Runs until the user quits; returns the exit status.
  int Run();

  // One pass of the main loop: draw, wait for one event (up to timeoutMs,
  // negative without limit), dispatch it. False once the loop has ended.
  bool RunOnePass(int timeoutMs = -1);

  // Handles a key code (or a menu command code) as the main loop does.
  void Dispatch(KeyCode key, const MouseEvent& mouse);

  bool ExitRequested() const { return exit_; }
  const CommandLine& GetCommandLine() const { return commandLine_; }
  int ActivePanel() const { return panels_.ActiveSide(); }
  CPanelPair& Panels() { return panels_; }

  // Runs a command line (in a terminal of its own with separateTerminal):
  // the one place where Enter, Alt+Enter and the Command History dialog send
  // commands. It records the command in the history, clears the command line
  // and runs it through ExecuteCommand.
  void ExecuteCommandLine(const Westring& text, bool separateTerminal = false);

  // Start-up up to the main loop; false when the program ends at once (the
  // viewer or editor was run instead of the panels).
  bool StartUp();
  // Everything after the main loop.
  void ShutDown();

 private:
  void Draw();
  void DrawKeyBar();
  Westring Prompt();
  void HandleMouse(const MouseEvent& mouse);
  bool ConfirmQuit();
  void InsertPanelDirectory(int side);
  void ApplyConsoleSettings();
  // Enter on an executable file runs it; false when the entry is not one.
  bool RunCurrentFile();
  void OpenMenu(bool keepState, int clickColumn = -1);
  bool HandleMenuCommand(KeyCode command);
  void ToggleOption(bool& option);
  void UpdateMenuMarks();
  void SaveSetup();
  void SwitchScreenLines();
  bool HandleHistoryKey(KeyCode key, const MouseEvent& mouse);
  void RecallCommand(bool previous);
  void CompleteCommand(bool backwards);
  void ShowCommandHistory();
  void ShowDirectoryHistory();

  StartupOptions options_;
  Estring programPath_;
  CFunctionKeyBar keyBar_;
  CommandLine commandLine_;
  CHistoryRecall recall_;
  CPanelPair panels_;
  int redrawLevel_ = 2;
  Westring shownDirectory_;  // in the prompt and the title, as last drawn
  bool exit_ = false;
  int startColumns_ = 80;
  int startLines_ = 25;
  std::unique_ptr<CSettingsFile> settingsFile_;
};

// The whole engine with the console already in g_console: start-up, main
// loop, end. Returns the exit status.
int RunEngine(const StartupOptions& options, const Estring& programPath);
