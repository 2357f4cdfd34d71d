// The program-wide list of directories the panels left, oldest first, for
// the directory history (Alt+\) and the history file.
#pragma once

#include "core/string_store.h"
#include "core/westring.h"

class CDirectoryHistory {
 public:
  static constexpr int kMaxPaths = 100;

  // Adds path as the newest; an equal path (compared with case) is removed
  // first, and the oldest goes when more than kMaxPaths remain. An empty
  // path is ignored.
  void Record(const Westring& path);
  void Clear() { paths_.FreeAll(); }

  int Count() const noexcept { return paths_.Count(); }
  // Oldest first; null out of range.
  const Westring* At(int index) const noexcept { return paths_.At(index); }

 private:
  WestringStore paths_;
};

// The one history of the program.
CDirectoryHistory& DirectoryHistory();
