#include "viewer/viewer_lines.h"

#include <algorithm>

namespace {

inline bool IsBreak(int c) { return c == '\r' || c == '\n'; }
inline bool IsContinuation(int b) { return b >= 0 && (b & 0xC0) == 0x80; }
inline bool IsHighSurrogate(int u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(int u) { return u >= 0xDC00 && u <= 0xDFFF; }

int Unit16(TextFile& file, int64_t p, bool bigEndian) {
  const int a = file.ByteAt(p), b = file.ByteAt(p + 1);
  if (a < 0 || b < 0) return -1;
  return bigEndian ? a << 8 | b : b << 8 | a;
}

}  // namespace

int64_t CViewerLines::Snap(int64_t b) {
  switch (file_.Kind()) {
    case EncodingKind::UTF8:
      for (int i = 0; i < 3 && IsContinuation(file_.ByteAt(b)); ++i) ++b;
      return b;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      const bool bigEndian = file_.Kind() == EncodingKind::UTF16BE;
      if (IsLowSurrogate(Unit16(file_, b, bigEndian)) && IsHighSurrogate(Unit16(file_, b - 2, bigEndian))) b += 2;
      return b;
    }
    default:
      return b;
  }
}

int64_t CViewerLines::CutAfter(int64_t s) {
  const int64_t d = file_.DataStart();
  if (s < d) s = d;
  const int64_t pieces = (s + kPieceBytes - kCutSlack - d + kPieceBytes - 1) / kPieceBytes;
  return Snap(d + pieces * kPieceBytes);
}

int64_t CViewerLines::Walk(int64_t start, int chunk, const Sink& sink) {
  const int64_t d = file_.DataStart();
  const int64_t s = std::max(start, d);
  const int64_t cut = CutAfter(s);
  // Characters the piece may still take: the cut counted in bytes is at
  // least as many characters, and never more than the longest line.
  int64_t remaining = std::min<int64_t>(cut - s, kMaxLineChars);
  chunk = std::max(1, chunk);
  file_.Seek(s);
  bool first = true;
  bool cutHere = false;
  for (;;) {
    const int64_t before = file_.Position();
    const int limit = int(std::min<int64_t>(remaining, chunk));
    int count = 0;
    const wchar_t* text = file_.ReadLine(limit, count);
    if (!text) {
      if (first) return -1;
      break;  // the line ended with the file right after a full chunk
    }
    first = false;
    if (file_.Position() > cut) {
      // Characters of several bytes carried the read past the cut: read
      // again, just the characters before it.
      file_.Seek(before);
      int n = 0;
      while (file_.Position() < cut && file_.NextChar() >= 0) ++n;
      file_.Seek(before);
      text = file_.ReadLine(n, count);
      if (!text) break;
      if (sink && count > 0) sink(text, count);
      cutHere = !file_.LastLineHadBreak();
      break;
    }
    if (sink && count > 0) sink(text, count);
    remaining -= count;
    // A break or the end of the file ended the line; a full chunk goes on.
    if (count < limit || file_.LastLineHadBreak()) break;
    if (remaining <= 0) {
      cutHere = true;
      break;
    }
  }
  if (cutHere) {
    // A break right at the cut belongs to this piece, as it would to a
    // line that ended there by itself.
    const int64_t at = file_.Position();
    const int c = file_.NextChar();
    if (IsBreak(c)) {
      const int64_t afterFirst = file_.Position();
      const int second = file_.NextChar();
      if (!IsBreak(second) || second == c) file_.Seek(afterFirst);
    } else {
      file_.Seek(at);
    }
  }
  return file_.Position();
}

const wchar_t* CViewerLines::Read(int64_t start, int& count, int64_t& next) {
  // With chunks as long as the longest line, the line comes in one piece.
  const wchar_t* text = nullptr;
  count = 0;
  const int64_t end = Walk(start, kMaxLineChars, [&](const wchar_t* t, int n) {
    text = t;
    count = n;
  });
  if (end < 0) {
    next = std::max(std::max(start, file_.DataStart()), file_.Size());
    return nullptr;
  }
  next = end;
  if (!text) {
    // An empty line: the text of TextFile's line buffer is "".
    static const wchar_t kEmpty[] = L"";
    text = kEmpty;
  }
  return text;
}

int64_t CViewerLines::NextLineStart(int64_t p) {
  const int64_t next = Walk(p, kWalkChunk, nullptr);
  if (next < 0) return std::max(p, file_.Size());
  return std::min(next, std::max(file_.Size(), p));
}

