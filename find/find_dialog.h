#pragma once
// The " File Find " dialog: the found-file list over most of the screen,
// the status line, the mask, contents and code-page fields, the search
// options and the buttons. The list shows the process-wide found-file list
// as the search thread fills it: while a search runs the dialog's loop
// wakes every kRefreshMs to show what came, so the thread never waits for
// the screen and the user never waits for the thread.

#include "find/file_search.h"
#include "find/found_files.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

class StaticText;
class StringField;

// The list of found files, read under the list's lock. Enter and a double
// click end the dialog with kFindGoTo.
class CFoundListBox : public ListBoxBase {
 public:
  CFoundListBox(Dialog* dialog, int column, int line, int width, int height, TFoundFiles& found, int* selected);

  bool HandleEvent(UIEvent& event) override;
  Westring GetItemText(int index) const override;

 private:
  TFoundFiles& found_;
};

// Results of the dialog's loop besides 27 and the codes of its keys.
constexpr int kFindGoTo = 0x7F0001;
constexpr int kFindStart = 13;

// The exit keys that are no plain function keys.
constexpr KeyCode kFindAltF3 = 0x1006A, kFindAltF4 = 0x1006B, kFindShiftF8 = 0x3005B;
constexpr KeyCode kFindCtrlF3 = 0x10060, kFindCtrlF4 = 0x10061, kFindCtrlF5 = 0x10062, kFindCtrlF6 = 0x10063;
constexpr KeyCode kFindCtrlShiftA = 0x20001, kFindCtrlShiftF = 0x20006, kFindCtrlShiftJ = 0x2000A;
constexpr KeyCode kFindCtrlR = 0x12;

class CFileFindDlg : public Dialog {
 public:
  static constexpr int kRefreshMs = 100;
  static constexpr int kFieldWidth = 34;
  static constexpr int kMaxField = 512;
  static constexpr int kMaskHistory = 2;
  static constexpr int kTextHistory = 3;

  // Shows the present list with its last selected line; resume puts the
  // focus on the list when it is not empty, otherwise the mask field has it.
  CFileFindDlg(TFoundFiles& found, CFileSearch& search, bool resume);

  // One round of the loop: the next button or exit key, 27 for Esc; the
  // list and the status line follow the search meanwhile.
  int NextCommand();

  // The list and the status line as the search left them now.
  void Refresh();
  // Ends a running search (Esc): stops it, waits, shows the totals.
  void StopSearch();
  // Find: checks the mask, stores the fields as the search values, clears
  // the list and starts the thread. False (with the message shown) for a
  // mask with a syntax error, or an empty one.
  bool StartSearch(const Westring& start);

  // The record under the list's cursor, or -1.
  int Selected() const noexcept { return selected_; }
  void Select(int index);
  CFoundListBox* List() const noexcept { return list_; }
  StringField* MaskField() const noexcept { return maskField_; }
  StringField* TextField() const noexcept { return textField_; }
  StringField* CodePageField() const noexcept { return codePageField_; }
  const Westring& StatusText() const noexcept;

  // The width the status line pads a directory to.
  int StatusWidth() const noexcept { return Width() - 14; }

 private:
  void ShowStatus(const Westring& text);
  void SearchEnded();

  TFoundFiles& found_;
  CFileSearch& search_;
  CFoundListBox* list_ = nullptr;
  StaticText* status_ = nullptr;
  StringField* maskField_ = nullptr;
  StringField* textField_ = nullptr;
  StringField* codePageField_ = nullptr;
  int selected_ = -1;
  bool searching_ = false;  // a search ran when the loop last looked
  Westring mask_;
  Westring text_;
  Westring codePage_;
};
