#include "app/remote_mode.h"

#include "app/settings.h"
#include "app/settings_file.h"
#include "console/console.h"
#include "console/remote/connection.h"
#include "ui/question_box.h"

int RunRemoteFrontEnd(CConsole& console, const StartupOptions& options) {
  LoadSettings(options.settingsFile, g_settings);
  console.SetRemoteHost(options.remoteHost);
  console.SetTitle(Westring(L"VK/L"));
  const RemoteOutcome outcome =
      OpenConnection(console, RemoteCommandFor(g_settings.connectRemote, options.remoteHost));
  if (!outcome.errorDetail.IsEmpty()) AskQuestion(Westring(L"Error"), outcome.errorDetail);
  return 0;
}
