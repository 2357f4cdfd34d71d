#pragma once
// The byte layer of the terminal emulator: it splits a child program's output
// into text runs, control bytes, escape sequences and control sequences, and
// knows nothing of the screen.
//
// Its state lasts from one chunk of output to the next, so a sequence that a
// chunk boundary cuts in two is completed by the next chunk. What it keeps of
// an unfinished sequence is bounded whatever the child sends: at most
// kMaxParameters numbers, and nothing of a skipped string.

#include <cstdint>

struct TControlSequence {
  static constexpr int kMaxParameters = 16;

  char marker = 0;        // '?', '>', '<' or '=' right after "ESC [", else 0
  char intermediate = 0;  // the last byte 0x20..0x2F before the final byte, else 0
  char final = 0;
  // Parameters given; an empty one counts as 0. Those beyond kMaxParameters
  // are read and dropped.
  int count = 0;
  int32_t parameters[kMaxParameters] = {};
  // Bit i: parameter i carried ':' sub-parameters, which are not kept.
  uint32_t subParameters = 0;

  // Parameter i, or 0 when it was not given.
  int Parameter(int i) const noexcept { return i >= 0 && i < count ? parameters[i] : 0; }
  // Parameter i where 0 and absent both mean 1 (counts and positions).
  int CountOrOne(int i) const noexcept {
    const int n = Parameter(i);
    return n > 0 ? n : 1;
  }
  bool HasSubParameters(int i) const noexcept { return i >= 0 && i < 32 && (subParameters >> i) & 1; }
};

class TerminalParserHandler {
 public:
  virtual ~TerminalParserHandler() = default;
  // Bytes 0x20 and above except DEL, UTF-8 sequences among them, possibly cut
  // at either end by the chunk boundary.
  virtual void Text(const char* bytes, int length) = 0;
  // A control byte below 0x20 other than ESC; last: it ends the chunk.
  virtual void Control(unsigned char byte, bool last) = 0;
  // ESC, an optional intermediate byte (0x20..0x2F, the last of them when
  // there are several, else 0) and a final byte 0x30..0x7E other than the
  // introducers of control sequences and strings.
  virtual void Escape(char intermediate, char final) = 0;
  virtual void ControlSequence(const TControlSequence& sequence) = 0;
};

class CTerminalParser {
 public:
  void Feed(const char* bytes, int length, TerminalParserHandler& handler);
  // Between sequences (nothing of one is held).
  bool IsIdle() const noexcept { return state_ == kGround; }

 private:
  enum State {
    kGround,
    kEscape,
    kEscapeIntermediate,
    kSequence,
    kString,        // OSC, DCS, SOS, PM or APC: skipped to its terminator
    kStringEscape,  // an ESC inside a string: ST when a backslash follows
  };

  void BeginSequence() noexcept;
  void EndParameter() noexcept;
  void SequenceByte(unsigned char b, TerminalParserHandler& handler, bool last);
  void StringByte(unsigned char b) noexcept;

  State state_ = kGround;
  char escapeIntermediate_ = 0;
  TControlSequence sequence_;
  int32_t value_ = 0;
  int index_ = 0;  // of the parameter being read; may pass kMaxParameters
  bool anyParameter_ = false;
  bool inSubParameter_ = false;
  bool malformed_ = false;  // a marker or parameter out of place: the sequence is dropped
  // Continuation bytes still expected by a UTF-8 character inside a string,
  // so that a 0x9C that belongs to one (as in "Ü") does not end the string.
  int stringUtf8Left_ = 0;
};
