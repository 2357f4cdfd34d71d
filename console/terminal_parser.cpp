/*
 * Feed runs a byte-at-a-time state machine whose state lives in the parser, so a sequence cut by a
 * chunk boundary resumes on the next call. In ground state bytes go out as text runs or control
 * bytes; ESC leads to the escape, control-sequence or string states. Bytes of a control sequence
 * go to SequenceByte, which gathers parameters into sequence_ after BeginSequence clears it, and
 * hands the sequence over at its final byte unless it is malformed. String bytes go to StringByte
 * only to follow UTF-8 characters, so an eight-bit ST inside one does not end the string.
 */
#include "console/terminal_parser.h"

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kDel = 0x7F;
// The eight-bit string terminator.
constexpr unsigned char kSt8 = 0x9C;
// Larger numbers are never meaningful; the cap keeps the arithmetic defined.
constexpr int32_t kMaxValue = 99999;

// Bytes 0x80 and above count as text, so UTF-8 passes through inside the runs.
bool IsText(unsigned char b) { return b >= 0x20 && b != kDel; }

}  // namespace

void CTerminalParser::Feed(const char* bytes, int length, TerminalParserHandler& handler) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  int i = 0;
  while (i < length) {
    const unsigned char b = p[i];
    switch (state_) {
      case kGround: {
        if (IsText(b)) {
          const int start = i;
          while (i < length && IsText(p[i])) ++i;
          handler.Text(bytes + start, i - start);
          break;
        }
        // i is advanced first so that i == length tells Control that this byte ends the chunk.
        ++i;
        if (b == kEsc)
          state_ = kEscape;
        else if (b != kDel)
          handler.Control(b, i == length);
        break;
      }
      case kEscape:
        ++i;
        if (b == '[') {
          BeginSequence();
          state_ = kSequence;
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          stringUtf8Left_ = 0;
          state_ = kString;
        } else if (b >= 0x20 && b <= 0x2F) {
          escapeIntermediate_ = char(b);
          state_ = kEscapeIntermediate;
        } else if (b >= 0x30 && b <= 0x7E) {
          state_ = kGround;
          handler.Escape(0, char(b));
        } else if (b != kEsc) {
          // Not a sequence after all: the escape is dropped and the byte
          // counts as ordinary output.
          state_ = kGround;
          // Stepping back makes the next pass read this byte again in ground state; a second ESC
          // instead stays in escape state and starts over.
          --i;
        }
        break;
      case kEscapeIntermediate:
        ++i;
        if (b >= 0x20 && b <= 0x2F) {
          // With several intermediate bytes only the last is kept.
          escapeIntermediate_ = char(b);
        } else if (b >= 0x30 && b <= 0x7E) {
          state_ = kGround;
          handler.Escape(escapeIntermediate_, char(b));
        } else if (b == kEsc) {
          state_ = kEscape;
        } else if (b == kCan || b == kSub) {
          state_ = kGround;
        } else if (b < 0x20) {
          // A terminal acts on control bytes inside a sequence.
          handler.Control(b, i == length);
        } else if (b != kDel) {
          // A byte 0x80 or above ends the escape and is read again as text; DEL is ignored here.
          state_ = kGround;
          --i;
        }
        break;
      case kSequence:
        ++i;
        // SequenceByte may move state_ to ground or escape, or leave it in sequence state.
        SequenceByte(b, handler, i == length);
        if (state_ == kGround && b >= 0x80) --i;  // aborted: the byte is output
        break;
      case kString:
        ++i;
        // BEL, CAN and SUB end the string anywhere; 0x9C ends it only between UTF-8 characters.
        // Nothing of the string reaches the handler.
        if (b == kBel || b == kCan || b == kSub || (b == kSt8 && stringUtf8Left_ == 0))
          state_ = kGround;
        else if (b == kEsc)
          state_ = kStringEscape;
        else
          StringByte(b);
        break;
      case kStringEscape:
        // The ESC is already consumed; for any other byte i stays put, so that byte is read again
        // in escape state.
        if (b == '\\') {
          ++i;
          state_ = kGround;
        } else {
          // Any other escape ends the string and starts a sequence of its own.
          state_ = kEscape;
        }
        break;
    }
  }
}

