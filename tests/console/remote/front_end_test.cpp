// CRemoteFrontEnd over a headless console: request bytes in, cells and
// replies out.

#include "console/remote/front_end.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/remote/request_ids.h"
#include "console/screen_text.h"
#include "core/utf8.h"
#include "tests/support/text.h"
#include "wire.h"

namespace {

// Formats values up to 0xff as exactly two lower-case hex digits, e.g. 0x1e gives "1e". Attribute
// strings therefore stay at two characters per cell.
std::string Hex(unsigned value) {
  char buffer[8];
  snprintf(buffer, sizeof buffer, "%02x", value);
  return buffer;
}

// The hello request with version 1, the only version the Hello test shows being accepted. It is
// sent before any other request.
const std::string kHello = Wire().Request(kReqHello, 1).Int(1);

class FrontEnd : public ::testing::Test {
 protected:
  // console_ and writer_ are declared before frontEnd_, so both already exist when the front end
  // is built from them. Reordering the members would hand it unconstructed objects.
  FrontEnd() : console_(std::make_unique<HeadlessDevice>()), frontEnd_(console_, writer_) {}

  // The static_cast is sound only because the constructor gave the console a HeadlessDevice.
  HeadlessDevice& Device() { return *static_cast<HeadlessDevice*>(console_.Device()); }
  void Send(const std::string& bytes) { frontEnd_.ProcessInput(bytes.data(), int(bytes.size())); }
  // What the front end wrote since the last call, as the engine reads it.
  std::vector<std::string> Written() {
    // The buffer is cleared after reading, so each call returns only frames written since the
    // previous call, described the way the engine side would parse them.
    const std::string bytes(writer_.written.c_str(), size_t(writer_.written.Length()));
    writer_.written.Clear();
    return DescribeEngineInput(bytes);
  }
  // Finds the row by skipping past line newlines in the screen text, then trims trailing blanks.
  // After "Password: ", for example, row 0 reads "Password:".
  std::string Row(int line) {
    const Estring text = ScreenText(console_);
    std::string all(text.c_str(), size_t(text.Length()));
    size_t start = 0;
    for (int i = 0; i < line; ++i) start = all.find('\n', start) + 1;
    std::string row = all.substr(start, all.find('\n', start) - start);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  // A handshake, then a screen with something on it to change.
  void Establish() {
    // The hello reply is read and discarded, so tests see only what their own requests write.
    Send(kHello);
    Written();
    console_.WriteText(0, 0, L"0123456789", 0x1e);
    console_.WriteText(0, 1, L"abcdefghij", 0x07);
    console_.WriteText(0, 2, L"ABCDEFGHIJ", 0x70);
    // Clearing the device record after these writes means a later renders.empty() check reflects
    // only the requests under test.
    Device().ClearRecord();
  }
  // Everything a request could change.
  std::string State() {
    // Builds a snapshot string of everything a request could touch: text, each cell's attribute in
    // hex, size, font, cursor, title, code page, default attribute, selection, clipboard, beep
    // count and update depth. Two equal snapshots mean a request left no trace.
    const Estring text = ScreenText(console_);
    std::string s(text.c_str(), size_t(text.Length()));
    for (int line = 0; line < console_.Lines(); ++line)
      for (int column = 0; column < console_.Columns(); ++column) s += Hex(console_.CellAt(column, line).attr);
    int left, top, right, bottom;
    console_.GetSelectionArea(left, top, right, bottom);
    s += " size " + std::to_string(console_.Columns()) + "x" + std::to_string(console_.Lines()) + " font " +
         console_.FontFamily().c_str() + std::to_string(console_.FontSize()) + " cursor " +
         std::to_string(console_.CursorColumn()) + "," + std::to_string(console_.CursorLine()) + "/" +
         std::to_string(console_.GetCursorSize()) + " title " + Utf8(console_.Title()) + " codepage " +
         std::to_string(console_.CodePage()) + " default " + Hex(console_.DefaultAttribute()) + " selection " +
         std::to_string(left) + std::to_string(top) + std::to_string(right) + std::to_string(bottom) + " clipboard " +
         Utf8(Device().clipboard) + " beeps " + std::to_string(Device().beeps) + " depth " +
         std::to_string(console_.UpdateDepth());
    return s;
  }

  CConsole console_;
  CMemoryFrameWriter writer_;
  CRemoteFrontEnd frontEnd_;
};

// Every hello marks the connection established, but only version 1 is accepted. Any other version,
// a missing one, or one sent as a string gets a reply of 0 followed by the six-integer event kept
// in terminate.
TEST_F(FrontEnd, Hello) {
  struct HelloCase {
    const char* name;
    std::string request;
    std::vector<std::string> written;
    bool rejected;
  };
  const std::string terminate = "event n=6 [i:6 i:0 i:0 i:0 i:0 i:0]";
  const HelloCase cases[] = {
      {"version 1", kHello, {"reply n=1 [i:1]"}, false},
      {"version 2", Wire().Request(kReqHello, 1).Int(2), {"reply n=1 [i:0]", terminate}, true},
      {"no version", Wire().Request(kReqHello, 0), {"reply n=1 [i:0]", terminate}, true},
      {"version that is not an integer", Wire().Request(kReqHello, 1).Str("1"), {"reply n=1 [i:0]", terminate}, true},
  };
  for (const HelloCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own device, console and front end, so every hello reaches a front end
    // that has not seen one. The console takes ownership of device through the unique_ptr, while
    // the raw pointer stays usable for reading.
    HeadlessDevice* device = new HeadlessDevice;
    CConsole console{std::unique_ptr<ConsoleDevice>(device)};
    CMemoryFrameWriter writer;
    CRemoteFrontEnd frontEnd(console, writer);
    int writtenWhenEstablished = -1;
    // The callback records how much had been written when the connection became established. The
    // expected 0 shows it fires before the reply frame is written.
    frontEnd.onEstablished = [&] { writtenWhenEstablished = writer.written.Length(); };
    frontEnd.ProcessInput(c.request.data(), int(c.request.size()));
    EXPECT_TRUE(frontEnd.IsEstablished());
    EXPECT_EQ(frontEnd.VersionRejected(), c.rejected);
    EXPECT_EQ(writtenWhenEstablished, 0) << "the event pump starts before the reply goes out";
    EXPECT_EQ(DescribeEngineInput(std::string(writer.written.c_str(), size_t(writer.written.Length()))), c.written);
  }
}

// Before the hello a remote shell's messages (a password prompt, an error)
// are all the user sees; after it the protocol owns the screen.
TEST_F(FrontEnd, PlainTextIsShownOnlyBeforeHello) {
  Send("Password: ");
  EXPECT_EQ(Row(0), "Password:");
  // "ok" continues row 0 and CR LF moves to row 1 for "Welcome". The first 5 bytes of the hello
  // form an incomplete frame, which the parser holds.
  Send(Wire("ok\r\nWelcome").Raw(kHello.substr(0, 5)));
  EXPECT_EQ(Row(1), "Welcome") << "text before a partial request is not held back";
  EXPECT_FALSE(frontEnd_.IsEstablished());
  // This read completes the hello. The text after it in the same read is not shown, nor is text in
  // later reads, so rows 0 to 2 keep what arrived before the hello.
  Send(Wire(kHello.substr(5)).Raw("dropped in the same read"));
  EXPECT_TRUE(frontEnd_.IsEstablished());
  Send("dropped later\r\n");
  EXPECT_EQ(Row(0), "Password: ok");
  EXPECT_EQ(Row(1), "Welcome");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Written(), std::vector<std::string>{"reply n=1 [i:1]"});
}

TEST_F(FrontEnd, RequestSplitAcrossTwoReadsRunsOnceComplete) {
  const std::string request =
      Wire().Request(kReqWriteText, 4).Int(2).Int(3).Ustr("split \xe2\x82\xac").Attr(0x1f);
  // Every split strictly inside the request is tried, each on a fresh console, so the first read
  // always leaves a partial frame behind.
  for (size_t split = 1; split < request.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    CConsole console{std::make_unique<HeadlessDevice>()};
    CMemoryFrameWriter writer;
    CRemoteFrontEnd frontEnd(console, writer);
    frontEnd.ProcessInput(kHello.data(), int(kHello.size()));
    frontEnd.ProcessInput(request.data(), int(split));
    // Before the second read nothing has been drawn: cell (2,3) is still blank.
    EXPECT_EQ(wchar_t(console.CellAt(2, 3).ch), L' ');
    frontEnd.ProcessInput(request.data() + split, int(request.size() - split));
    EXPECT_EQ(console.CellAt(2, 3), (Cell{L's', 0x1f}));
    EXPECT_EQ(console.CellAt(8, 3), (Cell{L'\u20ac', 0x1f}));
    EXPECT_EQ(frontEnd.Parser().Pending(), 0);
  }
}

// Requests whose parameters do not fit change nothing and answer nothing.
TEST_F(FrontEnd, MisfitRequestsAreIgnored) {
  struct IgnoredCase {
    const char* name;
    std::string request;
  };
  const IgnoredCase cases[] = {
      {"ClearArea with one parameter", Wire().Request(kReqClearArea, 1).Int(0)},
      {"ClearArea with four integers", Wire().Request(kReqClearArea, 4).Int(0).Int(0).Int(5).Int(1)},
      {"ClearArea whose fifth is no attribute",
       Wire().Request(kReqClearArea, 5).Int(0).Int(0).Int(5).Int(1).Int(0x20)},
      {"ClearArea with six parameters",
       Wire().Request(kReqClearArea, 6).Int(0).Int(0).Int(5).Int(1).Attr(0x20).Int(0)},
      {"WriteText whose fourth is no attribute", Wire().Request(kReqWriteText, 4).Int(0).Int(0).Str("xx").Int(0x1f)},
      {"WriteText whose third is no string",
       Wire().Request(kReqWriteText, 4).Int(0).Int(0).Int(5).Attr(0x1f)},
      {"WriteCells whose third is no cell string", Wire().Request(kReqWriteText, 3).Int(0).Int(0).Str("xx")},
      {"WriteText with five parameters",
       Wire().Request(kReqWriteText, 5).Int(0).Int(0).Str("xx").Attr(0x1f).Int(0)},
      {"WriteText with a skipped attribute",
       Wire().Request(kReqWriteText, 4).Int(0).Int(0).Str("xx").Param(CParameter::kAttribute, "\x1f\x1f")},
      {"SetCursorPosition with one integer", Wire().Request(kReqSetCursorPosition, 1).Int(5)},
      {"SetCursorPosition with a string", Wire().Request(kReqSetCursorPosition, 2).Int(5).Str("5")},
      // Teletype output starts at the cursor, so it must stay off negative
      // positions.
      {"SetCursorPosition left of the screen", Wire().Request(kReqSetCursorPosition, 2).Int(-1).Int(3)},
      {"SetCursorPosition above the screen", Wire().Request(kReqSetCursorPosition, 2).Int(3).Int(-1)},
      // Sums of such positions and sizes would overflow int.
      {"ClearArea at the end of int",
       Wire().Request(kReqClearArea, 5).Int(INT_MAX).Int(0).Int(5).Int(1).Attr(0x20)},
      {"PutCells at the end of int",
       Wire().Request(kReqPutCells, 5).Int(INT_MAX).Int(INT_MAX).Int(2).Int(1).Cells("xy", "\x01\x01")},
      {"ScrollUp from the start of int",
       Wire().Request(kReqScrollUp, 6).Int(INT_MIN).Int(0).Int(INT_MAX).Int(3).Int(1).Attr(0x40)},
      {"SetCodePage without a code page", Wire().Request(kReqSetCodePage, 0)},
      {"ScrollUp with five parameters", Wire().Request(kReqScrollUp, 5).Int(0).Int(0).Int(10).Int(3).Int(1)},
      {"ScrollDown whose fill is no attribute",
       Wire().Request(kReqScrollDown, 6).Int(0).Int(0).Int(10).Int(3).Int(1).Int(7)},
      {"SetTitle with an integer", Wire().Request(kReqSetTitle, 1).Int(7)},
      {"SetTitle with two strings", Wire().Request(kReqSetTitle, 2).Str("a").Str("b")},
      {"SetCursorSize with an attribute", Wire().Request(kReqSetCursorSize, 1).Attr(50)},
      {"SetDefaultAttribute with an integer", Wire().Request(kReqSetDefaultAttribute, 1).Int(0x4f)},
      {"FillCells with an empty cell string", Wire().Request(kReqFillCells, 4).Int(0).Int(0).Int(5).Cells("", "")},
      {"FillCells without its cell string", Wire().Request(kReqFillCells, 3).Int(0).Int(0).Int(5)},
      {"SetAttributes whose fourth is no attribute",
       Wire().Request(kReqSetAttributes, 4).Int(0).Int(0).Int(5).Int(0x4f)},
      {"PutCells without cells", Wire().Request(kReqPutCells, 4).Int(0).Int(0).Int(1).Int(1)},
      {"PutCells whose fifth is a string", Wire().Request(kReqPutCells, 5).Int(0).Int(0).Int(1).Int(1).Str("x")},
      {"PutCells of no width", Wire().Request(kReqPutCells, 5).Int(0).Int(0).Int(0).Int(1).Cells("x", "\x01")},
      {"PutCells of negative height",
       Wire().Request(kReqPutCells, 5).Int(0).Int(0).Int(1).Int(-1).Cells("x", "\x01")},
      {"PutCells larger than any screen",
       Wire().Request(kReqPutCells, 5).Int(0).Int(0).Int(100000).Int(100000).Cells("x", "\x01")},
      {"CopyToClipboard with an integer", Wire().Request(kReqCopyToClipboard, 1).Int(1)},
      {"Output with a unicode string", Wire().Request(kReqOutput, 1).Ustr("x")},
      {"SetSelectionArea with three integers", Wire().Request(kReqSetSelectionArea, 3).Int(1).Int(1).Int(2)},
      {"id 27", Wire().Request(27, 1).Int(0)},
      {"id 65535", Wire().Request(0xFFFF, 0)},
  };
  // All cases run in turn against one established front end and are compared with a single
  // snapshot. A case that changed anything would therefore also show up in every later case.
  Establish();
  const std::string before = State();
  for (const IgnoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    Send(c.request);
    EXPECT_EQ(State(), before);
    // No render, no reply and no leftover bytes together show that the request was fully consumed
    // and then dropped.
    EXPECT_TRUE(Device().renders.empty());
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_EQ(frontEnd_.Parser().Pending(), 0);
  }
}

using Probe = std::string (*)(CConsole&, HeadlessDevice&);

// Reads width cells of one row and converts each character to UTF-8, so expected strings can hold
// any character a cell contains.
std::string Line(CConsole& console, int line, int width) {
  std::string row;
  for (int c = 0; c < width; ++c) {
    const wchar_t ch = console.CellAt(c, line).ch;  // cells are packed: copy before taking an address
    row += Utf8(Westring(&ch, 1));
  }
  return row;
}

std::string Attrs(CConsole& console, int line, int width) {
  std::string row;
  for (int c = 0; c < width; ++c) row += Hex(console.CellAt(c, line).attr);
  return row;
}

// Requests that change the console, and the replies of queries.
TEST_F(FrontEnd, RequestsAndReplies) {
  struct RequestCase {
    const char* name;
    std::string requests;
    std::vector<std::string> replies;
    Probe probe;
    std::string expected;
  };
  const Probe rows = [](CConsole& c, HeadlessDevice&) {
    return Line(c, 0, 12) + "|" + Line(c, 1, 12) + "|" + Line(c, 2, 12);
  };
  const Probe attrs = [](CConsole& c, HeadlessDevice&) {
    return Attrs(c, 0, 6) + "|" + Attrs(c, 1, 6) + "|" + Attrs(c, 2, 6);
  };
  const Probe size = [](CConsole& c, HeadlessDevice&) {
    return std::to_string(c.Columns()) + "x" + std::to_string(c.Lines()) + " " + c.FontFamily().c_str() + " " +
           std::to_string(c.FontSize());
  };
  const Probe title = [](CConsole& c, HeadlessDevice& d) { return Utf8(c.Title()) + "|" + Utf8(d.title); };
  const Probe clipboard = [](CConsole&, HeadlessDevice& d) { return Utf8(d.clipboard); };
  const Probe selection = [](CConsole& c, HeadlessDevice&) {
    int l, t, r, b;
    c.GetSelectionArea(l, t, r, b);
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
  };
  const Probe cursor = [](CConsole& c, HeadlessDevice&) {
    return std::to_string(c.CursorColumn()) + "," + std::to_string(c.CursorLine()) + "/" +
           std::to_string(c.GetCursorSize());
  };
  // Update depth and render count show whether drawing is held back between BeginUpdate and
  // EndUpdate.
  const Probe batching = [](CConsole& c, HeadlessDevice& d) {
    return "depth " + std::to_string(c.UpdateDepth()) + " renders " + std::to_string(d.renders.size()) + " " +
           Line(c, 0, 3);
  };
  // The SetSize reply is 1 when the size is taken and 0 when it is refused.
  const std::string integerSize = "reply n=1 [i:1]";
  const std::string refused = "reply n=1 [i:0]";
  const RequestCase cases[] = {
      {"ClearArea without parameters clears the screen", Wire().Request(kReqClearArea, 0), {}, rows,
       "            |            |            "},
      {"ClearArea with five parameters clears the rectangle",
       Wire().Request(kReqClearArea, 5).Int(2).Int(0).Int(3).Int(2).Attr(0x20),
       {},
       attrs,
       "1e1e2020201e|070720202007|707070707070"},
      {"ScrollUp", Wire().Request(kReqScrollUp, 6).Int(0).Int(0).Int(4).Int(3).Int(1).Attr(0x40), {}, rows,
       "abcd456789  |ABCDefghij  |    EFGHIJ  "},
      {"ScrollDown", Wire().Request(kReqScrollDown, 6).Int(0).Int(0).Int(4).Int(3).Int(2).Attr(0x40), {}, rows,
       "    456789  |    efghij  |0123EFGHIJ  "},
      {"WriteText in the console code page",
       Wire().Request(kReqWriteText, 4).Int(1).Int(1).Str("\x82t\x82").Attr(0x4f),
       {},
       rows,
       "0123456789  |a\xc3\xa9t\xc3\xa9" "efghij  |ABCDEFGHIJ  "},
      {"WriteText in Unicode", Wire().Request(kReqWriteText, 4).Int(8).Int(0).Ustr("\xf0\x9f\x98\x80!").Attr(0x4f),
       {}, rows, "01234567\xf0\x9f\x98\x80!  |abcdefghij  |ABCDEFGHIJ  "},
      {"WriteCells", Wire().Request(kReqWriteText, 3).Int(0).Int(2).Cells("xy", "\x01\x02"), {}, attrs,
       "1e1e1e1e1e1e|070707070707|010270707070"},
      {"FillCells repeats the first cell",
       Wire().Request(kReqFillCells, 4).Int(1).Int(1).Int(3).Cells("zq", "\x05\x06"),
       {},
       rows,
       "0123456789  |azzzefghij  |ABCDEFGHIJ  "},
      {"SetAttributes", Wire().Request(kReqSetAttributes, 4).Int(1).Int(0).Int(2).Attr(0x4f), {}, attrs,
       "1e4f4f1e1e1e|070707070707|707070707070"},
      {"PutCells fills the rectangle row by row",
       Wire().Request(kReqPutCells, 5).Int(1).Int(0).Int(2).Int(2).Cells("wxyz", "\x01\x02\x03\x04"),
       {},
       rows,
       "0wx3456789  |ayzdefghij  |ABCDEFGHIJ  "},
      {"PutCells short of cells keeps the rest",
       Wire().Request(kReqPutCells, 5).Int(1).Int(0).Int(2).Int(2).Cells("wxy", "\x01\x02\x03"),
       {},
       rows,
       "0wx3456789  |aycdefghij  |ABCDEFGHIJ  "},
      {"PutCells with spare cells uses the first",
       Wire().Request(kReqPutCells, 5).Int(0).Int(2).Int(2).Int(1).Cells("wxyz", "\x01\x02\x03\x04"),
       {},
       rows,
       "0123456789  |abcdefghij  |wxCDEFGHIJ  "},
      {"Output is teletype text at the cursor", Wire().Request(kReqOutput, 1).Str("hi\r\n\xe2\x82\xac"), {}, rows,
       "hi23456789  |\xe2\x82\xac" "bcdefghij  |ABCDEFGHIJ  "},
      {"SetTitle in the console code page", Wire().Request(kReqSetTitle, 1).Str("\x82t\x82"), {}, title,
       "\xc3\xa9t\xc3\xa9|\xc3\xa9t\xc3\xa9"},
      {"SetTitle in Unicode", Wire().Request(kReqSetTitle, 1).Ustr("\xe6\x97\xa5"), {}, title,
       "\xe6\x97\xa5|\xe6\x97\xa5"},
      {"SetCodePage changes how narrow text reads",
       Wire().Request(kReqSetCodePage, 1).Int(1252).Request(kReqSetTitle, 1).Str("\x80"),
       {},
       title,
       "\xe2\x82\xac|\xe2\x82\xac"},
      {"CopyToClipboard narrow", Wire().Request(kReqCopyToClipboard, 1).Str("\x82"), {}, clipboard, "\xc3\xa9"},
      {"CopyToClipboard in Unicode", Wire().Request(kReqCopyToClipboard, 1).Ustr("\xe2\x98\xba"), {}, clipboard,
       "\xe2\x98\xba"},
      {"SetSelectionArea then GetSelectionArea",
       Wire().Request(kReqSetSelectionArea, 4).Int(1).Int(2).Int(30).Int(4).Request(kReqGetSelectionArea, 0),
       {"reply n=4 [i:1 i:2 i:30 i:4]"},
       selection,
       "1,2,30,4"},
      {"ResetSelectionArea",
       Wire()
           .Request(kReqSetSelectionArea, 4)
           .Int(1)
           .Int(2)
           .Int(30)
           .Int(4)
           .Request(kReqResetSelectionArea, 0)
           .Request(kReqGetSelectionArea, 0),
       {"reply n=4 [i:0 i:0 i:0 i:0]"},
       selection,
       "0,0,0,0"},
      {"cursor position and size",
       Wire()
           .Request(kReqSetCursorPosition, 2)
           .Int(7)
           .Int(3)
           .Request(kReqSetCursorSize, 1)
           .Int(42)
           .Request(kReqGetCursorPosition, 0)
           .Request(kReqGetCursorSize, 0),
       {"reply n=2 [i:7 i:3]", "reply n=1 [i:42]"},
       cursor,
       "7,3/42"},
      {"BeginUpdate holds drawing back",
       Wire().Request(kReqBeginUpdate, 0).Request(kReqWriteText, 4).Int(0).Int(0).Str("xyz").Attr(7),
       {},
       batching,
       "depth 1 renders 0 xyz"},
      {"EndUpdate draws once",
       Wire()
           .Request(kReqBeginUpdate, 0)
           .Request(kReqWriteText, 4)
           .Int(0)
           .Int(0)
           .Str("xyz")
           .Attr(7)
           .Request(kReqWriteText, 4)
           .Int(0)
           .Int(1)
           .Str("xyz")
           .Attr(7)
           .Request(kReqEndUpdate, 0),
       {},
       batching,
       "depth 0 renders 1 xyz"},
      {"GetSize", Wire().Request(kReqGetSize, 0), {"reply n=2 [i:80 i:25]"}, nullptr, ""},
      {"SetSize with two parameters keeps the font", Wire().Request(kReqSetSize, 2).Int(100).Int(30), {integerSize},
       size, "100x30 Mono 14"},
      {"SetSize with four parameters changes the font",
       Wire().Request(kReqSetSize, 4).Int(100).Int(30).Str("Courier").Int(18),
       {integerSize},
       size,
       "100x30 Courier 18"},
      {"SetSize with three parameters keeps the font",
       Wire().Request(kReqSetSize, 3).Int(100).Int(30).Str("Courier"),
       {integerSize},
       size,
       "100x30 Mono 14"},
      {"SetSize whose font size is no integer keeps the font",
       Wire().Request(kReqSetSize, 4).Int(100).Int(30).Str("Courier").Str("18"),
       {integerSize},
       size,
       "100x30 Mono 14"},
      {"SetSize without parameters", Wire().Request(kReqSetSize, 0), {refused}, size, "80x25 Mono 14"},
      {"SetSize with one integer", Wire().Request(kReqSetSize, 1).Int(100), {refused}, size, "80x25 Mono 14"},
      {"SetSize whose columns are a string", Wire().Request(kReqSetSize, 2).Str("100").Int(30), {refused}, size,
       "80x25 Mono 14"},
      {"SetSize of no lines", Wire().Request(kReqSetSize, 2).Int(100).Int(0), {refused}, size, "80x25 Mono 14"},
      {"SetSize beyond any screen", Wire().Request(kReqSetSize, 2).Int(100000).Int(30), {refused}, size,
       "80x25 Mono 14"},
      {"GetCells of 2 x 2 answers one cell string of 4 cells",
       Wire().Request(kReqGetCells, 4).Int(1).Int(0).Int(2).Int(2),
       {"reply n=1 [c:12bc/1e1e0707]"},
       nullptr,
       ""},
      {"GetCells reaching beyond the screen answers blanks there",
       Wire().Request(kReqGetCells, 4).Int(79).Int(24).Int(2).Int(1),
       {"reply n=1 [c:  /0707]"},
       nullptr,
       ""},
      {"GetCells at the end of int", Wire().Request(kReqGetCells, 4).Int(INT_MAX).Int(0).Int(2).Int(1),
       {"reply n=0 []"}, nullptr, ""},
      {"GetCells with three parameters", Wire().Request(kReqGetCells, 3).Int(0).Int(0).Int(2), {"reply n=0 []"},
       nullptr, ""},
      {"GetCells with a string", Wire().Request(kReqGetCells, 4).Int(0).Int(0).Int(2).Str("2"), {"reply n=0 []"},
       nullptr, ""},
      {"GetCells of no width", Wire().Request(kReqGetCells, 4).Int(0).Int(0).Int(0).Int(2), {"reply n=0 []"},
       nullptr, ""},
      {"GetCells too large for one reply", Wire().Request(kReqGetCells, 4).Int(0).Int(0).Int(200).Int(100),
       {"reply n=0 []"}, nullptr, ""},
      {"GetClipboardText",
       Wire().Request(kReqCopyToClipboard, 1).Ustr("clip \xf0\x9f\x98\x80").Request(kReqGetClipboardText, 0),
       {"reply n=2 [i:1 u:clip \xf0\x9f\x98\x80]"},
       nullptr,
       ""},
      {"Beep", Wire().Request(kReqBeep, 0).Request(kReqBeep, 0), {},
       [](CConsole&, HeadlessDevice& d) { return std::to_string(d.beeps); }, "2"},
      {"SetDefaultAttribute", Wire().Request(kReqSetDefaultAttribute, 1).Attr(0x4f), {},
       [](CConsole& c, HeadlessDevice&) { return Hex(c.DefaultAttribute()); }, "4f"},
  };
  // Every case starts from the same 80x25 "Mono" 14 screen with three rows of text and a completed
  // hello. The hello reply and the device record are cleared, so replies and renders come from the
  // case alone.
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessDevice* device = new HeadlessDevice;
    CConsole console{std::unique_ptr<ConsoleDevice>(device)};
    // Setting 80x25 first makes GetSize answer 80 and 25 and gives the size probe its "Mono 14"
    // baseline.
    console.SetSize(80, 25, "Mono", 14);
    console.WriteText(0, 0, L"0123456789", 0x1e);
    console.WriteText(0, 1, L"abcdefghij", 0x07);
    console.WriteText(0, 2, L"ABCDEFGHIJ", 0x70);
    CMemoryFrameWriter writer;
    CRemoteFrontEnd frontEnd(console, writer);
    frontEnd.ProcessInput(kHello.data(), int(kHello.size()));
    writer.written.Clear();
    device->ClearRecord();
    frontEnd.ProcessInput(c.requests.data(), int(c.requests.size()));
    EXPECT_EQ(DescribeEngineInput(std::string(writer.written.c_str(), size_t(writer.written.Length()))), c.replies);
    // A null probe means the case checks only its replies.
    if (c.probe) {
      EXPECT_EQ(c.probe(console, *device), c.expected);
    }
  }
}

