/*
 * Builds the two Synchronize dialogs. CSyncDlg edits a copy of TSyncOptions and loops until Esc or
 * until both filters parse. CSyncConfirmDlg shows column headings above a CSyncOperationListBox,
 * followed by a summary of the operation count and the bytes to copy. The list box reads every
 * line from the CSynchronizer it holds by reference, so the synchronizer must outlive it. The
 * dialog and the list share one layout: a label column, then two path columns of PathWidth
 * separated by " -> ".
 */
#include "sync/sync_dialog.h"

#include <algorithm>

#include "console/console.h"
#include "core/estring.h"
#include "core/utf8.h"
#include "panels/expression.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kHelpTopic = 12;
constexpr int kMaxFilter = 512;
constexpr Attribute kLightGreen = 10;
constexpr Attribute kLightRed = 12;

// Without a console, sizes are computed for an 80 by 25 screen.
int ScreenColumns() { return g_console ? g_console->Columns() : 80; }
int ScreenLines() { return g_console ? g_console->Lines() : 25; }

bool FilterValid(const Westring& text) {
  Westring trimmed = text;
  trimmed.Trim();
  // Blank text is accepted; non-blank text is parsed untrimmed.
  return trimmed.IsEmpty() || IsValidExpression(text);
}

// Left-aligned in exactly width columns, shortened in the middle when longer.
Westring PadToWidth(const Westring& text, int width) {
  // ShortenMiddle cuts an overlong path and JustifyLeft pads a short one with spaces, so every
  // column keeps its width.
  Westring shown = ShortenMiddle(text, width);
  shown.JustifyLeft(width);
  return shown;
}

}  // namespace

// ---------------------------------------------------------------------------

int CSyncDlg::WidthFor(const Westring& source, const Westring& destination, int screenColumns) {
  // For example, paths of 30 and 60 characters on 80 columns want max(56, 64) = 64, which is
  // within 77, so the width is 64.
  const int wanted = std::max(kMinWidth, std::max(source.Length(), destination.Length()) + 4);
  return std::min(wanted, screenColumns - 3);
}

CSyncDlg::CSyncDlg(const Westring& source, const Westring& destination, const TSyncOptions& options)
    : Dialog(WidthFor(source, destination, ScreenColumns()), kHeight, Colour(kColourMessages),
             Westring(L" Synchronize Directories ")),
      options_(options) {
  // Two columns are left for the sides, and longer paths are shortened in the middle to fit.
  const int inner = ClientWidth() - 2;
  Add<StaticText>(1, 0, ShortenMiddle(source, inner));
  Add<StaticText>((ClientWidth() - 2) / 2, 1, Westring(L"to"));
  Add<StaticText>(1, 2, ShortenMiddle(destination, inner));

  Add<CheckBox>(1, 4, kNewGroup, Westring(L"_Copy missing files"), &options_.copyMissing);
  Add<CheckBox>(1, 5, kSameGroup, Westring(L"_Update old files"), &options_.updateOlder);
  Add<CheckBox>(1, 6, kSameGroup, Westring(L"_Delete files not in source"), &options_.deleteExtra);

  Add<StaticText>(1, 8, Westring(L"_File Filter"), -1, true);
  fileFilter_ = Add<StringField>(19, 8, kNewGroup, &options_.fileFilter, kFilterWidth, kMaxFilter);
  Add<StaticText>(1, 9, Westring(L"Di_rectory Filter"), -1, true);
  directoryFilter_ = Add<StringField>(19, 9, kNewGroup, &options_.directoryFilter, kFilterWidth, kMaxFilter);

  static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {int(KC_F1), L"Help"}, {0, nullptr}};
  AddButtons(-1, -1, kNewGroup, kButtons);
  AddExitKey(KC_F1);
}

bool CSyncDlg::Ask() {
  for (;;) {
    SetResult(0);
    const int result = Run();
    if (result == 27) return false;
    if (result == int(KC_F1)) {
      ShowHelpTopic(kHelpTopic);
      continue;
    }
    CommitAll();
    // The file filter is checked first, so when both filters are wrong the focus goes to it and
    // the other is reported on the next round.
    StringField* wrong = !FilterValid(options_.fileFilter)        ? fileFilter_
                         : !FilterValid(options_.directoryFilter) ? directoryFilter_
                                                                  : nullptr;
    if (wrong) {
      MessageBox(Westring(L"Error"), Westring(L"Syntax error in expression"), kAnswersOk, kMessageError);
      SetFocus(wrong->Index());
      continue;
    }
    return true;
  }
}

// ---------------------------------------------------------------------------

CSyncOperationListBox::CSyncOperationListBox(Dialog* dialog, int column, int line, int width, int height,
                                             const CSynchronizer& sync, int* selected)
    : ListBoxBase(dialog, column, line, kNewGroup, width, height, sync.Operations().Count(), selected,
                  kListBoxEnterToDialog),
      sync_(sync) {}

