/*
 * Executes requests from a remote engine on the local console and answers those that ask for a
 * value. ProcessInput feeds bytes to parser_, which calls OnText for plain bytes and OnFrame for
 * each complete frame. OnFrame drops ids above kReqHighest, and Execute dispatches the rest.
 * Parameter count and type are checked before the console is touched. A setter that fails the
 * check is skipped without a reply, while get requests, SetSize and GetCells always send one.
 * Until Hello sets established_, plain text is collected per call and shown; after that it is
 * dropped.
 */
#include "console/remote/front_end.h"

#include <termios.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "console/console.h"
#include "console/remote/request_ids.h"

namespace {

// Sizes a hostile or broken engine could ask for that no screen has.
constexpr int kMaxScreenSide = CConsole::kMaxSide;
// No position, size or count of a screen comes near this; refusing larger
// integers keeps every sum of a position and a size within int.
constexpr int32_t kMaxRequestInteger = 1 << 24;

}  // namespace

CRemoteFrontEnd::CRemoteFrontEnd(CConsole& console, CFrameWriter& writer)
    : console_(console), writer_(writer), parser_(CFrameParser::Side::kFrontEnd) {}

// Text from the whole call is output once, after the parser has run. text_ is cleared before and
// after, so nothing carries into the next call.
void CRemoteFrontEnd::ProcessInput(const void* bytes, int count) {
  text_.Clear();
  parser_.Feed(bytes, count, *this);
  if (!text_.IsEmpty()) console_.Output(text_);
  text_.Clear();
}

void CRemoteFrontEnd::OnText(const char* bytes, int count) {
  // Messages of the remote command (a password prompt, a shell error) are
  // shown until the engine has said hello; after that the protocol owns
  // the screen.
  if (!established_) text_.Append(bytes, count);
}

void CRemoteFrontEnd::OnFrame(TFrame& frame) {
  if (frame.id > kReqHighest) return;
  Execute(frame.id, frame.params);
}

// Fails on the first parameter that is missing, is not an integer, or lies outside ±16,777,216.
// out may be partly filled then, and must have room for count values.
bool CRemoteFrontEnd::Integers(const CParameterList& p, int first, int count, int32_t* out) const {
  for (int i = 0; i < count; ++i)
    if (!p.GetInteger(first + i, out[i]) || out[i] > kMaxRequestInteger || out[i] < -kMaxRequestInteger) return false;
  return true;
}

void CRemoteFrontEnd::ReplyIntegers(std::initializer_list<int32_t> values) {
  CParameterList reply;
  for (int32_t v : values) reply.AddInteger(v);
  Reply(reply);
}

void CRemoteFrontEnd::SendEvent(const TConsoleEvent& event) {
  CParameterList p;
  // The event's six fields travel as six integers in this fixed order.
  for (int32_t v : {event.type, event.key, event.shift, event.column, event.line, event.character}) p.AddInteger(v);
  writer_.SendEvent(p);
}

