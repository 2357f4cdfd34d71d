#pragma once
// The editor's dialogs and questions.

#include "core/westring.h"
#include "editor/viewer_shared.h"
#include "ui/format_select_dialog.h"
#include "ui/win.h"

namespace VKEditor {

// F7 (" Search ") and F8 (" Replace ", with "Replace with:" on row 3).
// The texts and options change only when the dialog is accepted.
bool AskSearch(bool replace, Westring& search, Westring& replacement, ViewerSearchOptions& options);

// " Goto Line ": a line from 1 to lineCount, or 0 when Esc closed it. Other
// numbers keep the dialog open.
int AskGotoLine(int lineCount);

// " String Found " while replacing, at screen line top (-1 centres it).
enum ReplaceAnswer { kReplaceThis = 'r', kReplaceSkip = 's', kReplaceAll = 'a', kReplaceCancel = 27 };
int AskReplaceMatch(int top);

// "There are unsaved changes" on leaving a modified file.
enum UnsavedAnswer { kUnsavedSave = 's', kUnsavedDiscard = 'd', kUnsavedEdit = 'e' };
int AskUnsavedChanges(const Westring& fileName);

// F3: the format dialog titled " Save As " with the file name on the row
// above the format.
class CSaveAsDlg : public CFormatSelectDlg {
 public:
  CSaveAsDlg(Westring& fileName, EncodingKind& kind, int& codePage, bool& hasBom);
  // 13 with the name and the format stored, or 27.
  int Execute();

 private:
  Westring& fileName_;
  Westring typed_;
};

// "out of memory", when the text cannot grow, with detail below it when
// given.
void ReportOutOfMemory(const Westring& detail = Westring());

// Takes the events waiting, if any; true when one of them was a key press
// (modifiers alone and the mouse do not count), which stops a long step.
bool KeyWasPressed();

// A small window that tells what a long step is doing ("Reading File").
class CProgressWin : public Win {
 public:
  explicit CProgressWin(const Westring& title);
  // Shows the window when hidden and puts text in it.
  void SetText(const Westring& text);
};

}  // namespace VKEditor