const wchar_t* CSyncOperationListBox::Label(int kind) {
  switch (kind) {
    case CSynchronizer::kMkDir:
      return L"MkDir:";
    case CSynchronizer::kCopy:
      return L"Copy:";
    case CSynchronizer::kUpdate:
      return L"Update:";
    case CSynchronizer::kDelete:
      return L"Delete:";
    default:
      // Every other kind, kDelDir included, gets "DelDir:".
      return L"DelDir:";
  }
}

bool CSyncOperationListBox::HandleEvent(UIEvent& event) {
  // The list is for reading: a double click must not carry it out.
  if (event.kind == UIEvent::kLeftDoubleClick) event.kind = UIEvent::kLeftPress;
  return ListBoxBase::HandleEvent(event);
}

Westring CSyncOperationListBox::GetItemText(int index) const {
  const CSynchronizer::TSyncOperation* operation = sync_.Operations().At(index);
  if (!operation) return Westring();
  // For example, a list 77 wide gives paths of (77 - 8 - 4) / 2 = 32 columns.
  const int path = PathWidth(Width());
  Westring text = PadToWidth(Westring(Label(operation->kind)), kLabelWidth);
  const bool deletion = operation->kind == CSynchronizer::kDelete || operation->kind == CSynchronizer::kDelDir;
  // Deletions have no source, so blanks of the path width plus the 4 of " -> " keep the
  // destination in its column.
  if (deletion)
    text += Westring(L' ', path + 4);
  else
    text += PadToWidth(sync_.SourcePath(*operation), path) + L" -> ";
  text += PadToWidth(sync_.DestinationPath(*operation), path);
  return text;
}

void CSyncOperationListBox::DrawItem(int row, int index, Attribute attr) {
  // A negative index is drawn with its attribute unchanged.
  const CSynchronizer::TSyncOperation* operation = index >= 0 ? sync_.Operations().At(index) : nullptr;
  // The cursor's row keeps the highlight; the others show the kind.
  if (operation && attr == dialog_->GetColour(0)) {
    // The upper four bits of the attribute are kept and the lower four are set to the light green
    // value.
    if (operation->kind == CSynchronizer::kUpdate) attr = Attribute((attr & 0xF0) | kLightGreen);
    if (operation->kind == CSynchronizer::kDelete || operation->kind == CSynchronizer::kDelDir)
      attr = Attribute((attr & 0xF0) | kLightRed);
  }
  ListBoxBase::DrawItem(row, index, attr);
}

// ---------------------------------------------------------------------------

int CSyncConfirmDlg::HeightFor(int count, int screenLines) {
  // The height is seven lines more than the operation count, capped at the screen height less 3.
  // For example, 10 operations on 25 lines give 17, and 40 operations give 22.
  const int wanted = count + 7;
  return wanted <= screenLines - 3 ? wanted : screenLines - 3;
}

CSyncConfirmDlg::CSyncConfirmDlg(const CSynchronizer& sync)
    : Dialog(ScreenColumns() - 3, HeightFor(sync.Operations().Count(), ScreenLines()), Colour(kColourMenu),
             Westring(L" Confirm Synchronize Operations ")) {
  const int width = ClientWidth();
  const int path = CSyncOperationListBox::PathWidth(width);
  const Attribute heading = Colour(kColourColumnHeading);
  const int sourceColumn = CSyncOperationListBox::kLabelWidth;
  // This matches GetItemText: the label, the source path, then the 4 columns of " -> " before the
  // destination.
  const int destinationColumn = sourceColumn + path + 4;
  Add<StaticText>(sourceColumn, 0, PadToWidth(sync.Source(), path), int(heading));
  Add<StaticText>(destinationColumn, 0, PadToWidth(sync.Destination(), path), int(heading));

  // The list keeps at least one row even on a very small screen.
  const int listHeight = std::max(1, ClientHeight() - 5);
  list_ = Add<CSyncOperationListBox>(0, 1, width, listHeight, sync, &selected_);

  const CSynchronizer::CSyncOperationList& operations = sync.Operations();
  const int count = operations.Count();
  // "operation" takes an "s" for every count except 1, including 0.
  const Estring summary = Estring::Printf("%d operation%s, %lld bytes to copy", count, count == 1 ? "" : "s",
                                          static_cast<long long>(operations.TotalBytes()));
  Add<StaticText>(1, listHeight + 2, FromUtf8(summary));

  static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {0, nullptr}};
  AddButtons(-1, -1, kNewGroup, kButtons);
  // Focus starts on the list rather than on a button.
  SetFocus(list_->Index());
}

bool CSyncConfirmDlg::Ask() {
  SetResult(0);
  // Only the OK code 13 confirms; Esc and any other exit return false.
  return Run() == 13;
}
