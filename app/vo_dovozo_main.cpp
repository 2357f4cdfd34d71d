// vo-dovozo: the file manager's engine for a remote display. It runs on the
// host whose files it shows and draws on the console of a front end (vk -h)
// through the remote console protocol on its standard input and output.

#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>

#include "app/application.h"
#include "app/idle_work.h"
#include "app/startup_options.h"
#include "console/console.h"
#include "console/remote/engine_device.h"
#include "console/remote/engine_link.h"
#include "console/remote/request_ids.h"
#include "settings/app_paths.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  StartupOptions options;
  int status = 0;
  // Standard output carries the protocol: messages go to standard error.
  if (ParseCommandLine(argc, argv, options, stderr, status) == ParseOutcome::kExit) return status;
  if (!options.remoteHost.IsEmpty()) {
    fprintf(stderr, "vo-dovozo: -h is for the front end (vk -h host)\n");
    return 1;
  }
  const Estring programPath = AbsoluteProgramPath(argv[0]);
  if (options.settingsFile.IsEmpty()) options.settingsFile = UserDataFile("ini");
  signal(SIGPIPE, SIG_IGN);

  CRemoteEngineLink link(STDIN_FILENO, STDOUT_FILENO);
  link.Start();
  if (!link.Hello()) {
    fprintf(stderr, "vo-dovozo: the front end did not accept protocol version %d\n", kProtocolVersion);
    return 1;
  }
  CParameterList reply;
  int32_t columns = 80, lines = 25;
  if (!link.Query(kReqGetSize, CParameterList(), reply) || !reply.GetInteger(0, columns) ||
      !reply.GetInteger(1, lines)) {
    fprintf(stderr, "vo-dovozo: the front end did not tell its screen size\n");
    return 1;
  }
  if (!SizeIsShowable(columns, lines)) {
    fprintf(stderr, "vo-dovozo: the front end tells a screen of %d x %d; a screen has 1 to %d columns and lines\n",
            int(columns), int(lines), CConsole::kMaxSide);
    return 1;
  }

  auto device = std::make_unique<CRemoteEngineDevice>(link);
  CRemoteEngineDevice* remote = device.get();
  CConsole console(std::move(device));
  console.SetSize(columns, lines);
  remote->SetAdopting(false);
  link.SetEventQueue(&console.Queue());
  // The link's reader thread lives until the link goes, after the console:
  // it must stop putting events into the console's queue first.
  struct QueueDetacher {
    CRemoteEngineLink& link;
    ~QueueDetacher() { link.SetEventQueue(nullptr); }
  } detachQueue{link};
  g_console = &console;

  InstallIdleWork();
  status = RunEngine(options, programPath);
  console.Device()->Flush();
  g_console = nullptr;
  return status;
}
