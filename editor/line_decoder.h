#pragma once
// CLineDecoder: the bytes of a text file, fed in pieces of any size, turned
// into the editor's lines, each with the break that ended it.
//
// Every byte comes back on saving: a UTF-8 byte that starts no valid
// sequence (a stray continuation byte, a lead byte without its continuation
// bytes, an overlong form, an encoded surrogate, a value above U+10FFFF) is
// one character U+DC00 + the byte, which the writer puts back as that byte.
// A line break is one LF, one CR and one NUL at most, in any order, so that
// "\r\n", "\n\r", a lone CR and a NUL byte each end one line.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "editor/line_buffer.h"
#include "encoding/encoding_kind.h"

namespace VKEditor {

class CLineDecoder {
 public:
  // kind: UTF8, UTF16LE/BE, UTF32LE/BE or CodePage; byteTable: for CodePage
  // the characters of the 256 bytes (the caller keeps it), else null.
  // Lines go to the end of lines.
  CLineDecoder(EncodingKind kind, const wchar_t* byteTable, CLineBuffer& lines);
  CLineDecoder(const CLineDecoder&) = delete;
  CLineDecoder& operator=(const CLineDecoder&) = delete;

  // Decodes data and returns how many bytes it used: the rest (at most a
  // few bytes, a character or a line break cut off by the end of the data)
  // must come again at the front of the next piece. With last, the data
  // ends the file: all of it is used and the last line is added (an empty
  // one when the file ends with a break). Returns 0 and stops for good once
  // the lines could not grow (Failed).
  size_t Feed(const uint8_t* data, size_t size, bool last);

  bool Failed() const noexcept { return failed_; }
  // kLineEndCrLf or kLineEndLf after the first break that held a line
  // feed, kLineEndUnknown before.
  int LineEnd() const noexcept { return lineEnd_; }
  // Lines that held at least one malformed sequence.
  int InvalidLines() const noexcept { return invalidLines_; }
  // The characters of the line not finished yet, for the memory check.
  size_t PendingCharacters() const noexcept { return count_; }

 private:
  // Room for n more characters in the line being made; false (Failed)
  // when there is no memory for it.
  bool Reserve(size_t n);
  void Put(wchar_t c) { line_[count_++] = c; }
  // The line made so far ends with the break of count characters.
  bool EndLine(const wchar_t* brk, int count);
  // Ends the line with the break that starts with the unit at data[i] and
  // moves i past it; kMoreData when the data ends before the break is
  // known whole, kStopped when the line could not be stored.
  enum BreakResult { kTaken, kMoreData, kStopped };
  BreakResult TakeBreak(const uint8_t* data, size_t size, size_t& i, bool last);
  // The unit (character code before decoding) at data[i], or -1 when the
  // data holds no whole unit there.
  long UnitAt(const uint8_t* data, size_t size, size_t i) const noexcept;
  size_t FeedBytes(const uint8_t* data, size_t size, bool last);
  size_t FeedUnits(const uint8_t* data, size_t size, bool last);

  const EncodingKind kind_;
  const wchar_t* const table_;
  const int unit_;         // bytes a unit takes: 1, 2 or 4
  bool asciiAsIs_ = true;  // bytes below 0x80 stand for themselves
  CLineBuffer& lines_;
  std::unique_ptr<wchar_t[]> line_;
  size_t capacity_ = 0;
  size_t count_ = 0;
  bool invalid_ = false;  // the line being made held a malformed sequence
  int invalidLines_ = 0;
  int lineEnd_;
  bool failed_ = false;
};

}  // namespace VKEditor
