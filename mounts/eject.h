// Ejecting the medium of a mount point through the desktop's mount service.
//
// The engine links no GTK and runs no GLib main loop of its own, which an
// asynchronous GIO eject needs for its completion; so the eject runs as
// the command "gio mount -e <mount point>" (GIO's own tool, which asks the
// same volume monitor), falling back to "eject" and then "umount" where
// gio is not installed. Its exit status says whether it worked, and what
// it printed is the error's message.
#pragma once

#include <string>
#include <vector>

#include "core/westring.h"

enum EjectOutcome {
  kEjected,
  kEjectFailed,    // the command said no: message holds what it printed
  kEjectTimedOut,  // no answer in the time given: the command was killed
};

struct TEjectResult {
  EjectOutcome outcome = kEjectFailed;
  Westring message;
};

// The time an eject may take before it counts as failed.
constexpr int kEjectTimeoutMs = 15000;

// Runs the first eject command that can be started, for mountPoint.
TEjectResult EjectMountPoint(const Westring& mountPoint, int timeoutMs = kEjectTimeoutMs);

// The commands tried in turn, each an argument list in which "{}" stands
// for the mount point; an empty list restores gio, eject and umount.
void SetEjectCommands(std::vector<std::vector<std::string>> commands);
