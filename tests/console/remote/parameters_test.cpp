// Parameters written by CFrameWriter and read back by CFrameParser, and the
// clamp that keeps a value's length within its 16 bits.

#include "console/remote/parameters.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "console/remote/frame_parser.h"
#include "console/remote/frame_writer.h"
#include "wire.h"

namespace {

// Gives the i-th character the attribute first + i, so every cell differs and a shifted or swapped
// cell changes the description; with 0xFD and three characters the attributes are 0xFD, 0xFE and
// 0xFF.
CellString Cells(const wchar_t* text, Attribute first) {
  CellString cells;
  for (int i = 0; text[i]; ++i) cells.Append(Cell{text[i], Attribute(first + i)});
  return cells;
}

// Each parameter type appears with extreme or empty values, and the expected text comes from the
// list itself, so the test checks that writing and parsing agree rather than any fixed byte
// layout.
TEST(Parameters, EveryTypeSurvivesTheRoundTrip) {
  CParameterList list;
  list.AddInteger(0);
  list.AddInteger(-1);
  list.AddInteger(INT_MIN);
  list.AddInteger(INT_MAX);
  list.AddString(Estring(std::string("\0\xbf\xfb\xdf\xfd\xff", 6).c_str(), 6));
  list.AddString(Estring(""));
  list.AddUnicodeString(Westring(L"a\u00e9\u20ac\U0001F600\U0010FFFF"));
  list.AddUnicodeString(Westring(L""));
  list.AddAttribute(0x00);
  list.AddAttribute(0xFF);
  list.AddCellString(Cells(L"x\u00e9\U0001F600", 0xFD));
  list.AddCellString(CellString());
  const std::string expected = Describe(list);

  struct Direction {
    const char* name;
    CFrameParser::Side reader;
    std::function<void(Estring&)> encode;
    TFrame::Kind kind;
  };
  // Requests are read on the front-end side, replies and events on the engine side, and only a
  // request carries an id, here 21.
  const Direction directions[] = {
      {"request", CFrameParser::Side::kFrontEnd, [&](Estring& out) { CFrameWriter::EncodeRequest(out, 21, list); },
       TFrame::kRequest},
      {"reply", CFrameParser::Side::kEngine, [&](Estring& out) { CFrameWriter::EncodeReply(out, list); },
       TFrame::kReply},
      {"event", CFrameParser::Side::kEngine, [&](Estring& out) { CFrameWriter::EncodeEvent(out, list); },
       TFrame::kEvent},
  };
  for (const Direction& d : directions) {
    SCOPED_TRACE(d.name);
    Estring bytes;
    d.encode(bytes);
    // The sink counts every callback, so a frame split in two, or bytes handed back as text, shows
    // as frames != 1 or texts != 0.
    struct Capture : FrameSink {
      void OnFrame(TFrame& frame) override {
        ++frames;
        kind = frame.kind;
        id = frame.id;
        count = frame.declaredCount;
        described = Describe(frame.params);
      }
      void OnText(const char*, int) override { ++texts; }
      int frames = 0, texts = 0, count = 0;
      TFrame::Kind kind = TFrame::kRequest;
      uint16_t id = 0;
      std::string described;
    } sink;
    CFrameParser parser(d.reader);
    parser.Feed(bytes.c_str(), bytes.Length(), sink);
    EXPECT_EQ(sink.frames, 1);
    EXPECT_EQ(sink.texts, 0);
    EXPECT_EQ(sink.kind, d.kind);
    if (d.kind == TFrame::kRequest) {
      EXPECT_EQ(sink.id, 21);
    }
    // declaredCount is the count from the frame header, so this checks that the header agrees with
    // the parameters actually parsed.
    EXPECT_EQ(sink.count, list.Count());
    EXPECT_EQ(sink.described, expected);
  }
}

// One parameter encoded, then decoded from its own bytes (a value this long
// makes a frame larger than the parser's buffer, so no frame is involved).
CParameter* EncodeAndDecode(const CParameter& parameter, int& valueLength) {
  Estring bytes;
  parameter.Encode(bytes);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.c_str());
  // The encoded parameter is a 4-byte header, with the type at offset 0 and the value length at
  // offset 2, followed by the value; the decoder receives only the value bytes.
  valueLength = ReadU16(p + 2);
  EXPECT_EQ(bytes.Length(), 4 + valueLength) << "the length field covers the whole value";
  return DecodeParameter(ReadU16(p), p + 4, valueLength);
}

TEST(Parameters, LongValuesAreCutToWholeCharacters) {
  struct ClampCase {
    const char* name;
    wchar_t ch;
    int count;
    bool cells;
    int keptCharacters;
    int valueLength;
  };
  // The lengths follow from UTF-8 sizes: 21844 three-byte characters make 65532 bytes, and 16383
  // four-byte characters also make 65532. A cell string holds its text, a 0 byte and one attribute
  // per cell, so 32767 ASCII cells take 32767 + 1 + 32767 = 65535 bytes. 13106 four-byte cells
  // take 4*13106 + 1 + 13106 = 65531 bytes, and one more cell would pass 65535.
  const ClampCase cases[] = {
      {"unicode string of 3-byte characters", L'\u20ac', 30000, false, 21844, 65532},
      {"unicode string beyond the BMP", L'\U0001F600', 20000, false, 16383, 65532},
      {"unicode string that just fits", L'a', 65534, false, 65534, 65534},
      {"cell string of ASCII cells", L'a', 40000, true, 32767, 65535},
      {"cell string beyond the BMP", L'\U0001F600', 20000, true, 13106, 65531},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Westring text(c.ch, c.count);
    std::unique_ptr<CParameter> encoded;
    if (c.cells) {
      CellString cells;
      // Each cell's attribute follows its index, so the per-cell check below also proves that the
      // kept cells are the first ones, in order.
      for (int i = 0; i < c.count; ++i) cells.Append(Cell{c.ch, Attribute(i)});
      encoded.reset(new CCellStringParameter(cells));
    } else {
      encoded.reset(new CUnicodeStringParameter(text));
    }
    int length = 0;
    std::unique_ptr<CParameter> decoded(EncodeAndDecode(*encoded, length));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(length, c.valueLength);
    if (c.cells) {
      ASSERT_EQ(decoded->GetType(), CParameter::kCellString);
      const CellString& cells = static_cast<CCellStringParameter&>(*decoded).value;
      ASSERT_EQ(cells.Length(), c.keptCharacters);
      for (int i = 0; i < cells.Length(); ++i)
        ASSERT_EQ(cells[i], (Cell{c.ch, Attribute(i)})) << "cell " << i;
    } else {
      ASSERT_EQ(decoded->GetType(), CParameter::kUnicodeString);
      const Westring& value = static_cast<CUnicodeStringParameter&>(*decoded).value;
      EXPECT_EQ(value.Length(), c.keptCharacters);
      EXPECT_EQ(std::wstring(value.c_str(), size_t(value.Length())), std::wstring(size_t(c.keptCharacters), c.ch));
    }
  }

  int length = 0;
  // A narrow string is cut by bytes: of 70000 'n' characters, kMaxParameterValue are kept, and the
  // length field gives the same count.
  std::unique_ptr<CParameter> narrow(EncodeAndDecode(CStringParameter(Estring('n', 70000)), length));
  ASSERT_TRUE(narrow);
  EXPECT_EQ(length, kMaxParameterValue);
  EXPECT_EQ(static_cast<CStringParameter&>(*narrow).value.Length(), kMaxParameterValue);
}

}  // namespace
