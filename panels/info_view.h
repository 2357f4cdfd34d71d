// The Info view (Ctrl+L): what a panel shows in place of its files about
// the directory of the other panel.
//
//   line 0          the top frame titled " Info "
//   lines 1 ..      the directory; the file system's total and free bytes,
//                   its type and mount point; the directory's file count and
//                   bytes (every file the last read saw)
//   a separator     ╟───╢
//   the lower part  the first lines of the directory's "dirinfo" file, or a
//                   hint that there is none; a double click here edits it
#pragma once

#include <cstdint>
#include <vector>

#include "core/westring.h"
#include "panels/panel_layout.h"

struct Panel;

// The file system holding a directory, as the Info view shows it.
struct TFileSystemFacts {
  bool known = false;        // statvfs succeeded
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;    // available to an unprivileged user
  Westring type;
  Westring mountPoint;
};

// statvfs on the directory; type and mount point from the panel when the
// re-read filled them, else from the mount table (FindMount).
TFileSystemFacts FileSystemFactsOf(const Panel& described);

// The first line of the lower part, where "dirinfo" is shown.
int InfoDirinfoLine(const TPanelLayout& layout) noexcept;

// Up to maxLines lines of the file "dirinfo" in directory, tabs expanded;
// empty when the file cannot be read.
std::vector<Westring> ReadDirinfo(const Westring& directory, int maxLines);

// Draws the view in panel's place (layout is panel's) about described.
void DrawInfoView(Panel& panel, const TPanelLayout& layout, const Panel& described, bool active);
