/*
 * Builds the File Find dialog around the process-wide found-file list and drives a CFileSearch
 * from it. StartSearch checks the mask, stores the field values in the list, clears it and starts
 * the thread. NextCommand then runs the dialog with a kRefreshMs timeout so that Refresh can copy
 * the count and the scanned directory out under the list's lock and redraw. Once the thread is
 * seen to have ended, SearchEnded joins it and writes the totals into the list's status, where a
 * reopened dialog finds them again.
 */
#include "find/find_dialog.h"

#include <cwchar>
#include <mutex>

#include "console/console.h"
#include "panels/expression.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/message_box.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kCodePageWidth = 5;
// The contents field gives up columns on narrow screens so that the code
// page still fits.
constexpr int kWideInner = 83;
constexpr int kRightColumn = 39;

// Without a console the sizes fall back to 80 by 25.
int ScreenColumns() { return g_console ? g_console->Columns() : 80; }
int ScreenLines() { return g_console ? g_console->Lines() : 25; }

Westring CodePageText(int codePage) {
  // Sixteen wide characters hold any int with its sign and terminator.
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", codePage);
  return Westring(text);
}

}  // namespace

// ---------------------------------------------------------------------------

CFoundListBox::CFoundListBox(Dialog* dialog, int column, int line, int width, int height, TFoundFiles& found,
                             int* selected)
    : ListBoxBase(dialog, column, line, kNewGroup, width, height, found.Count(), selected, kListBoxEnterToDialog),
      found_(found) {}

bool CFoundListBox::HandleEvent(UIEvent& event) {
  // Enter on an empty list is swallowed without ending the dialog.
  if (event.kind == UIEvent::kKey && event.code == KC_ENTER) {
    if (CursorItem() >= 0) dialog_->SetResult(kFindGoTo);
    return true;
  }
  if (event.kind == UIEvent::kLeftDoubleClick) {
    // The press moves the cursor; the list's own double click would end
    // the dialog with Find.
    UIEvent press = event;
    press.kind = UIEvent::kLeftPress;
    // The row test uses the original event, before the base class has moved anything.
    const bool onRow = event.line >= Line() && event.line < Line() + Height();
    if (!ListBoxBase::HandleEvent(press)) return false;
    // Go to only fires when the press landed on a row and left the list focused with a cursor
    // item.
    if (onRow && IsFocused() && CursorItem() >= 0) dialog_->SetResult(kFindGoTo);
    return true;
  }
  return ListBoxBase::HandleEvent(event);
}

Westring CFoundListBox::GetItemText(int index) const {
  std::lock_guard<std::mutex> hold(found_.lock);
  // At gives null for an index the list no longer holds, for example just after a Clear, before
  // the view learns the new count; such a row draws empty.
  const entry* record = found_.records.At(index);
  return record ? FoundLineText(*record, ScreenColumns()) : Westring();
}

// ---------------------------------------------------------------------------

