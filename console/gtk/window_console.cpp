#include "console/gtk/window_console.h"

#include <mutex>

#include "console/gtk/console_window.h"

std::unique_ptr<CConsole> CreateWindowConsole() {
  auto window = std::make_unique<CConsoleWindow>();
  CConsoleWindow* shown = window.get();
  std::unique_ptr<CConsole> console;
  {
    // The console draws into the window while it sets itself up.
    std::lock_guard<ConsoleDevice> lock(*shown);
    console = std::make_unique<CConsole>(std::move(window));
  }
  shown->Start();
  return console;
}
