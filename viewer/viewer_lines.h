#pragma once
// The viewer's line model over a TextFile: where display lines start, read
// forward and found backward, with work bounded whatever the file holds.
//
// A display line ends at a line break (LF, CR, CR LF or LF CR, as
// TextFile::ReadLine takes them). A line longer than kPieceBytes is cut
// into pieces at fixed file offsets: at the data start plus multiples of
// kPieceBytes (moved forward to the next character boundary), the first
// cut no nearer than kPieceBytes - kCutSlack to the line's start. Because
// the cuts sit at fixed offsets, finding the piece that holds an offset
// needs a look back of at most two pieces, never a scan to the line's real
// start: End in a file of one 10 GB line costs as little as in any other.
// No display line is longer than 1,048,576 characters.

#include <cstdint>
#include <functional>

#include "encoding/text_file.h"

class CViewerLines {
 public:
  static constexpr int64_t kPieceBytes = 524288;
  static constexpr int64_t kCutSlack = 4;
  static constexpr int kMaxLineChars = 1048576;
  // Characters read at a time when a line need not be held whole.
  static constexpr int kWalkChunk = 16384;
  // Runs of line breaks longer than this are paired from their end.
  static constexpr int kMaxBreakRun = 4096;

  explicit CViewerLines(TextFile& file) : file_(file) {}

  // After the file's encoding or contents changed.
  void Forget() noexcept { memoValid_ = false; }

  // Receives a display line's characters in order, a piece at a time; the
  // text is valid during the call only.
  using Sink = std::function<void(const wchar_t* text, int count)>;

  // Reads the display line that starts at start, handing its characters to
  // sink (when set) at most chunk at a time, so that a long line need not
  // be held whole. Returns the start of the next line, or -1 at the end of
  // the file (nothing read).
  int64_t Walk(int64_t start, int chunk, const Sink& sink);
  // The display line that starts at start, whole: its characters (count of
  // them, valid until the next call) and the start of the next one. Null
  // at the end of the file.
  const wchar_t* Read(int64_t start, int& count, int64_t& next);
  // The start of the line after the one at p, clamped to the file size.
  int64_t NextLineStart(int64_t p);
  // The greatest line start below x: for a line start, the start of the
  // line before it; the data start for x at or before it.
  int64_t LineStart(int64_t x);
  // The start of the line that holds the character at m.
  int64_t LineContaining(int64_t m);
  // offset moved back to the start of the character it falls in.
  int64_t AlignToChar(int64_t offset);

 private:
  // The cut at or after the aligned offset b: b moved past the bytes that
  // continue a character.
  int64_t Snap(int64_t b);
  // The first cut of a line (or piece) that starts at s.
  int64_t CutAfter(int64_t s);

  TextFile& file_;
  // A stretch [memoLow_, memoHigh_) that holds no line break, found by an
  // earlier backward scan; memoLowIsStart_ when a line starts at its low
  // end. It spares long lines a scan for every step back.
  bool memoValid_ = false;
  int64_t memoLow_ = 0, memoHigh_ = 0;
  bool memoLowIsStart_ = false;
  int64_t memoSize_ = 0;  // the file size the memo was found in
};