CFileFindDlg::CFileFindDlg(TFoundFiles& found, CFileSearch& search, bool resume)
    : Dialog((ScreenColumns() - (ScreenColumns() - 4)) / 2, 2, ScreenColumns() - 4, ScreenLines() - 4,
             Colour(kColourMessages), Westring(L" File Find ")),
      found_(found),
      search_(search),
      mask_(found.mask),
      text_(found.text),
      codePage_(CodePageText(found.codePage)) {
  // Rows are counted up from the bottom: buttons at h-1, options at h-5 to h-3, fields at h-7,
  // labels at h-8, status at h-10, and the list fills the h-11 rows above, at least one.
  const int h = ClientHeight();
  const int inner = ClientWidth();
  const int count = found.Count();
  // The remembered line is clamped into the present list: a lastSelected of 12 with 5 records
  // gives 4, and an empty list gives -1.
  selected_ = count > 0 ? std::min(std::max(found.lastSelected, 0), count - 1) : -1;

  list_ = Add<CFoundListBox>(1, 0, inner - 2, std::max(1, h - 11), found, &selected_);
  status_ = Add<StaticText>(1, h - 10, found.status);

  // Focus goes down the left column, then down the right one.
  Add<StaticText>(1, h - 8, Westring(L"F_ile(s) to find:"), -1, true);
  maskField_ = Add<StringField>(1, h - 7, kNewGroup, &mask_, kFieldWidth, kMaxField, kMaskHistory);
  Add<CheckBox>(1, h - 5, kNewGroup, Westring(L"Start at _Root"), &g_settings.ffRootSearch);
  Add<CheckBox>(1, h - 4, kSameGroup, Westring(L"_Scan subdirectories"), &g_settings.ffRecurse);
  Add<CheckBox>(1, h - 3, kSameGroup, Westring(L"Follow _Directory Symlinks"), &g_settings.ffFollowLinks);

  // On a narrow screen the contents field takes what is left: inner 76 gives 27 columns, CP at 68,
  // and its 5-column field at 71 ends exactly at 76; from inner 83 up the field keeps 34 columns.
  const int textWidth = inner < kWideInner ? inner - 49 : kFieldWidth;
  Add<StaticText>(kRightColumn, h - 8, Westring(L"Con_taining:"), -1, true);
  textField_ = Add<StringField>(kRightColumn, h - 7, kNewGroup, &text_, textWidth, kMaxField, kTextHistory);
  const int codePageColumn = kRightColumn + textWidth + 2;
  Add<StaticText>(codePageColumn, h - 7, Westring(L"C_P"), -1, true);
  codePageField_ = Add<StringField>(codePageColumn + 3, h - 7, kNewGroup, &codePage_, kCodePageWidth, kCodePageWidth);
  Add<CheckBox>(kRightColumn, h - 5, kNewGroup, Westring(L"_Case sensitive"), &g_settings.ffCase);
  Add<CheckBox>(kRightColumn, h - 4, kSameGroup, Westring(L"_Whole Word"), &g_settings.ffWholeWord);

  Add<PushButton>(7, h - 1, kNewGroup, Westring(L"_Find"), kFindStart);
  // Cancel returns 27, the same result as Esc.
  Add<PushButton>(17, h - 1, kSameGroup, Westring(L"Cancel"), 27);
  Add<PushButton>(29, h - 1, kSameGroup, Westring(L"Help"), int(KC_F1));
  Add<PushButton>(39, h - 1, kSameGroup, Westring(L"GoTo"), kFindGoTo);
  Add<PushButton>(49, h - 1, kSameGroup, Westring(L"View"), int(KC_F3));
  Add<PushButton>(59, h - 1, kSameGroup, Westring(L"Edit"), int(KC_F4));
  SetDefaultResult(kFindStart);

  // Each of these keys ends Run with its own code as the result.
  for (KeyCode key : {KC_F1, KC_F3, KC_F4, kFindAltF3, kFindAltF4, KC_F5, KC_F6, KC_F8, KC_DELETE, kFindShiftF8,
                      kFindCtrlF3, kFindCtrlF4, kFindCtrlF5, kFindCtrlF6, kFindCtrlShiftA, kFindCtrlShiftF,
                      kFindCtrlShiftJ, kFindCtrlR})
    AddExitKey(key);

  if (selected_ >= 0) list_->SetCursorItem(selected_);
  SetFocus(resume && count > 0 ? list_->Index() : maskField_->Index());
}

const Westring& CFileFindDlg::StatusText() const noexcept { return status_->Text(); }

void CFileFindDlg::ShowStatus(const Westring& text) {
  // The text is only set when it differs, so the 100 ms wakes do not set the same line again and
  // again.
  if (!text.EqualsExact(status_->Text())) status_->SetText(text);
}

void CFileFindDlg::Select(int index) {
  if (index < 0 || index >= list_->ItemCount()) return;
  list_->SetCursorItem(index);
}

