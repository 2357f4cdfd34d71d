#include "app/remote_mode.h"

#include "app/settings_file.h"
#include "console/console.h"
#include "console/remote/connection.h"
#include "core/utf8.h"
#include "settings/settings.h"
#include "ui/question_box.h"

namespace {

// Keys typed while the link was failing were meant for the engine; the
// message that follows must wait for a key pressed after it appears.
void DropQueuedInput(CConsole& console) {
  TConsoleEvent event;
  while (console.GetEvent(event, 0)) {
  }
}

}  // namespace

int RunRemoteFrontEnd(CConsole& console, const StartupOptions& options) {
  // Only ConnectRemote matters here; problems with the file are the
  // engine's to report, on its own host.
  CSettingsFile(options.settingsFile, g_settings, nullptr).Load();
  console.SetRemoteHost(options.remoteHost);
  console.SetTitle(Westring(L"VK/L"));
  const Westring host = FromUtf8(options.remoteHost);
  RemoteSessionOptions session;
  session.confirmLocalEnd = [&console, &host]() {
    DropQueuedInput(console);
    return AskQuestion(Westring(L"Remote"), host + L" does not answer. End the session?") == 'y';
  };
  const RemoteOutcome outcome =
      OpenConnection(console, RemoteCommandFor(g_settings.connectRemote, options.remoteHost), session);
  if (outcome.endedLocally) return 1;
  DropQueuedInput(console);
  if (outcome.lost) {
    AskQuestion(Westring(L"Error"), Westring(L"The connection to ") + host + L" was lost");
    return 1;
  }
  if (!outcome.errorDetail.IsEmpty()) {
    AskQuestion(Westring(L"Error"), outcome.errorDetail);
    return 1;
  }
  if (!outcome.established) {
    // What the command said before it ended (a failed login, an engine that
    // could not start) is still on the screen: keep it there until a key,
    // or the window would close before it could be read. A session that
    // never began is a failure, whatever the command's own status.
    AskQuestion(Westring(L"Error"), Westring(L"The remote command ended before it connected"));
    return 1;
  }
  return 0;
}
