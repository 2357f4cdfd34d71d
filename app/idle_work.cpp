/*
 * Installs an idle hook that updates the clock. When VK_SCREEN_DUMP was set at install time, the
 * hook also writes the screen text to that file.
 */
#include "app/idle_work.h"

#include <stdlib.h>

#include "app/clock.h"
#include "console/console.h"
#include "console/input.h"
#include "console/screen_text.h"
#include "core/estring.h"

void InstallIdleWork() {
  const char* dumpPath = getenv("VK_SCREEN_DUMP");
  const Estring screenDump(dumpPath && *dumpPath ? dumpPath : "");
  SetIdleHook([screenDump]() {
    UpdateClock();
    if (!screenDump.IsEmpty() && g_console) DumpScreenText(*g_console, screenDump.c_str());
  });
}