void CFileFindDlg::Refresh() {
  int count;
  Westring scanning;
  {
    // Copies are taken and the lock released before any list call, because GetItemText takes the
    // same non-recursive mutex.
    std::lock_guard<std::mutex> hold(found_.lock);
    count = found_.records.Count();
    scanning = found_.scanning;
  }
  ScreenUpdate update;
  if (count != list_->ItemCount()) {
    // A cursor on the last line follows the list as it grows; one the user
    // moved elsewhere stays.
    const bool onLast = list_->CursorItem() == list_->ItemCount() - 1;
    list_->SetItemCount(count);
    if (onLast && count > 0) list_->SetCursorItem(count - 1);
  } else {
    list_->Draw();
  }
  if (search_.Running()) {
    Westring line = ShortenMiddle(scanning, StatusWidth());
    line.JustifyLeft(StatusWidth());
    ShowStatus(line);
  } else if (searching_) {
    SearchEnded();
  }
}

void CFileFindDlg::SearchEnded() {
  // The thread has already finished, so Wait only joins it.
  search_.Wait();
  searching_ = false;
  int count;
  uint64_t bytes = 0;
  {
    std::lock_guard<std::mutex> hold(found_.lock);
    count = found_.records.Count();
    // Count and bytes come from one hold of the lock so they describe the same list.
    for (int i = 0; i < count; ++i) bytes += found_.records.At(i)->size;
  }
  // Stored in the list, not only shown, so that reopening the dialog shows the totals again.
  found_.status = SearchSummaryText(search_.WasStopped(), count, bytes);
  list_->SetItemCount(count);
  ShowStatus(found_.status);
}

int CFileFindDlg::NextCommand() {
  for (;;) {
    SetResult(0);
    // While searching, Run wakes after kRefreshMs; otherwise it waits with no limit. A result of 0
    // is such a wake with no command.
    const int result = Run(searching_ ? kRefreshMs : -1);
    if (searching_ || result == 0) Refresh();
    if (result != 0) return result;
  }
}

void CFileFindDlg::StopSearch() {
  search_.Stop();
  // Stop has joined the thread, so this Refresh sees it not running and shows the "Search Stopped"
  // totals through SearchEnded.
  Refresh();
}

bool CFileFindDlg::StartSearch(const Westring& start) {
  // Copies the typed text into mask_, text_ and codePage_ first.
  CommitAll();
  Westring mask = mask_;
  mask.Trim();
  // The trimmed copy only decides emptiness; the mask is stored untrimmed.
  if (mask.IsEmpty()) return false;
  found_.mask = mask_;
  found_.text = text_;
  // Text that is not a number gives code page 0.
  found_.codePage = int(std::wcstol(codePage_.c_str(), nullptr, 10));
  // The stored mask is kept even when it fails here, so the field shows it again next time.
  if (EvaluateExpressionOnName(mask_, L"test") < 0) {
    MessageBox(Westring(L"Error"), Westring(L"Syntax error in search expression"), kAnswersOk, kMessageError);
    SetFocus(maskField_->Index());
    return false;
  }
  // The old thread must be stopped before Clear frees the records it could still be appending.
  search_.Stop();
  found_.Clear();
  found_.status = Westring();
  list_->SetItemCount(0);

  TFindRequest request;
  request.start = start;
  request.mask = found_.mask;
  request.text = found_.text;
  request.codePage = found_.codePage;
  request.recurse = g_settings.ffRecurse;
  request.caseSensitive = g_settings.ffCase;
  request.wholeWord = g_settings.ffWholeWord;
  request.followLinks = g_settings.ffFollowLinks;
  // Hidden names follow the panels' own hidden setting, not an option of this dialog.
  request.hidden = g_settings.hidden;
  search_.Start(request);
  searching_ = true;
  Refresh();
  return true;
}
