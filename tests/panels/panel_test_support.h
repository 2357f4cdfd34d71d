// A look at a panel's list, and the real temporary directories the tests
// of directory reading fill.
#pragma once

#include <string>
#include <vector>

#include "panels/panel.h"
#include "tests/support/temp_dir.h"

inline std::vector<std::wstring> Names(const Panel& panel) {
  std::vector<std::wstring> names;
  names.reserve(size_t(panel.entries.Count()));
  for (int i = 0; i < panel.entries.Count(); ++i) names.emplace_back(panel.entries.At(i)->name);
  return names;
}

inline const entry* Named(const Panel& panel, const wchar_t* name) {
  for (int i = 0; i < panel.entries.Count(); ++i)
    if (std::wstring(panel.entries.At(i)->name) == name) return panel.entries.At(i);
  return nullptr;
}

inline std::wstring CurrentName(const Panel& panel) {
  const entry* e = panel.Current();
  return e ? e->name : L"(none)";
}