void CRemoteFrontEnd::Execute(uint16_t id, const CParameterList& p) {
  const int n = p.Count();
  // Zeroed and sized for the largest request, the five integers of a scroll.
  int32_t v[5] = {};
  Attribute attr = 0;
  Westring text;
  switch (id) {
    case kReqHello:
      Hello(p);
      break;
    case kReqBeginUpdate:
      console_.BeginUpdate();
      break;
    case kReqEndUpdate:
      console_.EndUpdate();
      break;
    case kReqGetCursorPosition:
      ReplyIntegers({console_.CursorColumn(), console_.CursorLine()});
      break;
    case kReqSetCursorPosition:
      // Teletype output starts at the cursor: a position left of or above
      // the screen would make it write outside the cells.
      if (n == 2 && Integers(p, 0, 2, v) && v[0] >= 0 && v[1] >= 0) console_.SetCursorPosition(v[0], v[1]);
      break;
    case kReqSetCodePage:
      if (n == 1 && Integers(p, 0, 1, v)) console_.SetCodePage(v[0]);
      break;
    case kReqGetSize:
      ReplyIntegers({console_.Columns(), console_.Lines()});
      break;
    case kReqSetSize:
      SetSize(p);
      break;
    case kReqClearArea:
      // With no parameters the whole screen is cleared; with five, a rectangle of four integers is
      // cleared to the attribute in slot 4.
      if (n == 0)
        console_.ClearScreen();
      else if (n == 5 && Integers(p, 0, 4, v) && p.GetAttribute(4, attr))
        console_.ClearArea(v[0], v[1], v[2], v[3], attr);
      break;
    case kReqScrollUp:
    case kReqScrollDown:
      if (n == 6 && Integers(p, 0, 5, v) && p.GetAttribute(5, attr)) {
        if (id == kReqScrollUp)
          console_.ScrollUp(v[0], v[1], v[2], v[3], v[4], attr);
        else
          console_.ScrollDown(v[0], v[1], v[2], v[3], v[4], attr);
      }
      break;
    case kReqSetTitle:
      if (n == 1 && p.GetAnyString(0, console_.CodePage(), text)) console_.SetTitle(text);
      break;
    case kReqSetCursorSize:
      if (n == 1 && Integers(p, 0, 1, v)) console_.SetCursorSize(v[0]);
      break;
    case kReqGetCursorSize:
      ReplyIntegers({console_.GetCursorSize()});
      break;
    case kReqSetDefaultAttribute:
      if (n == 1 && p.GetAttribute(0, attr)) console_.SetDefaultAttribute(attr);
      break;
    case kReqWriteText:
      WriteText(p);
      break;
    case kReqFillCells: {
      CellString cells;
      // Only the first cell of the string is used as the fill; an empty string skips the request.
      if (n == 4 && Integers(p, 0, 3, v) && p.GetCellString(3, cells) && cells.Length() > 0)
        console_.FillCells(v[0], v[1], v[2], cells[0]);
      break;
    }
    case kReqSetAttributes:
      if (n == 4 && Integers(p, 0, 3, v) && p.GetAttribute(3, attr)) console_.SetAttributes(v[0], v[1], v[2], attr);
      break;
    case kReqGetCells:
      GetCells(p);
      break;
    case kReqPutCells:
      PutCells(p);
      break;
    case kReqCopyToClipboard:
      if (n == 1 && p.GetAnyString(0, console_.CodePage(), text)) console_.CopyToClipboard(text);
      break;
    case kReqGetClipboardText:
      GetClipboardText();
      break;
    case kReqOutput: {
      Estring bytes;
      if (n == 1 && p.GetString(0, bytes)) console_.Output(bytes);
      break;
    }
    case kReqBeep:
      console_.Beep();
      break;
    case kReqSetSelectionArea:
      if (n == 4 && Integers(p, 0, 4, v)) console_.SetSelectionArea(v[0], v[1], v[2], v[3]);
      break;
    case kReqGetSelectionArea: {
      int32_t left, top, right, bottom;
      console_.GetSelectionArea(left, top, right, bottom);
      ReplyIntegers({left, top, right, bottom});
      break;
    }
    case kReqResetSelectionArea:
      console_.ResetSelectionArea();
      break;
    // An unknown id within range gets no reply.
    default:
      break;
  }
}

