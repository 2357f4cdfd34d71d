// The byte layer of the terminal emulator alone: chunks in, the sequences
// it reports out, written as one short text per event.

#include "console/terminal_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// t:<text>  c:<byte>[!: last of the chunk]  e:<intermediate><final>
// s:<marker><parameters, "*" after one with sub-parameters><intermediate><final>
class Recorder : public TerminalParserHandler {
 public:
  // Text runs arrive as a pointer and a length rather than a terminated string, so they are copied
  // with the explicit size.
  void Text(const char* bytes, int length) override { events.push_back("t:" + std::string(bytes, size_t(length))); }
  // last is true when the control byte is the final byte of the chunk, recorded as a trailing '!'.
  void Control(unsigned char byte, bool last) override {
    events.push_back("c:" + std::to_string(byte) + (last ? "!" : ""));
  }
  void Escape(char intermediate, char final) override {
    std::string e = "e:";
    if (intermediate) e += intermediate;
    events.push_back(e + final);
  }
  // Parameters are joined with ';'. A '*' after one marks that sub-parameters followed it; the
  // parser reports them but does not keep their values.
  void ControlSequence(const TControlSequence& s) override {
    std::string e = "s:";
    if (s.marker) e += s.marker;
    for (int i = 0; i < s.count; ++i) {
      if (i > 0) e += ';';
      e += std::to_string(s.parameters[i]);
      if (s.HasSubParameters(i)) e += '*';
    }
    if (s.intermediate) e += s.intermediate;
    events.push_back(e + s.final);
  }
  std::vector<std::string> events;
};

// All chunks go to one parser in order, and the expected events cover the whole run.
struct ParserCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> events;
};

