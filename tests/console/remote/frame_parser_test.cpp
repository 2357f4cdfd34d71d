// CFrameParser: bytes in, frames and plain text out, on both sides of the
// connection.

#include "console/remote/frame_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire.h"

namespace {

using Side = CFrameParser::Side;

// One row of the golden table. The side selects which markers the parser recognises, and the input
// is fed in a single call. Expected is the ordered list of text runs and frame descriptions the
// sink receives. Pending is how many bytes the parser still holds afterwards, waiting for the rest
// of a frame.
struct ParseCase {
  const char* name;
  Side side;
  std::string input;
  std::vector<std::string> expected;
  int pending;
};

// Wraps raw bytes in the form the expected lists use for a run of plain text, so tables can put
// Text(...) entries beside frame descriptions such as "request 23 n=0 []".
std::string Text(const std::string& bytes) { return "text:" + bytes; }

// The pending counts in this table follow from the layout the Wire builder writes: a request
// header is a two-byte marker, a two-byte id and a two-byte count, and each parameter adds a
// two-byte type and a two-byte length before its value. For "parameter header cut" that is 6 for
// the header, 4 plus 4 for Int(1) and 2 for the stray U16, giving 16. For "count promises more
// parameters than sent" it is 6 plus 8, giving 14. For "parameter value cut" it is 6 plus 4 plus
// the three bytes of "abc", giving 13.
TEST(FrameParser, GoldenTable) {
  // Integer values are read little-endian and zero-extended when shorter than four bytes, as the
  // "short integers" case traces: "\x12\x34" reads as 0x3412 = 13330 and "\x12\x34\x56" as
  // 0x563412 = 5649426, while four 0xff bytes give -1 because all 32 bits are set. Parameters of a
  // known type whose value cannot be used still count toward n but are left out of the list. The
  // marker's first byte differs by side, so "\xdf" is plain text to the front end but waits on the
  // engine side.
  const ParseCase cases[] = {
      {"plain text alone", Side::kFrontEnd, "login: ", {Text("login: ")}, 0},
      {"text, then a request without parameters",
       Side::kFrontEnd,
       Wire("ab").Request(23, 0),
       {Text("ab"), "request 23 n=0 []"},
       0},
      {"every parameter type",
       Side::kFrontEnd,
       Wire().Request(15, 5).Int(-2).Str("x").Ustr("\xc3\xa9").Attr(0x1f).Cells("ab", "\x07\x70"),
       {"request 15 n=5 [i:-2 s:x u:\xc3\xa9 a:1f c:ab/0770]"},
       0},
      {"two requests with text between",
       Side::kFrontEnd,
       Wire().Request(1, 0).Raw("mid").Request(2, 0),
       {"request 1 n=0 []", Text("mid"), "request 2 n=0 []"},
       0},
      {"marker bytes inside a value are data",
       Side::kFrontEnd,
       Wire().Request(22, 1).Str(std::string("\xbf\xfb\x01\x00", 4)),
       {"request 22 n=1 [s:" + std::string("\xbf\xfb\x01\x00", 4) + "]"},
       0},
      {"a lone first marker byte before a marker is text",
       Side::kFrontEnd,
       Wire("\xbf").Request(23, 0),
       {Text("\xbf"), "request 23 n=0 []"},
       0},

      // Incomplete frames wait for the rest.
      {"header cut after the id", Side::kFrontEnd, Wire().U16(0xFBBF).U16(4), {}, 4},
      {"parameter header cut", Side::kFrontEnd, Wire().Request(4, 2).Int(1).U16(0), {}, 16},
      {"parameter value cut", Side::kFrontEnd, Wire().Request(22, 1).U16(1).U16(10).Raw("abc"), {}, 13},
      {"count promises more parameters than sent", Side::kFrontEnd, Wire().Request(4, 2).Int(1), {}, 14},
      {"text before an incomplete request is given at once",
       Side::kFrontEnd,
       Wire("xy").Request(4, 1),
       {Text("xy")},
       6},
      {"last byte that may begin a request marker stays", Side::kFrontEnd, "abc\xbf", {Text("abc")}, 1},
      {"the event marker means nothing to the front end", Side::kFrontEnd, "abc\xdf", {Text("abc\xdf")}, 0},
      {"last byte that may begin an event marker stays", Side::kEngine, "abc\xdf", {Text("abc")}, 1},

      // A type above 4 never becomes valid: the marker is dropped and the
      // bytes after it are read as text up to the next marker.
      {"bad type",
       Side::kFrontEnd,
       Wire().Request(4, 1).Param(5, "zz").Request(23, 0),
       {Text(Wire().U16(4).U16(1).U16(5).U16(2).Raw("zz")), "request 23 n=0 []"},
       0},
      {"bad type after a good parameter",
       Side::kFrontEnd,
       Wire().Request(4, 2).Int(1).Param(0xFFFF, "").Request(23, 0),
       {Text(Wire().U16(4).U16(2).Int(1).U16(0xFFFF).U16(0)), "request 23 n=0 []"},
       0},
      {"bad type is known before its value arrives",
       Side::kFrontEnd,
       Wire().Request(4, 1).U16(9).U16(100),
       {Text(Wire().U16(4).U16(1).U16(9).U16(100))},
       0},

      // Skipped parameters count toward the count but are not in the list.
      {"skipped kinds count but are not listed",
       Side::kFrontEnd,
       Wire()
           .Request(15, 6)
           .Param(CParameter::kInteger, "12345")
           .Param(CParameter::kAttribute, "\x01\x02")
           .Param(CParameter::kAttribute, "")
           .Param(CParameter::kCellString, "abc")
           .Param(CParameter::kCellString, "")
           .Int(7),
       {"request 15 n=6 [i:7]"},
       0},
      {"short integers are zero-extended",
       Side::kFrontEnd,
       Wire()
           .Request(5, 6)
           .Param(CParameter::kInteger, "")
           .Param(CParameter::kInteger, "\x12")
           .Param(CParameter::kInteger, "\x12\x34")
           .Param(CParameter::kInteger, "\x12\x34\x56")
           .Param(CParameter::kInteger, "\xff\xff")
           .Param(CParameter::kInteger, "\xff\xff\xff\xff"),
       {"request 5 n=6 [i:0 i:18 i:13330 i:5649426 i:65535 i:-1]"},
       0},
      {"cell string whose length ends inside its text",
       Side::kFrontEnd,
       Wire().Request(19, 2).Param(CParameter::kCellString, "abc").Int(1),
       {"request 19 n=2 [i:1]"},
       0},
      {"cell string with fewer attributes than characters keeps the attributed ones",
       Side::kFrontEnd,
       Wire().Request(19, 1).Cells("abc", "\x01"),
       {"request 19 n=1 [c:a/01]"},
       0},
      {"cell string with spare attributes",
       Side::kFrontEnd,
       Wire().Request(19, 1).Cells("a", "\x01\x02\x03"),
       {"request 19 n=1 [c:a/01]"},
       0},
      {"cell string of no cells", Side::kFrontEnd, Wire().Request(19, 1).Cells("", ""), {"request 19 n=1 [c:/]"}, 0},
      {"ids above 26 still parse",
       Side::kFrontEnd,
       Wire().Request(27, 0).Request(0xFFFF, 1).Int(1),
       {"request 27 n=0 []", "request 65535 n=1 [i:1]"},
       0},

      // The engine reads replies (no id) and events.
      {"reply",
       Side::kEngine,
       Wire().Reply(2).Int(80).Int(25),
       {"reply n=2 [i:80 i:25]"},
       0},
      {"event between replies",
       Side::kEngine,
       Wire().Reply(0).Event(6).Int(0).Int(0x10044).Int(0).Int(0).Int(0).Int(0).Reply(1).Int(1),
       {"reply n=0 []", "event n=6 [i:0 i:65604 i:0 i:0 i:0 i:0]", "reply n=1 [i:1]"},
       0},
      {"a reply cut in its count waits", Side::kEngine, Wire().U16(0xFBBF).Raw("\x01"), {}, 3},
  };
  // Each case gets a fresh parser, so no carried-over bytes leak from one case into the next. The
  // last check confirms that no case here is large enough to be counted as oversized.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFrameParser parser(c.side);
    RecordingSink sink;
    // The whole input goes in one Feed call; the next test covers inputs cut across calls.
    parser.Feed(c.input.data(), int(c.input.size()), sink);
    EXPECT_EQ(sink.Merged(), c.expected);
    EXPECT_EQ(parser.Pending(), c.pending);
    EXPECT_EQ(parser.OversizedFrames(), 0);
  }
}

