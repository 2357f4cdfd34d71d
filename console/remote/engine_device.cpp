/*
 * Turns the console's drawing calls into protocol requests on the engine link. Drawing, scrolling,
 * cursor, title, clipboard copy, beep and selection changes are added to the batch with Request.
 * Size changes and clipboard reads use Query and wait for the front end's reply. The cursor
 * position and size are sent only when they differ from what was last sent. When the front end
 * cannot show a size, the console takes the size the front end reports, with adopting_ set so that
 * any Resize this triggers returns at once.
 */
#include "console/remote/engine_device.h"

#include "console/console.h"
#include "console/remote/request_ids.h"

// Both sides must lie within 1..kMaxSide.
bool SizeIsShowable(int columns, int lines) {
  return columns >= 1 && lines >= 1 && columns <= CConsole::kMaxSide && lines <= CConsole::kMaxSide;
}

void CRemoteEngineDevice::Resize(int columns, int lines, const Estring& fontFamily, int fontSize) {
  if (adopting_) return;
  CParameterList p, reply;
  p.AddInteger(columns);
  p.AddInteger(lines);
  p.AddString(fontFamily);
  p.AddInteger(fontSize);
  int32_t done = 0;
  // The method gives up on a failed query or a reply without an integer. A done value of 1 means
  // the front end took the size, so nothing more is needed.
  if (!link_.Query(kReqSetSize, p, reply) || !reply.GetInteger(0, done) || done == 1) return;
  // The front end cannot show that size (a window larger than its screen):
  // the engine takes the size the front end has, or it would draw outside
  // the screen that is really there.
  int32_t shownColumns = 0, shownLines = 0;
  // It also stops when the reported size is outside the console's limits, or is already the size
  // that was asked for, since adopting it would change nothing.
  if (!link_.Query(kReqGetSize, CParameterList(), reply) || !reply.GetInteger(0, shownColumns) ||
      !reply.GetInteger(1, shownLines) || !SizeIsShowable(shownColumns, shownLines) ||
      (shownColumns == columns && shownLines == lines))
    return;
  adopting_ = true;
  console_->SetSize(shownColumns, shownLines);
  adopting_ = false;
}

void CRemoteEngineDevice::Render(const CellRect& rect) {
  // One request per line keeps every frame far below the front end's
  // carry-over buffer, whatever the screen width.
  for (int line = rect.line; line < rect.Bottom(); ++line) {
    CellString cells;
    console_->GetCells(rect.column, line, rect.width, 1, cells);
    CParameterList p;
    p.AddInteger(rect.column);
    p.AddInteger(line);
    p.AddInteger(rect.width);
    p.AddInteger(1);
    p.AddCellString(cells);
    link_.Request(kReqPutCells, p);
  }
}

void CRemoteEngineDevice::Scroll(const CellRect& rect, int count, bool up, Attribute fill) {
  CParameterList p;
  p.AddInteger(rect.column);
  p.AddInteger(rect.line);
  p.AddInteger(rect.width);
  p.AddInteger(rect.height);
  p.AddInteger(count);
  p.AddAttribute(fill);
  link_.Request(up ? kReqScrollUp : kReqScrollDown, p);
}

void CRemoteEngineDevice::CursorChanged(int oldColumn, int oldLine) {
  // The front end blinks the cursor itself; only position and size travel.
  const int column = console_->CursorColumn(), line = console_->CursorLine(), size = console_->GetCursorSize();
  // The sent values start at -1, so the first call sends both the position and the size.
  if (column != sentColumn_ || line != sentLine_) {
    CParameterList p;
    p.AddInteger(column);
    p.AddInteger(line);
    link_.Request(kReqSetCursorPosition, p);
    sentColumn_ = column;
    sentLine_ = line;
  }
  if (size != sentSize_) {
    CParameterList p;
    p.AddInteger(size);
    link_.Request(kReqSetCursorSize, p);
    sentSize_ = size;
  }
}

void CRemoteEngineDevice::SetTitle(const Westring& title) {
  CParameterList p;
  p.AddUnicodeString(title);
  link_.Request(kReqSetTitle, p);
}

void CRemoteEngineDevice::CopyToClipboard(const Westring& text) {
  CParameterList p;
  p.AddUnicodeString(text);
  link_.Request(kReqCopyToClipboard, p);
}

// A failed query, a missing flag and a flag of 0 all give false. The text is read only from the
// second parameter.
bool CRemoteEngineDevice::GetClipboardText(Westring& text) {
  CParameterList reply;
  int32_t obtained = 0;
  if (!link_.Query(kReqGetClipboardText, CParameterList(), reply) || !reply.GetInteger(0, obtained) || !obtained)
    return false;
  return reply.GetUnicodeString(1, text);
}

void CRemoteEngineDevice::Beep() { link_.Request(kReqBeep, CParameterList()); }

void CRemoteEngineDevice::SelectionAreaChanged(int left, int top, int right, int bottom) {
  // All four values at zero mean no selection, so a reset is sent instead of an area.
  if (left == 0 && top == 0 && right == 0 && bottom == 0) {
    link_.Request(kReqResetSelectionArea, CParameterList());
    return;
  }
  CParameterList p;
  for (int v : {left, top, right, bottom}) p.AddInteger(v);
  link_.Request(kReqSetSelectionArea, p);
}