// Called on each "ESC [" before its first byte, so nothing of an earlier sequence carries over.
void CTerminalParser::BeginSequence() noexcept {
  sequence_ = TControlSequence();
  value_ = 0;
  index_ = 0;
  anyParameter_ = false;
  inSubParameter_ = false;
  malformed_ = false;
}

// index_ keeps advancing past kMaxParameters so that the count can be capped at the final byte.
void CTerminalParser::EndParameter() noexcept {
  if (index_ < TControlSequence::kMaxParameters) sequence_.parameters[index_] = value_;
  ++index_;
  value_ = 0;
  inSubParameter_ = false;
}

void CTerminalParser::SequenceByte(unsigned char b, TerminalParserHandler& handler, bool last) {
  if (b >= '0' && b <= '9') {
    if (sequence_.intermediate) malformed_ = true;
    anyParameter_ = true;
    // Digits after ':' are skipped so a sub-parameter leaves the main value alone. The cap holds
    // value_ at 99999: the digits of 123456 reach 12345, then 123456 is cut to 99999, and further
    // digits are cut again.
    if (!inSubParameter_ && value_ <= kMaxValue) value_ = value_ * 10 + (b - '0');
    if (value_ > kMaxValue) value_ = kMaxValue;
  } else if (b == ';') {
    if (sequence_.intermediate) malformed_ = true;
    anyParameter_ = true;
    EndParameter();
  } else if (b == ':') {
    if (sequence_.intermediate) malformed_ = true;
    anyParameter_ = true;
    inSubParameter_ = true;
    // Only the first 32 parameters can be flagged.
    if (index_ < 32) sequence_.subParameters |= uint32_t(1) << index_;
  } else if (b >= 0x3C && b <= 0x3F) {
    // A marker is accepted only as the first byte after "ESC [", so "ESC [ 1 ? h" is dropped.
    if (anyParameter_ || sequence_.marker || sequence_.intermediate)
      malformed_ = true;
    else
      sequence_.marker = char(b);
  } else if (b >= 0x20 && b <= 0x2F) {
    // Parameter bytes after an intermediate make the sequence malformed.
    sequence_.intermediate = char(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = kGround;
    // The trailing parameter is ended here: "ESC [ m" gives count 0, "ESC [ 5 m" count 1 and "ESC
    // [ ; m" count 2.
    if (anyParameter_) EndParameter();
    sequence_.count = index_ < TControlSequence::kMaxParameters ? index_ : TControlSequence::kMaxParameters;
    sequence_.final = char(b);
    // A malformed sequence is swallowed whole; the handler sees none of it.
    if (!malformed_) handler.ControlSequence(sequence_);
  } else if (b == kEsc) {
    state_ = kEscape;
  } else if (b == kCan || b == kSub || b >= 0x80) {
    // CAN and SUB abort silently; Feed reads a byte 0x80 or above again as output.
    state_ = kGround;
  } else if (b < 0x20) {
    // Control bytes act at once without ending the sequence; DEL is ignored.
    handler.Control(b, last);
  }
}

// A lead byte sets how many continuation bytes follow, and any other byte clears the count: 0xC3
// sets 1, and the 0x9C after it uses it up instead of ending the string.
void CTerminalParser::StringByte(unsigned char b) noexcept {
  if (b >= 0x80 && b <= 0xBF) {
    if (stringUtf8Left_ > 0) --stringUtf8Left_;
  } else if (b >= 0xC2 && b <= 0xDF) {
    stringUtf8Left_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    stringUtf8Left_ = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    stringUtf8Left_ = 3;
  } else {
    stringUtf8Left_ = 0;
  }
}
