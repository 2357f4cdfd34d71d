/*
 * An ExitKey keeps its key as the hot key and hands that code to the dialog as the result when
 * activated.
 */
#include "ui/exit_key.h"

#include "ui/dialog.h"

ExitKey::ExitKey(Dialog* dialog, KeyCode code) : DialogElement(dialog, 0, 0, kSameGroup) {
  // Disabled, so the focus never lands on it.
  enabled_ = false;
  hotKey_ = code;
}

void ExitKey::Activate() { dialog_->SetResult(int(hotKey_)); }