void CRemoteFrontEnd::Hello(const CParameterList& p) {
  established_ = true;
  console_.DetachTerminal();
  // The front end's own terminal, if it has one, must not echo or cook what
  // passes; this is never undone.
  if (isatty(STDOUT_FILENO)) {
    termios raw;
    if (tcgetattr(STDOUT_FILENO, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(STDOUT_FILENO, TCSAFLUSH, &raw);
    }
  }
  // A hello without an integer first parameter leaves version at 0, which is not kProtocolVersion
  // (1), so it is rejected.
  int32_t version = 0;
  p.GetInteger(0, version);
  if (onEstablished) onEstablished();
  // The reply is 1 on a match and 0 otherwise. On a mismatch the terminate event is written after
  // this reply.
  ReplyIntegers({version == kProtocolVersion ? 1 : 0});
  if (version != kProtocolVersion) {
    TConsoleEvent terminate;
    terminate.type = TConsoleEvent::kTerminate;
    SendEvent(terminate);
    versionRejected_ = true;
  }
}

void CRemoteFrontEnd::SetSize(const CParameterList& p) {
  int32_t v[2];
  if (p.Count() < 2 || !Integers(p, 0, 2, v) || v[0] < 1 || v[1] < 1) {
    ReplyIntegers({0});
    return;
  }
  TScreenSize wanted{v[0], v[1], Estring(), 0};
  Estring family;
  int32_t fontSize = 0;
  // A font is taken only with exactly four parameters of the right types; with three, the third is
  // ignored and only columns and lines are asked for.
  if (p.Count() == 4 && p.GetString(2, family) && p.GetInteger(3, fontSize)) {
    wanted.fontFamily = family;
    wanted.fontSize = fontSize;
  }
  // A size the window cannot show is refused whole rather than cut: the
  // engine then keeps drawing for the screen that is really there.
  TScreenSize fitted = wanted;
  console_.FitSize(fitted);
  // Empty fields of wanted take fitted's font, so only sizes can differ. Example: asking 80x25
  // with no font, if FitSize makes it 79x25, the reply is 0 and the screen keeps its size.
  if (wanted.fontFamily.IsEmpty()) wanted.fontFamily = fitted.fontFamily;
  if (wanted.fontSize == 0) wanted.fontSize = fitted.fontSize;
  if (fitted != wanted) {
    ReplyIntegers({0});
    return;
  }
  console_.SetSize(wanted.columns, wanted.lines, wanted.fontFamily, wanted.fontSize);
  ReplyIntegers({1});
}

// Four parameters write text with an attribute, and narrow text is tried before Unicode. Three
// write a cell string that carries an attribute per cell. Any other count is skipped.
void CRemoteFrontEnd::WriteText(const CParameterList& p) {
  int32_t v[2];
  if (p.Count() == 4 && Integers(p, 0, 2, v)) {
    Attribute attr;
    Estring narrow;
    Westring wide;
    if (!p.GetAttribute(3, attr)) return;
    if (p.GetString(2, narrow))
      console_.WriteText(v[0], v[1], narrow.c_str(), attr);
    else if (p.GetUnicodeString(2, wide))
      console_.WriteText(v[0], v[1], wide, attr);
  } else if (p.Count() == 3 && Integers(p, 0, 2, v)) {
    CellString cells;
    if (p.GetCellString(2, cells)) console_.WriteCells(v[0], v[1], cells);
  }
}

void CRemoteFrontEnd::GetCells(const CParameterList& p) {
  int32_t v[4];
  CParameterList reply;
  // The area is computed in 64 bits. A size or area out of range still gets a reply, as an empty
  // parameter list.
  if (p.Count() == 4 && Integers(p, 0, 4, v) && v[2] > 0 && v[3] > 0 &&
      int64_t(v[2]) * v[3] <= kMaxCellsPerReply) {
    CellString cells;
    console_.GetCells(v[0], v[1], v[2], v[3], cells);
    reply.AddCellString(cells);
  }
  Reply(reply);
}

void CRemoteFrontEnd::PutCells(const CParameterList& p) {
  int32_t v[4];
  CellString cells;
  if (p.Count() != 5 || !Integers(p, 0, 4, v) || !p.GetCellString(4, cells)) return;
  // Each side is at most 2^24, so the product needs 64 bits; it must not exceed kMaxScreenSide
  // squared.
  const int64_t area = int64_t(v[2]) * v[3];
  if (v[2] <= 0 || v[3] <= 0 || area > int64_t(kMaxScreenSide) * kMaxScreenSide) return;
  // Cells the string does not supply keep what the screen shows.
  std::unique_ptr<Cell[]> block(console_.GetCells(v[0], v[1], v[2], v[3]));
  // Supplied cells fill the block from its start. Example: a 3x2 area given 4 cells replaces the
  // first 4 and keeps the last 2 from the screen; cells beyond the area are ignored.
  const int given = int(std::min<int64_t>(area, cells.Length()));
  for (int i = 0; i < given; ++i) block[size_t(i)] = cells[i];
  console_.PutCells(v[0], v[1], v[2], v[3], block.get());
}

void CRemoteFrontEnd::GetClipboardText() {
  Westring text;
  const bool obtained = console_.GetClipboardText(text);
  // The reply must fit the engine's carry-over buffer whole.
  if (text.Length() > kMaxClipboardReply) text.Truncate(kMaxClipboardReply);
  CParameterList reply;
  // The flag goes first and is sent even when the text is empty.
  reply.AddInteger(obtained ? 1 : 0);
  reply.AddUnicodeString(text);
  Reply(reply);
}