// However the bytes are cut into reads, the same frames and text come out.
TEST(FrameParser, EverySplitGivesTheSameFrames) {
  // A byte stream and the side that reads it. No expected output is listed, because parsing the
  // whole stream in one call serves as the reference for every split.
  struct Script {
    const char* name;
    Side side;
    std::string bytes;
  };
  const Script scripts[] = {
      {"requests with text around them", Side::kFrontEnd,
       Wire("Password: \xbf")
           .Request(15, 4)
           .Int(3)
           .Int(1)
           .Ustr("\xf0\x9f\x98\x80 ok")
           .Attr(0x1e)
           .Request(19, 5)
           .Int(0)
           .Int(0)
           .Int(2)
           .Int(1)
           .Cells("xy", "\x01\x02")
           .Raw("tail")},
      {"replies and events", Side::kEngine,
       Wire().Reply(1).Int(1).Event(6).Int(0).Int('y').Int(0).Int(0).Int(0).Int('y').Reply(2).Int(80).Int(25)},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // Reference run with the whole script in one call. Its Pending must be 0; otherwise the script
    // would end inside a frame, and comparing splits against it would prove little.
    CFrameParser whole(s.side);
    RecordingSink expected;
    whole.Feed(s.bytes.data(), int(s.bytes.size()), expected);
    ASSERT_EQ(whole.Pending(), 0);
    // Every cut point from 0 to the full size is tried, including both ends, where one of the two
    // Feed calls gets zero bytes. An empty read must therefore change nothing.
    for (size_t split = 0; split <= s.bytes.size(); ++split) {
      SCOPED_TRACE("split at " + std::to_string(split));
      CFrameParser parser(s.side);
      RecordingSink sink;
      parser.Feed(s.bytes.data(), int(split), sink);
      parser.Feed(s.bytes.data() + split, int(s.bytes.size() - split), sink);
      EXPECT_EQ(sink.Merged(), expected.Merged());
      EXPECT_EQ(parser.Pending(), 0);
    }
    // Feeding one byte per call forces every header, length and value to be assembled across
    // calls. It also makes the lone "\xbf" before the first request wait a call before it is
    // judged text.
    CFrameParser bytewise(s.side);
    RecordingSink sink;
    for (char b : s.bytes) bytewise.Feed(&b, 1, sink);
    EXPECT_EQ(sink.Merged(), expected.Merged()) << "one byte at a time";
  }
}

