#pragma once
// The archive layer stands above the panels, the file operations and the
// shell, which reach archives only through hooks of their own: the panels'
// archive levels (panels/archive_levels.h), Copy, Move and Delete on an
// archive panel (fileops/panel_command.h) and the extraction of members a
// command's placeholders name (shell/temporaries.h).

// Installs the archive layer's parts into those hooks: once at start-up,
// before a panel reads a directory.
void InstallArchiveSupport();
