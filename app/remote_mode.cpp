#include "app/remote_mode.h"

#include "app/settings_file.h"
#include "console/console.h"
#include "console/remote/connection.h"
#include "settings/settings.h"
#include "ui/question_box.h"

int RunRemoteFrontEnd(CConsole& console, const StartupOptions& options) {
  // Only ConnectRemote matters here; problems with the file are the
  // engine's to report, on its own host.
  CSettingsFile(options.settingsFile, g_settings, nullptr).Load();
  console.SetRemoteHost(options.remoteHost);
  console.SetTitle(Westring(L"VK/L"));
  const RemoteOutcome outcome =
      OpenConnection(console, RemoteCommandFor(g_settings.connectRemote, options.remoteHost));
  if (!outcome.errorDetail.IsEmpty())
    AskQuestion(Westring(L"Error"), outcome.errorDetail);
  else if (!outcome.established)
    // What the command said before it ended (a failed login, an engine that
    // could not start) is still on the screen: keep it there until a key,
    // or the window would close before it could be read.
    AskQuestion(Westring(L"Error"), Westring(L"The remote command ended before it connected"));
  return 0;
}