// A frame larger than the carry-over buffer can never be completed there:
// it is dropped as its bytes arrive and what follows it is read as usual.
TEST(FrameParser, FramesLargerThanTheBufferAreSkipped) {
  // Together this is 65534 bytes of cell data. With its header and four integer parameters, the
  // PutCells frame is meant to exceed kCarryOverSize, which the ASSERT in the loop enforces for
  // every case.
  const std::string cells(32767, 'X');
  const std::string attrs(32767, '\x07');
  // Each case wraps one oversized frame, and piece sets the size of each Feed call, so the same
  // frame is tried arriving whole, in 4096-byte pieces and byte by byte. The two "buffer ends"
  // cases differ by two bytes in the first string, which moves where the limit falls relative to
  // the second parameter's header.
  struct OversizedCase {
    const char* name;
    Side side;
    std::string frame;
    size_t piece;  // 0: everything in one call
  };
  const OversizedCase cases[] = {
      {"PutCells with a full cell string, in pieces", Side::kFrontEnd,
       Wire().Request(19, 5).Int(0).Int(0).Int(80).Int(1000).Cells(cells, attrs), 4096},
      {"PutCells with a full cell string, at once", Side::kFrontEnd,
       Wire().Request(19, 5).Int(0).Int(0).Int(80).Int(1000).Cells(cells, attrs), 0},
      {"PutCells with a full cell string, byte by byte", Side::kFrontEnd,
       Wire().Request(19, 5).Int(0).Int(0).Int(80).Int(1000).Cells(cells, attrs), 1},
      {"buffer ends inside a parameter header", Side::kFrontEnd,
       Wire().Request(22, 2).Str(std::string(65524, 'a')).Str(std::string(1000, 'b')), 997},
      {"buffer ends between two parameters", Side::kFrontEnd,
       Wire().Request(22, 2).Str(std::string(65526, 'a')).Str(std::string(1000, 'b')), 997},
      {"many empty parameters", Side::kFrontEnd, [] {
         // Each of the 20000 empty strings still carries a four-byte parameter header, so the
         // frame grows past 80000 bytes without any single large value.
         Wire w;
         w.Request(26, 20000);
         for (int i = 0; i < 20000; ++i) w.Str("");
         return w.Bytes();
       }(), 8192},
      {"a reply on the engine side", Side::kEngine,
       Wire().Reply(2).Str(std::string(65535, 'a')).Int(1), 4096},
  };
  for (const OversizedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool engine = c.side == Side::kEngine;
    // The frame after the oversized one must be one the side recognises: an event for the engine,
    // a request for the front end. Getting it parsed proves the parser found the next marker after
    // dropping the large frame.
    const std::string next = engine ? Wire().Event(1).Int(6).Bytes() : Wire().Request(23, 0).Bytes();
    // Text on both sides checks two things. Bytes before the dropped frame are still delivered,
    // and bytes after the following frame are still read as text.
    const std::string input = Wire("before").Raw(c.frame).Raw(next).Raw("after");
    ASSERT_GT(c.frame.size(), size_t(CFrameParser::kCarryOverSize));
    CFrameParser parser(c.side);
    RecordingSink sink;
    // A piece of 0 means one call with the whole input. The loop's last call takes whatever is
    // left, which may be shorter than piece.
    const size_t piece = c.piece ? c.piece : input.size();
    for (size_t at = 0; at < input.size(); at += piece)
      parser.Feed(input.data() + at, int(std::min(piece, input.size() - at)), sink);
    // The oversized frame leaves no entry at all, neither as a frame nor as text, and exactly one
    // drop is counted.
    const std::vector<std::string> expected = {Text("before"), engine ? "event n=1 [i:6]" : "request 23 n=0 []",
                                               Text("after")};
    EXPECT_EQ(sink.Merged(), expected);
    EXPECT_EQ(parser.OversizedFrames(), 1);
    EXPECT_EQ(parser.Pending(), 0);
  }
}

}  // namespace
