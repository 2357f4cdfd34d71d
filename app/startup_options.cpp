#include "app/startup_options.h"

#include <ctype.h>
#include <sys/stat.h>

#include "core/utf8.h"

const char kUsageText[] =
    "Usage:\tvk [ini_file] [-v|-e file_name] [-l|-r directory] [-h remote_host]\n"
    "\t-v: invoke internal viewer\n"
    "\t-e: invoke internal editor\n"
    "\t-l: specify left panel's directory\n"
    "\t-r: specify right panel's directory\n"
    "\t-h: connect to a remote host";

namespace {

enum class PlainArgument { kNothing, kSettingsFile, kDirectory };

// A plain argument names the settings file, or a directory (a settings file
// is never one, readable or not), or a path that does not exist and is
// ignored.
PlainArgument KindOf(const char* argument) {
  struct stat st;
  if (stat(argument, &st) != 0) return PlainArgument::kNothing;
  return S_ISDIR(st.st_mode) ? PlainArgument::kDirectory : PlainArgument::kSettingsFile;
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv, StartupOptions& options, FILE* out,
                              int& exitStatus) {
  exitStatus = 0;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-' && argument[0] != '\\') {
      switch (KindOf(argument)) {
        case PlainArgument::kSettingsFile:
          options.settingsFile = PathFromBytes(argument);
          break;
        case PlainArgument::kDirectory:
          options.startDirectory = PathFromBytes(argument);
          break;
        case PlainArgument::kNothing:
          break;
      }
      continue;
    }
    const char letter = char(tolower(static_cast<unsigned char>(argument[1])));
    // The options that take a value take the next word, or nothing when the
    // command line ends.
    const bool hasValue = i + 1 < argc;
    const char* value = hasValue ? argv[i + 1] : "";
    switch (letter) {
      case 'v':
      case 'e':
        if (!hasValue) {
          fprintf(out, "No file specified\n");
          exitStatus = 1;
          return ParseOutcome::kExit;
        }
        (letter == 'v' ? options.viewFile : options.editFile) = PathFromBytes(value);
        break;
      case 'l':
        options.leftDirectory = PathFromBytes(value);
        break;
      case 'r':
        options.rightDirectory = PathFromBytes(value);
        break;
      case 'h':
        options.remoteHost = Estring(value);
        break;
      case 'x':
        options.cdScript = PathFromBytes(value);
        break;
      default:
        fprintf(out, "%s\n", kUsageText);
        exitStatus = 1;
        return ParseOutcome::kExit;
    }
    if (hasValue) ++i;
  }
  return ParseOutcome::kRun;
}
