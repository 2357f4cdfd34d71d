#pragma once
// The dialogs of Synchronize: " Synchronize Directories " with the paths,
// the three choices and the two filters, and " Confirm Synchronize
// Operations " with the list the user reviews before anything is done.

#include "sync/synchronizer.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

class StringField;

class CSyncDlg : public Dialog {
 public:
  static constexpr int kHeight = 13;
  static constexpr int kMinWidth = 56;
  static constexpr int kFilterWidth = 20;

  CSyncDlg(const Westring& source, const Westring& destination, const TSyncOptions& options);

  // The dialog loop: Help shows the help text and comes back, a filter
  // with a syntax error is reported and edited again. False for Esc.
  bool Ask();

  const TSyncOptions& Options() const noexcept { return options_; }

  // 4 more than the longer path, at least kMinWidth, at most the screen
  // width less 3.
  static int WidthFor(const Westring& source, const Westring& destination, int screenColumns);

 private:
  TSyncOptions options_;
  StringField* fileFilter_ = nullptr;
  StringField* directoryFilter_ = nullptr;
};

// The operations, one a line: the kind's label in a column of 8, then the
// source and the destination path (Delete and DelDir: the destination
// alone, in its column). Updates are drawn light green, deletions light
// red. A double click only moves the cursor: carrying the list out takes
// Enter or OK.
class CSyncOperationListBox : public ListBoxBase {
 public:
  CSyncOperationListBox(Dialog* dialog, int column, int line, int width, int height, const CSynchronizer& sync,
                        int* selected);

  bool HandleEvent(UIEvent& event) override;
  void DrawItem(int row, int index, Attribute attr) override;
  Westring GetItemText(int index) const override;

  // The label column and the width of each path column for a list width.
  static constexpr int kLabelWidth = 8;
  static int PathWidth(int width) { return (width - kLabelWidth - 4) / 2; }
  static const wchar_t* Label(int kind);

 private:
  const CSynchronizer& sync_;
};

class CSyncConfirmDlg : public Dialog {
 public:
  explicit CSyncConfirmDlg(const CSynchronizer& sync);

  // True for Enter (or OK): carry the list out; false for Esc.
  bool Ask();

  CSyncOperationListBox* List() const noexcept { return list_; }

  // The window's height for count operations on a screen of lines.
  static int HeightFor(int count, int screenLines);

 private:
  int selected_ = 0;
  CSyncOperationListBox* list_ = nullptr;
};
