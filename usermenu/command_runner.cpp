/*
 * Runs an expanded command showing prompt + command; for a panel inside an archive it first
 * changes to the directory holding the outermost archive file and runs there with kExecuteHere,
 * returning -1 without running when that change fails.
 */
#include "usermenu/command_runner.h"

#include <unistd.h>

#include "archive/archive_level.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "shell/command_execution.h"

int RunExpandedCommand(IPanelPair& panels, const Westring& command, const Westring& prompt, int flags) {
  const Panel& active = panels.Active();
  if (!active.archive) return ExecuteCommand(panels, command, prompt + command, flags);
  const CArchiveLevel* outermost = active.archive;
  while (outermost->Outer()) outermost = outermost->Outer();
  if (chdir(ToUtf8(ParentDirectory(outermost->Path())).c_str()) != 0) return -1;
  return ExecuteCommand(panels, command, prompt + command, flags | kExecuteHere);
}
