#pragma once
// Shift+F7: the tagged entries of a plain panel compressed into a new
// archive (or added to an existing one) with the Compress template of the
// format chosen in the " Compress Files " dialog.

#include "core/westring.h"
#include "fileops/panel_command.h"

struct Panel;

// The format the dialog offers first: the one chosen last time.
int LastCompressFormat();
void SetLastCompressFormat(int format);

// The archive name with the format's extension appended unless it ends
// (ignoring case) in one the format accepts: GZIP .gz/.tgz (appends .gz),
// TAR .tar, BZIP2 .bz2/.tbz (.bz2), XZ .xz/.txz (.xz), TAR/GZIP
// .tgz/.tar.gz (.tar.gz), TAR/XZ .txz/.tar.xz (.tar.xz), TAR/ZSTD
// .tzst/.tar.zst (.tar.zst), ZSTD .zst/.tzst (.zst). Other formats take the
// name as typed.
Westring ArchiveNameWithExtension(const Westring& name, int format);

// Nothing happens without tagged entries or inside an archive. The result
// puts the cursor on the archive; the caller re-reads the panels.
PanelCommandResult CompressFiles(Panel& panel);
