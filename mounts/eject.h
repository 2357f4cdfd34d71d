// Ejecting the medium of a mount point through the desktop's mount service.
//
// GIO does it (mounts/gio_eject.h), loaded only when an eject is asked
// for. Where libgio is missing the eject runs as a command: "gio mount -e
// <mount point>", then "eject", then "umount"; its exit status says
// whether it worked, and what it printed is the error's message.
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

// Ejects through GIO, or runs the first eject command that can be started,
// for mountPoint.
TEjectResult EjectMountPoint(const Westring& mountPoint, int timeoutMs = kEjectTimeoutMs);

// The commands tried in turn instead of GIO, each an argument list in which
// "{}" stands for the mount point; an empty list restores GIO, then gio,
// eject and umount.
void SetEjectCommands(std::vector<std::vector<std::string>> commands);
