#pragma once
// A console shown in a GTK window, with the window's GUI thread running.

#include <memory>

#include "console/console.h"

// Creates the window and its console (GTK must be initialised) and starts
// the GUI thread. Destroying the console closes the window.
std::unique_ptr<CConsole> CreateWindowConsole();
