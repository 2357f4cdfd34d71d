#pragma once
// Comparing two files byte by byte, with the "Comparing" window: the
// directory of the first file and a bar of the bytes compared so far.

#include <cstdint>
#include <memory>

#include "core/westring.h"

class Dialog;

// One comparison run (a whole Compare Directories): the buffers and the
// window are made on the first comparison and kept for the next ones, so
// that many small files neither allocate nor flicker.
class CContentsComparer {
 public:
  static constexpr int kBlockSize = 262144;
  static constexpr int kWindowWidth = 40;
  static constexpr int kWindowHeight = 6;
  static constexpr int kBarWidth = 36;

  CContentsComparer();
  ~CContentsComparer();
  CContentsComparer(const CContentsComparer&) = delete;
  CContentsComparer& operator=(const CContentsComparer&) = delete;

  // 0 equal, 1 different, -1 when a file cannot be opened or read (the
  // error is shown for that file) or Esc was pressed between two blocks.
  int Compare(const Westring& first, const Westring& second);

  // The window, once shown; null without a console. For tests.
  Dialog* Window() const noexcept { return window_.get(); }

 private:
  void ShowDirectory(const Westring& file);
  // The bar at done of total bytes; drawn when it changed and the last
  // drawing is old enough, or always with force.
  void ShowProgress(uint64_t done, uint64_t total, bool force);

  std::unique_ptr<char[]> first_;
  std::unique_ptr<char[]> second_;
  std::unique_ptr<Dialog> window_;
  Westring shownDirectory_;
  double fraction_ = 0;
  int drawnCells_ = -1;
  double drawnAt_ = 0;
};

// A single comparison with a comparer of its own.
int CompareFileContents(const Westring& first, const Westring& second);
