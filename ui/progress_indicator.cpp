/*
 * Draws a bar whose filled part follows a double the owner keeps and changes; the element holds
 * only a pointer to that value and reads it again at each Draw.
 */
#include "ui/progress_indicator.h"

#include <algorithm>

#include "ui/dialog.h"

ProgressIndicator::ProgressIndicator(Dialog* dialog, int column, int line, int width, const double* fraction)
    : DialogElement(dialog, column, line, kSameGroup), width_(std::max(0, width)), fraction_(fraction) {
  enabled_ = false;
}

int ProgressIndicator::FilledCells(int width, double fraction) {
  // Written so that NaN fails both tests and gives 0.
  if (!(fraction > 0)) return 0;
  if (!(fraction < 1)) return width;
  // For example, width 20 and fraction 0.37 give int(7.4) = 7 full cells, leaving 13 shaded ones.
  return std::min(width, int(width * fraction));
}

void ProgressIndicator::Draw() {
  const int filled = FilledCells(width_, fraction_ ? *fraction_ : 0.0);
  const Attribute attr = dialog_->GetColour(0);
  dialog_->FillCells(column_, line_, filled, 0x2588, attr);
  dialog_->FillCells(column_ + filled, line_, width_ - filled, 0x2591, attr);
}
