#pragma once
// The " Directory Compare " dialog: the date and size rules, Tag Unmatched,
// Compare Contents (left out when a panel lists an archive), the mask, and
// OK, Cancel and Help.

#include "sync/compare_directories.h"
#include "ui/dialog.h"

class StringField;

class CCompareDlg : public Dialog {
 public:
  static constexpr int kWidth = 46;
  static constexpr int kHeight = 14;
  static constexpr int kMaskWidth = 14;

  // contentsShown false leaves the Compare Contents box out and turns the
  // choice off.
  CCompareDlg(const TCompareOptions& options, bool contentsShown);

  // The dialog loop: Help shows the help text and comes back, a mask with a
  // syntax error is reported and edited again. False when cancelled.
  bool Ask();

  const TCompareOptions& Options() const noexcept { return options_; }

 private:
  TCompareOptions options_;
  bool contentsShown_;
  StringField* mask_ = nullptr;
};
