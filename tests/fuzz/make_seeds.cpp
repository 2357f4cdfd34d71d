// Writes a small seed corpus for both fuzzers: well-formed sessions, so that
// mutation starts from frames that get past the parser into the handlers.
// Usage: make_fuzz_seeds <front end corpus dir> <engine corpus dir>

#include <cstdio>
#include <functional>
#include <string>

#include "console/console_event.h"
#include "console/remote/frame_writer.h"
#include "console/remote/request_ids.h"

namespace {

using Extra = std::function<void(CParameterList&)>;

// Integer parameters first, then whatever extra adds.
CParameterList& Fill(CParameterList& p, std::initializer_list<int32_t> integers, const Extra& extra) {
  for (int32_t v : integers) p.AddInteger(v);
  // An empty std::function is skipped, so callers pass {} when there are no extra parameters.
  if (extra) extra(p);
  // Returning p lets the filled list go straight into the encoder call.
  return p;
}

// Each call appends one encoded request to s, so a single Estring accumulates a whole session of
// frames.
void Request(Estring& s, uint16_t id, std::initializer_list<int32_t> integers = {}, const Extra& extra = {}) {
  CParameterList p;
  CFrameWriter::EncodeRequest(s, id, Fill(p, integers, extra));
}

// Replies are encoded without a request id, with integers first, like requests.
void Reply(Estring& s, std::initializer_list<int32_t> integers, const Extra& extra = {}) {
  CParameterList p;
  CFrameWriter::EncodeReply(s, Fill(p, integers, extra));
}

void Event(Estring& s, std::initializer_list<int32_t> integers) {
  CParameterList p;
  CFrameWriter::EncodeEvent(s, Fill(p, integers, {}));
}

CellString Cells(const wchar_t* text) {
  CellString cells;
  // Each cell gets attribute 0x10 + i, so neighbouring cells differ in attribute as well as
  // character; text must be NUL-terminated.
  for (int i = 0; text[i]; ++i) cells.Append(Cell{text[i], Attribute(0x10 + i)});
  return cells;
}

bool Write(const std::string& dir, const char* name, unsigned char pieces, const Estring& stream) {
  const std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  // The first byte is the piece pattern that FeedInPieces reads; 0 means the stream arrives in one
  // read.
  fputc(pieces, f);
  fwrite(stream.c_str(), 1, size_t(stream.Length()), f);
  return fclose(f) == 0;
}

// One request of every id with parameters that fit it.
Estring EveryRequest() {
  Estring s;
  // Hello opens the session, so the frames after it are read as part of an established session.
  Request(s, kReqHello, {1});
  Request(s, kReqBeginUpdate);
  Request(s, kReqGetCursorPosition);
  Request(s, kReqSetCursorPosition, {3, 4});
  Request(s, kReqSetCodePage, {1252});
  Request(s, kReqGetSize);
  Request(s, kReqSetSize, {100, 30}, [](CParameterList& p) {
    p.AddString("Mono");
    p.AddInteger(12);
  });
  Request(s, kReqClearArea, {1, 1, 10, 3}, [](CParameterList& p) { p.AddAttribute(0x1e); });
  // The same request id is also sent with no parameters at all.
  Request(s, kReqClearArea);
  Request(s, kReqScrollUp, {0, 0, 20, 10, 2}, [](CParameterList& p) { p.AddAttribute(0x07); });
  Request(s, kReqScrollDown, {0, 0, 20, 10, 2}, [](CParameterList& p) { p.AddAttribute(0x07); });
  // A character outside the Basic Multilingual Plane, so the string needs more than one UTF-16
  // unit.
  Request(s, kReqSetTitle, {}, [](CParameterList& p) { p.AddUnicodeString(Westring(L"title \u00e9\U0001F600")); });
  Request(s, kReqSetCursorSize, {50});
  Request(s, kReqGetCursorSize);
  Request(s, kReqSetDefaultAttribute, {}, [](CParameterList& p) { p.AddAttribute(0x4f); });
  Request(s, kReqWriteText, {2, 2}, [](CParameterList& p) {
    // A byte above 0x7F in a narrow string, read under the 1252 code page set earlier.
    p.AddString("narrow \x82");
    p.AddAttribute(0x1f);
  });
  Request(s, kReqWriteText, {2, 3}, [](CParameterList& p) { p.AddCellString(Cells(L"cells\u20ac")); });
  Request(s, kReqFillCells, {0, 5, 30}, [](CParameterList& p) { p.AddCellString(Cells(L"-")); });
  Request(s, kReqSetAttributes, {0, 5, 30}, [](CParameterList& p) { p.AddAttribute(0x70); });
  Request(s, kReqGetCells, {0, 0, 4, 2});
  Request(s, kReqPutCells, {1, 1, 2, 2}, [](CParameterList& p) { p.AddCellString(Cells(L"abcd")); });
  Request(s, kReqCopyToClipboard, {}, [](CParameterList& p) { p.AddString("clip"); });
  Request(s, kReqGetClipboardText);
  Request(s, kReqOutput, {}, [](CParameterList& p) { p.AddString("out\r\n\t\b"); });
  Request(s, kReqBeep);
  Request(s, kReqSetSelectionArea, {1, 2, 30, 4});
  Request(s, kReqGetSelectionArea);
  Request(s, kReqResetSelectionArea);
  // Ends the update opened by BeginUpdate at the start of the session.
  Request(s, kReqEndUpdate);
  return s;
}

Estring FrontEndOutput() {
  Estring s;
  Reply(s, {1});
  Reply(s, {80, 25});
  Event(s, {TConsoleEvent::kKey, 0x10044, 0, 0, 0, 0});
  Event(s, {TConsoleEvent::kButtonPress, 1, 0, 10, 5, 0});
  Reply(s, {1}, [](CParameterList& p) { p.AddUnicodeString(Westring(L"clip\U0001F600")); });
  Reply(s, {}, [](CParameterList& p) { p.AddCellString(Cells(L"wxyz")); });
  // Terminate is sent twice, with and without the trailing integers, so both frame lengths are in
  // the seed.
  Event(s, {TConsoleEvent::kTerminate});
  Event(s, {TConsoleEvent::kTerminate, 0, 0, 0, 0, 0});
  return s;
}

// A frame larger than the carry-over buffer, with a request after it: the
// seed also lifts libFuzzer's length limit to where such frames fit.
Estring Oversized(bool reply) {
  CellString cells;
  // 32767 cells make the frame larger than the carry-over buffer.
  for (int i = 0; i < 32767; ++i) cells.Append(Cell{L'X', 0x4f});
  const Extra addCells = [&](CParameterList& p) { p.AddCellString(cells); };
  Estring s;
  if (reply) {
    Reply(s, {0, 0, 80, 400}, addCells);
    // A small frame after the oversized one checks that parsing picks up again once the big frame
    // has passed.
    Event(s, {TConsoleEvent::kTerminate, 0, 0, 0, 0, 0});
  } else {
    Request(s, kReqPutCells, {0, 0, 80, 400}, addCells);
    Request(s, kReqGetSize);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <front end corpus dir> <engine corpus dir>\n", argv[0]);
    return 2;
  }
  const std::string frontEnd = argv[1], engine = argv[2];
  // Text that is not a frame comes before the hello and more text comes after it, the way a shell
  // prompt would surround the frames.
  Estring login("Password: ");
  Request(login, kReqHello, {2});
  login.Append("after");
  // Piece patterns 0, 5, 3, 200 and 7 cut the streams differently; with 5 the reads are 5 bytes,
  // then 1 + (5*7 + 5) % 509 = 41, then 1 + (41*7 + 5) % 509 = 293.
  const bool ok = Write(frontEnd, "every_request", 0, EveryRequest()) &&
                  Write(frontEnd, "every_request_in_pieces", 5, EveryRequest()) &&
                  Write(frontEnd, "login_then_bad_version", 3, login) &&
                  Write(frontEnd, "oversized_request", 200, Oversized(false)) &&
                  Write(engine, "oversized_reply", 200, Oversized(true)) &&
                  Write(engine, "replies_and_events", 0, FrontEndOutput()) &&
                  Write(engine, "replies_and_events_in_pieces", 7, FrontEndOutput());
  // The chain stops at the first failed write, so perror reports the errno left by that failure.
  if (!ok) perror("make_fuzz_seeds");
  return ok ? 0 : 1;
}
