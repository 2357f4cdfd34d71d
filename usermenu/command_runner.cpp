#include "usermenu/command_runner.h"

#include <unistd.h>

#include "app/command_execution.h"
#include "app/panel_pair.h"
#include "archive/archive_level.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"

int RunExpandedCommand(CPanelPair& panels, const Westring& command, const Westring& prompt) {
  const Panel& active = panels.Active();
  if (!active.archive) return ExecuteCommand(panels, command, prompt + command);
  const CArchiveLevel* outermost = active.archive;
  while (outermost->Outer()) outermost = outermost->Outer();
  if (chdir(ToUtf8(ParentDirectory(outermost->Path())).c_str()) != 0) return -1;
  return ExecuteCommand(panels, command, prompt + command, kExecuteHere);
}
