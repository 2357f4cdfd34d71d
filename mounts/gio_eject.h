// Ejecting through GIO, the desktop's mount service, loaded when first
// needed: the engine links no GLib, so the program without a window (and
// without a display) starts as before and only an eject loads libgio.
#pragma once

#include "core/estring.h"
#include "mounts/eject.h"

// Ejects (or, for a medium that cannot be ejected, unmounts) the mount that
// holds mountPoint and waits at most timeoutMs for the answer, running a
// main context of its own meanwhile. False when libgio cannot be loaded;
// then result is untouched and the caller may try another way.
bool EjectThroughGio(const Estring& mountPoint, int timeoutMs, TEjectResult& result);
