#pragma once
// Bringing up GTK for the console window: the GDK lock and the GUI thread
// that runs the GTK main loop.

#include "core/estring.h"
#include "core/mutex.h"

// The process-wide GDK lock, installed as GDK's lock functions.
CMutex& GdkLock();

// Installs the lock, initialises GDK threads and GTK. False (with a message
// naming the display) when no display can be opened.
bool InitializeGtk(int& argc, char**& argv, Estring& error);
