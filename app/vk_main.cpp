// vk: the file manager in a GTK window of its own.

#include <locale.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "app/application.h"
#include "app/idle_work.h"
#include "app/remote_mode.h"
#include "app/startup_options.h"
#include "console/console.h"
#include "console/gtk/gui_thread.h"
#include "console/gtk/window_console.h"
#include "settings/app_paths.h"

namespace {

// The window's icons from the hicolor theme, the installation's own first.
std::vector<Estring> WindowIcons(const Estring& programPath) {
  return {InstalledShareFile(programPath, "icons/hicolor/16x16/apps/varkel.png"),
          InstalledShareFile(programPath, "icons/hicolor/scalable/apps/varkel.svg")};
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  StartupOptions options;
  int status = 0;
  // The command line is read before the display is opened, so that a usage
  // error is reported even where no display is available.
  if (ParseCommandLine(argc, argv, options, stdout, status) == ParseOutcome::kExit) return status;
  const Estring programPath = AbsoluteProgramPath(argv[0]);
  // The user's data directory is made here, before anything wants to write
  // into it.
  if (options.settingsFile.IsEmpty()) options.settingsFile = UserDataFile("ini");

  Estring error;
  if (!InitializeGtk(argc, argv, error)) {
    fprintf(stderr, "vk: %s\n", error.c_str());
    return 1;
  }

  std::unique_ptr<CConsole> console = CreateWindowConsole();
  g_console = console.get();
  console->SetIcons(WindowIcons(programPath));

  InstallIdleWork();
  if (!options.remoteHost.IsEmpty())
    status = RunRemoteFrontEnd(*console, options);
  else
    status = RunEngine(options, programPath);

  g_console = nullptr;
  console.reset();
  return status;
}
