// The archive readers on any file: whatever the bytes, recognition and
// every reader must end without a crash, a hang or a read out of bounds,
// and what the store holds must be consistent with its own lookups. The
// first byte picks the code page of the names; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_entry_store.h"
#include "archive/archive_level.h"
#include "archive/archive_names.h"
#include "archive/archive_support.h"
#include "core/utf8.h"
#include "input_file.h"
#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "settings/settings.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallArchiveSupport();
  g_settings.SetDefaults();
  TArchiveHooks hooks;
  hooks.report = [](const Westring&, const Westring&) {};
  hooks.breakRequested = [] { return false; };
  hooks.progressWait = [](CEvent&, uint32_t) { return true; };
  SetArchiveHooks(hooks);
  TReReadHooks reread;
  reread.reportError = [](const Westring&, const Westring&) {};
  reread.breakRequested = [] { return false; };
  reread.progressWait = [](CEvent&, uint32_t) { return true; };
  SetReReadHooks(reread);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Setup();
  const int codePage = data[0] & 1 ? 866 : 0;
  const std::string file = WriteFuzzFile("input.bin", data + 1, size - 1);
  if (file.empty()) return 0;

  const Westring path = FromUtf8(Estring(file.c_str()));
  ArchiveEntryStore store;
  if (!store.Open(path, codePage)) {
    if (store.Count() != 0) __builtin_trap();
    return 0;
  }
  for (int i = 0; i < store.Count(); ++i) {
    const TArchiveEntry* e = store.At(i);
    const Westring directory(e->directory);
    if (!store.IsDirectory(directory)) __builtin_trap();
    if (store.Find(directory, Westring(e->name)) == nullptr) __builtin_trap();
    if (i > 0 && CompareArchivePaths(store.At(i - 1)->directory, e->directory) > 0) __builtin_trap();
  }

  // The panel's view of the top and of the first directory it shows.
  g_settings.codePage = codePage;
  Panel panel;
  panel.directory = FromUtf8(Estring(FuzzDirectory().c_str()));
  if (!ChangeDirectory(panel, path)) return 0;
  ReReadPanel(panel, 20);
  for (int i = 0; i < panel.entries.Count(); ++i) {
    const entry* e = panel.entries.At(i);
    if ((e->attributes & kAttrDirectory) && e->sortClass != kSortClassParent) {
      const Westring name(e->name);
      if (ChangeDirectory(panel, name)) ReReadPanel(panel, 20);
      break;
    }
  }
  return 0;
}