// Numbers are capped at 99999 and at most 16 parameters are kept. Inside a sequence, control bytes
// are reported at once, DEL vanishes, CAN and SUB drop the sequence, ESC starts a new one, and a
// byte above 127 ends it and starts text. OSC, DCS and APC strings report nothing.
TEST(TerminalParser, Scripts) {
  const ParserCase cases[] = {
      {"text", {"ab"}, {"t:ab"}},
      {"control bytes split text", {"a\rb"}, {"t:a", "c:13", "t:b"}},
      {"a control byte that ends the chunk", {"a\n"}, {"t:a", "c:10!"}},
      {"a control byte that does not", {"\na"}, {"c:10", "t:a"}},
      {"NUL is a control byte", {std::string("a\0b", 3)}, {"t:a", "c:0", "t:b"}},
      {"DEL is dropped", {"a\x7f" "b"}, {"t:a", "t:b"}},
      {"bytes of UTF-8 are text", {"\xc3\xa9\xe2\x82\xac"}, {"t:\xc3\xa9\xe2\x82\xac"}},
      {"text runs end with the chunk", {"ab", "cd"}, {"t:ab", "t:cd"}},

      {"control sequence", {"\x1b[1;22H"}, {"s:1;22H"}},
      {"no parameters", {"\x1b[H"}, {"s:H"}},
      {"an empty parameter counts as 0", {"\x1b[;5H"}, {"s:0;5H"}},
      {"a trailing separator adds a parameter", {"\x1b[5;H"}, {"s:5;0H"}},
      {"private marker", {"\x1b[?1049h"}, {"s:?1049h"}},
      {"other markers", {"\x1b[>1c\x1b[=5u"}, {"s:>1c", "s:=5u"}},
      {"a marker after a parameter drops the sequence", {"\x1b[1?h" "x"}, {"t:x"}},
      {"intermediate byte", {"\x1b[2 q"}, {"s:2 q"}},
      {"a parameter after an intermediate drops the sequence", {"\x1b[ 2q" "x"}, {"t:x"}},
      {"only 16 parameters are kept",
       {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20m"},
       {"s:1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m"}},
      {"huge numbers are capped", {"\x1b[99999999999999999999A"}, {"s:99999A"}},
      {"sub-parameters are marked and skipped", {"\x1b[38:5:196;1m"}, {"s:38*;1m"}},
      {"split after ESC [ 1 ; 3", {"\x1b[1;3", "1H"}, {"s:1;31H"}},
      {"split at every byte", {"\x1b", "[", "?", "1", ";", "2", "h"}, {"s:?1;2h"}},
      {"control bytes inside act", {"\x1b[1\r2H"}, {"c:13", "s:12H"}},
      {"DEL inside is dropped", {"\x1b[1\x7f" "2H"}, {"s:12H"}},
      {"CAN cancels", {"\x1b[1\x18" "A"}, {"t:A"}},
      {"SUB cancels", {"\x1b[1\x1a" "A"}, {"t:A"}},
      {"ESC restarts", {"\x1b[1\x1b[2A"}, {"s:2A"}},
      {"a byte above 127 aborts and is text", {"\x1b[1\xc3\xa9"}, {"t:\xc3\xa9"}},

      {"escape sequences", {"\x1bM\x1b" "7\x1b" "8\x1b=\x1b>"}, {"e:M", "e:7", "e:8", "e:=", "e:>"}},
      {"designation", {"\x1b(0\x1b(B"}, {"e:(0", "e:(B"}},
      {"designation split", {"\x1b(", "0"}, {"e:(0"}},
      {"ESC ESC", {"\x1b\x1b[A"}, {"s:A"}},
      {"ESC before a control byte", {"\x1b\n"}, {"c:10!"}},
      {"ESC before a byte above 127", {"\x1b\xc3\xa9"}, {"t:\xc3\xa9"}},

      {"OSC to BEL", {"a\x1b]0;title\x07" "b"}, {"t:a", "t:b"}},
      {"OSC across chunks", {"a\x1b]0;ti", "tle", "\x07" "b"}, {"t:a", "t:b"}},
      {"OSC to ESC backslash, split", {"\x1b]0;x\x1b", "\\b"}, {"t:b"}},
      {"OSC to 156", {"\x1b]x\x9c" "b"}, {"t:b"}},
      {"156 inside a UTF-8 character goes on", {"\x1b]\xc3\x9c" "b\x07" "c"}, {"t:c"}},
      {"another escape ends an OSC", {"\x1b]0;x\x1b[A"}, {"s:A"}},
      {"DCS is skipped", {"\x1bPq#0\x1b\\b"}, {"t:b"}},
      {"APC is skipped", {"\x1b_x\x07" "b"}, {"t:b"}},
  };
  // A fresh parser and recorder for each case. Every chunk of a case goes to the same parser, so
  // held state carries across chunk boundaries.
  for (const ParserCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTerminalParser parser;
    Recorder recorder;
    for (const std::string& chunk : c.chunks) parser.Feed(chunk.data(), int(chunk.size()), recorder);
    EXPECT_EQ(recorder.events, c.events);
  }
}

// Each input stops partway through a sequence, so nothing may be reported yet, and IsIdle must be
// false while the bytes are held.
TEST(TerminalParser, UnfinishedSequencesAreHeld) {
  const char* const unfinished[] = {"\x1b", "\x1b[", "\x1b[1;3", "\x1b(", "\x1b]0;title", "\x1b]x\x1b"};
  for (const char* bytes : unfinished) {
    // Every input begins with ESC, so the trace skips it and prints the rest.
    SCOPED_TRACE(bytes + 1);
    CTerminalParser parser;
    Recorder recorder;
    parser.Feed(bytes, int(strlen(bytes)), recorder);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(parser.IsIdle());
  }
}

// An OSC string with a body of eight 1 MiB chunks still produces no events. The BEL ends it, and
// "ok" comes out as one text run.
TEST(TerminalParser, ALongStringIsSkippedWhole) {
  CTerminalParser parser;
  Recorder recorder;
  parser.Feed("\x1b]", 2, recorder);
  const std::string filler(1 << 20, 'x');
  for (int i = 0; i < 8; ++i) parser.Feed(filler.data(), int(filler.size()), recorder);
  parser.Feed("\x07" "ok", 3, recorder);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"t:ok"});
}

}  // namespace
