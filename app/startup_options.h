#pragma once
// The command line: vk [ini_file|directory] [-v|-e file_name] [-l|-r directory] [-h remote_host] [-x script]

#include <cstdio>

#include "core/estring.h"
#include "core/westring.h"

struct StartupOptions {
  Westring settingsFile;   // empty: the default path
  Westring viewFile;       // -v
  Westring editFile;       // -e
  Westring leftDirectory;  // -l
  Westring rightDirectory; // -r
  Estring remoteHost;      // -h
  Westring cdScript;       // -x
  // A plain argument that names a directory: the active panel starts there
  // (what a desktop hands over with "vk %f"), unless -l or -r names that
  // panel's directory.
  Westring startDirectory;
};

extern const char kUsageText[];

enum class ParseOutcome { kRun, kExit };

// Reads the arguments left to right. On a usage error it prints its message
// to out, sets exitStatus to 1 and returns kExit.
ParseOutcome ParseCommandLine(int argc, const char* const* argv, StartupOptions& options, FILE* out,
                              int& exitStatus);
