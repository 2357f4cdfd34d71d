/*
 * Installs the archive layer's functions into the hooks that the panels, the file operations and
 * the shell call: archive levels, archive-panel copy and delete, and member extraction.
 */
#include "archive/archive_support.h"

#include "archive/archive_copy_command.h"
#include "archive/archive_delete_command.h"
#include "archive/archive_level.h"
#include "archive/member_extract_command.h"
#include "fileops/panel_command.h"
#include "shell/temporaries.h"

void InstallArchiveSupport() {
  InstallArchiveLevels();
  g_archivePanelCommands.copy = ArchiveCopy;
  g_archivePanelCommands.remove = DeleteFromArchive;
  g_extractMemberHook = ExtractArchiveMember;
}
