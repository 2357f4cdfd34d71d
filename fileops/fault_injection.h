#pragma once
// Faults that tests switch on to reach the failure paths of the copy engine
// on a healthy machine. Every field is inert by default and nothing in the
// program sets them.

#include <cstdint>
#include <functional>

struct FileOpsFaults {
  // The rename that a move tries first fails with EXDEV, as between two
  // file systems.
  bool moveRenameCrossDevice = false;
  // Writing a file's data fails with writeError once this many bytes of
  // that file have been written; -1: never.
  int64_t failWriteAfter = -1;
  int writeError = 28;  // ENOSPC
  // Called after every block of file data, with the bytes of that file
  // copied so far (to press Esc or Break in the middle of a copy).
  std::function<void(int64_t copied)> afterBlock;
};

extern FileOpsFaults g_fileOpsFaults;
