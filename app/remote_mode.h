#pragma once
// vk -h host: the window becomes the display of an engine on that host.

#include "app/startup_options.h"

class CConsole;

// Runs remote mode to its end; returns the exit status.
int RunRemoteFrontEnd(CConsole& console, const StartupOptions& options);