// A window cannot be larger than its screen: sizes it cannot show are
// refused whole, and the screen stays as it was.
TEST_F(FrontEnd, SizesBeyondWhatTheDeviceShowsAreRefused) {
  const struct {
    const char* name;
    std::string request;
    int32_t reply;
    const char* size;
  } cases[] = {
      {"within the screen", Wire().Request(kReqSetSize, 2).Int(120).Int(40), 1, "120x40 Mono 14"},
      {"too wide", Wire().Request(kReqSetSize, 2).Int(121).Int(40), 0, "80x25 Mono 14"},
      {"too tall", Wire().Request(kReqSetSize, 4).Int(100).Int(41).Str("Courier").Int(18), 0, "80x25 Mono 14"},
      {"at the largest side", Wire().Request(kReqSetSize, 2).Int(CConsole::kMaxSide).Int(30), 0, "80x25 Mono 14"},
      {"a font beyond any screen", Wire().Request(kReqSetSize, 4).Int(100).Int(30).Str("Courier").Int(1000), 0,
       "80x25 Mono 14"},
      {"a font below any size", Wire().Request(kReqSetSize, 4).Int(100).Int(30).Str("Courier").Int(-5), 0,
       "80x25 Mono 14"},
      {"a font size of 0 keeps the size", Wire().Request(kReqSetSize, 4).Int(100).Int(30).Str("Courier").Int(0), 1,
       "100x30 Courier 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessDevice* device = new HeadlessDevice;
    // The headless device can show at most 120 columns and 40 lines. SetSize is refused beyond
    // either limit, while 120x40 itself is accepted.
    device->maxColumns = 120;
    device->maxLines = 40;
    CConsole console{std::unique_ptr<ConsoleDevice>(device)};
    console.SetSize(80, 25, "Mono", 14);
    CMemoryFrameWriter writer;
    CRemoteFrontEnd frontEnd(console, writer);
    // The hello and the SetSize request go in one read. back() then picks the SetSize reply, which
    // is written after the hello reply.
    const std::string bytes = kHello + c.request;
    frontEnd.ProcessInput(bytes.data(), int(bytes.size()));
    const std::string written(writer.written.c_str(), size_t(writer.written.Length()));
    EXPECT_EQ(DescribeEngineInput(written).back(), "reply n=1 [i:" + std::to_string(c.reply) + "]");
    EXPECT_EQ(std::to_string(console.Columns()) + "x" + std::to_string(console.Lines()) + " " +
                  console.FontFamily().c_str() + " " + std::to_string(console.FontSize()),
              c.size);
  }
}

// The engine never sends a frame larger than the carry-over buffer; one
// that arrives anyway is dropped and the connection goes on.
TEST_F(FrontEnd, RequestLargerThanTheBufferIsSkipped) {
  Establish();
  // An 80 by 400 PutCells carrying a 32767-cell string is larger than the carry-over buffer, so
  // the parser drops this frame and PutCells never runs.
  const std::string huge = Wire()
                               .Request(kReqPutCells, 5)
                               .Int(0)
                               .Int(0)
                               .Int(80)
                               .Int(400)
                               .Cells(std::string(32767, 'X'), std::string(32767, '\x4f'));
  const std::string input = Wire(huge).Request(kReqWriteText, 4).Int(0).Int(0).Str("next").Attr(0x07);
  // Feeding 4000-byte reads makes the dropped frame span many calls, and the WriteText after it
  // starts in the middle of a read.
  for (size_t at = 0; at < input.size(); at += 4000) Send(input.substr(at, 4000));
  // Row 0 shows "next" over the original digits and no X. Together with row 1 being untouched,
  // this shows that only the WriteText ran.
  EXPECT_EQ(Row(0), "next456789");
  EXPECT_EQ(Row(1), "abcdefghij");
  EXPECT_EQ(frontEnd_.Parser().OversizedFrames(), 1);
  EXPECT_EQ(frontEnd_.Parser().Pending(), 0);
  // A query after the dropped frame still gets its reply, so the connection keeps working.
  Send(Wire().Request(kReqGetSize, 0));
  EXPECT_EQ(Written(), std::vector<std::string>{"reply n=2 [i:80 i:25]"});
}

// Each event goes out as six integers in the order type, key, shift, column, line, character. The
// key event gives 0, 0x10044 = 65604, 2, 0, 0, 0x1F600 = 128512, and the click gives 1, 1, 0, 79,
// 24, 0. Fields not set here appear as 0.
TEST_F(FrontEnd, EventsGoOutAsSixIntegers) {
  TConsoleEvent key;
  key.type = TConsoleEvent::kKey;
  key.key = 0x10044;
  key.shift = 2;
  key.character = 0x1F600;
  TConsoleEvent click;
  click.type = TConsoleEvent::kButtonPress;
  click.key = 1;
  click.column = 79;
  click.line = 24;
  frontEnd_.SendEvent(key);
  frontEnd_.SendEvent(click);
  EXPECT_EQ(Written(), (std::vector<std::string>{"event n=6 [i:0 i:65604 i:2 i:0 i:0 i:128512]",
                                                 "event n=6 [i:1 i:1 i:0 i:79 i:24 i:0]"}));
}

}  // namespace
