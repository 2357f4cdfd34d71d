/*
 * Holds one list of paths for the whole program and hands it out again. Each set replaces the
 * whole list and, when PMClip is on and a console exists, copies it as text.
 */
#include "find/path_clipboard.h"

#include "console/console.h"
#include "settings/settings.h"

namespace {

// Only the engine thread reads and writes it.
std::vector<Westring>& Paths() {
  // Made on the heap and never deleted, so the list is never destroyed at exit.
  static std::vector<Westring>* const paths = new std::vector<Westring>;
  return *paths;
}

}  // namespace

void SetPathClipboard(std::vector<Westring> paths) {
  Paths() = std::move(paths);
  // The list is stored even when the window's clipboard is not written.
  if (!g_settings.pmClip || !g_console) return;
  Westring text;
  for (size_t i = 0; i < Paths().size(); ++i) {
    if (i > 0) text += L'\n';
    text += Paths()[i];
  }
  g_console->CopyToClipboard(text);
}

const std::vector<Westring>& PathClipboard() { return Paths(); }