int64_t CViewerLines::LineStart(int64_t x) {
  const int64_t d = file_.DataStart();
  if (x <= d) return d;
  if (memoValid_ && file_.Size() < memoSize_) memoValid_ = false;

  file_.Seek(x);
  const int first = file_.PrevChar();
  if (first < 0) return d;
  bool afterBreak = false;
  if (IsBreak(first)) {
    afterBreak = true;
    // How the breaks before x pair up depends on where their run begins
    // ("\n\r\n" is LF CR and LF, "\r\n\r\n" two CR LF), so the run is paired
    // from its start. A run too long for that is paired from its end.
    int run = 1;
    for (; run < kMaxBreakRun; ++run) {
      const int64_t here = file_.Position();
      if (!IsBreak(file_.PrevChar())) {
        file_.Seek(here);
        break;
      }
    }
    if (run < kMaxBreakRun) {
      const int64_t runStart = file_.Position();
      int64_t best = -1;
      for (int64_t q = runStart; q < x;) {
        file_.Seek(q);
        const int c = file_.NextChar();
        int64_t end = file_.Position();
        if (end < x) {
          const int next = file_.NextChar();
          if (IsBreak(next) && next != c) end = file_.Position();
        }
        if (end >= x || end <= q) break;
        best = end;
        q = end;
      }
      if (best >= 0) return best;
      file_.Seek(runStart);
    } else {
      file_.Seek(x);
      file_.PrevChar();
      const int64_t atFirst = file_.Position();
      const int second = file_.PrevChar();
      if (!IsBreak(second) || second == first) file_.Seek(atFirst);
    }
  }
  const int64_t p = file_.Position();
  if (p <= d) return d;

  // The last cut that could start the line: below p after a break (a cut
  // on the break itself starts nothing), else at or below p.
  const int64_t bound = afterBreak ? p : p + 1;
  int64_t cut = (bound - 1 - d) / kPieceBytes * kPieceBytes + d;
  if (Snap(cut) >= bound) cut -= kPieceBytes;
  const bool cutPossible = cut >= d + kPieceBytes - kCutSlack;
  // The cut starts the line when no break lies in [limit, p).
  const int64_t limit = cut - kPieceBytes + kCutSlack;

  int64_t pos = p;
  int64_t start = -1;
  for (;;) {
    if (memoValid_ && memoLow_ < pos && pos <= memoHigh_) {
      if (memoLowIsStart_) {
        start = memoLow_;
        break;
      }
      pos = memoLow_;
    }
    if (pos <= d) {
      start = d;
      break;
    }
    if (cutPossible && pos <= limit) break;
    file_.Seek(pos);
    const int c = file_.PrevChar();
    if (c < 0) {
      start = d;
      break;
    }
    if (IsBreak(c)) {
      start = pos;
      break;
    }
    pos = file_.Position();
  }

  // Remember the stretch without breaks, joined to the one known already.
  const int64_t low = start >= 0 ? start : pos;
  if (memoValid_ && low <= memoHigh_ && p >= memoLow_) {
    if (low < memoLow_) {
      memoLowIsStart_ = start >= 0;
    } else if (low == memoLow_) {
      memoLowIsStart_ = memoLowIsStart_ || start >= 0;
    }
    memoLow_ = std::min(low, memoLow_);
    memoHigh_ = std::max(p, memoHigh_);
  } else {
    memoValid_ = true;
    memoLow_ = low;
    memoHigh_ = p;
    memoLowIsStart_ = start >= 0;
  }
  memoSize_ = file_.Size();

  if (cutPossible && (start < 0 || start <= limit)) return Snap(cut);
  return start;
}

int64_t CViewerLines::LineContaining(int64_t m) {
  const int64_t d = file_.DataStart();
  if (m <= d) return d;
  file_.Seek(m);
  if (file_.NextChar() < 0) return LineStart(m);
  return LineStart(file_.Position());
}

int64_t CViewerLines::AlignToChar(int64_t offset) {
  const int64_t d = file_.DataStart();
  if (offset <= 0) return 0;
  if (offset <= d) return d;
  switch (file_.Kind()) {
    case EncodingKind::UTF8: {
      int64_t lead = offset;
      for (int i = 0; i < 3 && lead > d && IsContinuation(file_.ByteAt(lead)); ++i) --lead;
      if (lead == offset) return offset;
      // Only a lead byte whose sequence covers offset makes one character
      // of it; stray continuation bytes are characters of their own.
      file_.Seek(lead);
      file_.NextChar();
      return file_.Position() > offset ? lead : offset;
    }
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      offset -= (offset - d) % 2;
      const bool bigEndian = file_.Kind() == EncodingKind::UTF16BE;
      if (offset - 2 >= d && IsLowSurrogate(Unit16(file_, offset, bigEndian)) &&
          IsHighSurrogate(Unit16(file_, offset - 2, bigEndian)))
        offset -= 2;
      return offset;
    }
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      return offset - (offset - d) % 4;
    default:
      return offset;
  }
}
