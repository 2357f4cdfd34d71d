/*
 * Holds the editor's lines as records pointing at texts copied into a memory pool, with one edited
 * line kept in a Westring (open_) until another line changes. Replace builds every new text before
 * touching any record, then splices the records and keeps the open line's index in step. A
 * replaced text is counted as garbage rather than freed. CompactIfWasteful copies the live texts
 * into a fresh pool once the garbage is large enough. Empty lines share one static text that is
 * never counted in the byte totals. Line breaks are packed as up to three two-bit symbols.
 */
#include "editor/line_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace VKEditor {

namespace {

// This is the shared text of every empty line. Release and compaction recognise it by its address
// and never count it as pool bytes.
const wchar_t kEmptyText[1] = {0};

// Below this much garbage the pool is never compacted: copying every line
// to win back a few megabytes is not worth a pause.
constexpr size_t kCompactThreshold = size_t(64) << 20;

// Texts of this many bytes or more are carved from blocks of the larger
// size, which the system can back with large pages.
constexpr size_t kLargeTextBytes = size_t(16) << 20;
// This block size is used by pools expected to hold at least kLargeTextBytes, both in Reset and in
// compaction.
constexpr size_t kLargePoolBlock = size_t(4) << 20;

// The pool bytes for a text plus its NUL. For example, length 5 takes 12 bytes with a 2-byte
// wchar_t and 24 bytes with a 4-byte one.
size_t BytesFor(int length) { return (size_t(length) + 1) * sizeof(wchar_t); }

// Where the segments of a block's text start and how long they are: the
// lines it holds.
struct TSegment {
  int start;
  int length;
};

// Splits the text at each '\n', so n breaks give n+1 segments. For example, "ab", newline, "cd"
// gives {0,2} and {3,2}. An empty text gives one empty segment, and a trailing break gives an
// empty last segment.
std::vector<TSegment> Segments(const Westring& text) {
  std::vector<TSegment> segments;
  const wchar_t* s = text.c_str();
  const int n = text.Length();
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] == L'\n') {
      segments.push_back({start, i - start});
      start = i + 1;
    }
  }
  segments.push_back({start, n - start});
  return segments;
}

}  // namespace

// Reads two bits per symbol from the low end and stops at the first zero pair. Any symbol other
// than CR or LF comes out as NUL. Returns how many characters were written.
int BreakCharacters(LineBreak brk, wchar_t out[3]) noexcept {
  int count = 0;
  for (int shift = 0; shift < 6 && count < 3; shift += 2) {
    const int symbol = (brk >> shift) & 3;
    if (symbol == 0) break;
    out[count++] = symbol == kBreakCr ? L'\r' : symbol == kBreakLf ? L'\n' : L'\0';
  }
  return count;
}

// The first character goes in the lowest two bits, and characters past the third are dropped. For
// example, CR then LF packs as kBreakCr | kBreakLf << 2.
LineBreak MakeBreak(const wchar_t* chars, int count) noexcept {
  int brk = 0;
  for (int i = 0; i < count && i < 3; ++i) {
    const int symbol = chars[i] == L'\r' ? kBreakCr : chars[i] == L'\n' ? kBreakLf : kBreakNul;
    brk |= symbol << (2 * i);
  }
  return LineBreak(brk);
}

// Only '\n' characters are counted; the breaks vector is not consulted.
int TTextBlock::LineBreaks() const noexcept {
  int count = 0;
  const wchar_t* s = text.c_str();
  for (int i = 0; i < text.Length(); ++i) count += s[i] == L'\n';
  return count;
}

// Starting with one empty line keeps the at-least-one-line rule before any load.
CLineBuffer::CLineBuffer() : pool_(new MemoryPool) { lines_.push_back(TLine{kEmptyText, 0, kBreakOfStyle}); }

CLineBuffer::~CLineBuffer() = default;

// The open line's current text lives in open_; its pool record stays stale until CloseOpenLine.
const wchar_t* CLineBuffer::Text(int line) const noexcept {
  if (line < 0 || line >= Count()) return kEmptyText;
  return line == openIndex_ ? open_.c_str() : lines_[size_t(line)].text;
}

int CLineBuffer::Length(int line) const noexcept {
  if (line < 0 || line >= Count()) return 0;
  return line == openIndex_ ? open_.Length() : lines_[size_t(line)].length;
}

LineBreak CLineBuffer::Break(int line) const noexcept {
  return line >= 0 && line < Count() ? lines_[size_t(line)].brk : kBreakOfStyle;
}

void CLineBuffer::SetBreak(int line, LineBreak brk) noexcept {
  if (line >= 0 && line < Count()) lines_[size_t(line)].brk = brk;
}

void CLineBuffer::ResetBreaks() noexcept {
  for (TLine& l : lines_) l.brk = kBreakOfStyle;
}

// Dropping the whole pool discards its garbage too, so both counters restart at zero. lines_ stays
// empty until AppendLine or FinishLoading.
void CLineBuffer::Reset(size_t expectedBytes) {
  lines_.clear();
  openIndex_ = -1;
  open_.Clear();
  pool_.reset(new MemoryPool(expectedBytes >= kLargeTextBytes ? kLargePoolBlock : MemoryPool::kBlockSize));
  liveBytes_ = 0;
  garbageBytes_ = 0;
}

// The copy is counted as live at once; a null return leaves the counters untouched.
const wchar_t* CLineBuffer::Store(const wchar_t* text, int count) {
  void* memory = pool_->Allocate(BytesFor(count));
  if (!memory) return nullptr;
  wchar_t* copy = static_cast<wchar_t*>(memory);
  if (count > 0) std::memcpy(copy, text, size_t(count) * sizeof(wchar_t));
  copy[count] = 0;
  liveBytes_ += BytesFor(count);
  return copy;
}

// Moves the text's bytes from live to garbage. The memory itself stays in the pool until
// compaction.
void CLineBuffer::Release(const TLine& line) noexcept {
  if (line.text == kEmptyText) return;
  liveBytes_ -= BytesFor(line.length);
  garbageBytes_ += BytesFor(line.length);
}

bool CLineBuffer::AppendLine(const wchar_t* text, int length, LineBreak brk) {
  // The index of a line is an int.
  if (lines_.size() >= size_t(INT32_MAX) - 1) return false;
  // A length of zero or less shares the empty text and is recorded as 0, so it never touches the
  // pool.
  const wchar_t* copy = length <= 0 ? kEmptyText : Store(text, length);
  if (!copy) return false;
  try {
    lines_.push_back(TLine{copy, std::max(0, length), brk});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CLineBuffer::ReserveLines(size_t count) noexcept {
  try {
    lines_.reserve(count);
  } catch (const std::exception&) {
  }
}

void CLineBuffer::FinishLoading() {
  if (lines_.empty()) lines_.push_back(TLine{kEmptyText, 0, kBreakOfStyle});
}

// Swapping pools together with the records keeps each buffer's texts pointing into the pool it now
// owns.
void CLineBuffer::Swap(CLineBuffer& other) noexcept {
  std::swap(pool_, other.pool_);
  std::swap(lines_, other.lines_);
  std::swap(openIndex_, other.openIndex_);
  std::swap(open_, other.open_);
  std::swap(liveBytes_, other.liveBytes_);
  std::swap(garbageBytes_, other.garbageBytes_);
}

// Count() is at least 1, so the line bound is never negative.
TTextPos CLineBuffer::Clamp(TTextPos p) const noexcept {
  p.line = std::max(0, std::min(p.line, Count() - 1));
  p.ch = std::max(0, std::min(p.ch, Length(p.line)));
  return p;
}

TTextPos CLineBuffer::End() const noexcept { return TTextPos{Count() - 1, Length(Count() - 1)}; }

// Lines are joined with '\n' whatever their break. Breaks are listed, one per joined line, only
// when one of them differs from the style.
TTextBlock CLineBuffer::GetText(TTextPos from, TTextPos to) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  TTextBlock block;
  if (from.line == to.line) {
    block.text.Assign(Text(from.line) + from.ch, to.ch - from.ch);
    return block;
  }
  bool oddBreaks = false;
  for (int line = from.line; line <= to.line; ++line) {
    const int start = line == from.line ? from.ch : 0;
    const int end = line == to.line ? to.ch : Length(line);
    block.text.Append(Text(line) + start, end - start);
    if (line < to.line) {
      block.text.Append(L'\n');
      oddBreaks = oddBreaks || Break(line) != kBreakOfStyle;
    }
  }
  if (oddBreaks)
    for (int line = from.line; line < to.line; ++line) block.breaks.push_back(Break(line));
  return block;
}

int64_t CLineBuffer::CharacterCount(TTextPos from, TTextPos to) const noexcept {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (from.line == to.line) return to.ch - from.ch;
  int64_t count = Length(from.line) - from.ch + 1;
  for (int line = from.line + 1; line < to.line; ++line) count += Length(line) + 1;
  return count + to.ch;
}

// The new copy is stored before the old text is released, so a full pool leaves both the record
// and open_ as they were.
bool CLineBuffer::CloseOpenLine() {
  if (openIndex_ < 0) return true;
  TLine& record = lines_[size_t(openIndex_)];
  const wchar_t* copy = open_.IsEmpty() ? kEmptyText : Store(open_.c_str(), open_.Length());
  if (!copy) return false;
  Release(record);
  record.text = copy;
  record.length = open_.Length();
  openIndex_ = -1;
  open_.Clear();
  return true;
}

// Closing the previous open line first keeps at most one line outside the pool.
bool CLineBuffer::OpenLine(int line) {
  if (line == openIndex_) return true;
  if (!CloseOpenLine()) return false;
  open_.Assign(lines_[size_t(line)].text, lines_[size_t(line)].length);
  openIndex_ = line;
  return true;
}

// With one segment, from.ch 4, a 3-character block and 6 characters after `to` give 13. With more
// segments, the first line is the prefix plus the first segment, and the last line is the last
// segment plus the suffix. Middle segments stand alone.
void CLineBuffer::MeasureReplace(TTextPos from, TTextPos to, const TTextBlock& with, int& longestMade,
                                 int& longestReplaced) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  const std::vector<TSegment> segments = Segments(with.text);
  const int suffix = Length(to.line) - to.ch;
  if (segments.size() == 1) {
    longestMade = from.ch + segments[0].length + suffix;
  } else {
    longestMade = std::max(from.ch + segments.front().length, segments.back().length + suffix);
    for (size_t i = 1; i + 1 < segments.size(); ++i) longestMade = std::max(longestMade, segments[i].length);
  }
  longestReplaced = 0;
  for (int line = from.line; line <= to.line; ++line) longestReplaced = std::max(longestReplaced, Length(line));
}

bool CLineBuffer::Replace(TTextPos from, TTextPos to, const TTextBlock& with, TTextPos* end, TTextBlock* removed) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (removed) *removed = GetText(from, to);
  const std::vector<TSegment> segments = Segments(with.text);
  const wchar_t* source = with.text.c_str();

  // Inside one line, a block with no break only edits open_, so typing into a line costs no pool
  // copy per key.
  if (segments.size() == 1 && from.line == to.line) {
    if (!OpenLine(from.line)) return false;
    open_.Remove(from.ch, to.ch - from.ch);
    if (!with.text.IsEmpty()) open_.Insert(from.ch, with.text);
    if (end) *end = TTextPos{from.line, from.ch + with.text.Length()};
    CompactIfWasteful();
    return true;
  }

  // Every new text is made before anything changes, so that a full pool
  // leaves the lines as they were.
  const int made = int(segments.size());
  std::vector<TLine> fresh(static_cast<size_t>(made));
  const wchar_t* first = Text(from.line);
  const wchar_t* last = Text(to.line);
  const int suffix = Length(to.line) - to.ch;
  for (int i = 0; i < made; ++i) {
    Westring joined;
    const wchar_t* text = source + segments[size_t(i)].start;
    int length = segments[size_t(i)].length;
    if (i == 0 || i == made - 1) {
      if (i == 0) joined.Assign(first, from.ch);
      joined.Append(text, length);
      if (i == made - 1) joined.Append(last + to.ch, suffix);
      text = joined.c_str();
      length = joined.Length();
    }
    const wchar_t* copy = length == 0 ? kEmptyText : Store(text, length);
    if (!copy) {
      // Texts already stored become garbage, while lines_ and the open line stay untouched.
      for (int k = 0; k < i; ++k) Release(fresh[size_t(k)]);
      return false;
    }
    // Each line but the last takes the block's break for its segment; the last keeps the break of
    // to.line.
    fresh[size_t(i)] = TLine{copy, length, i < made - 1 ? with.BreakAt(i) : lines_[size_t(to.line)].brk};
  }

  const int replaced = to.line - from.line + 1;
  // An open line inside the range is dropped, and its edits are already in the texts made from
  // Text(). An open line below the range shifts by the change in line count: for example, 3 lines
  // replaced by 5 move it down 2.
  if (openIndex_ >= from.line && openIndex_ <= to.line) {
    openIndex_ = -1;
    open_.Clear();
  } else if (openIndex_ > to.line) {
    openIndex_ += made - replaced;
  }
  // The old texts become garbage. The records are then overwritten, erased or inserted so that
  // `made` records stand where `replaced` stood.
  for (int line = from.line; line <= to.line; ++line) Release(lines_[size_t(line)]);
  const auto at = lines_.begin() + from.line;
  if (made == replaced) {
    std::copy(fresh.begin(), fresh.end(), at);
  } else if (made < replaced) {
    std::copy(fresh.begin(), fresh.end(), at);
    lines_.erase(at + made, at + replaced);
  } else {
    std::copy(fresh.begin(), fresh.begin() + replaced, at);
    lines_.insert(lines_.begin() + from.line + replaced, fresh.begin() + replaced, fresh.end());
  }
  // A single made line ends the block's length past from.ch. Otherwise the end lies on the last
  // made line, at the last segment's length.
  if (end) *end = TTextPos{from.line + made - 1, (made == 1 ? from.ch : 0) + segments.back().length};
  CompactIfWasteful();
  return true;
}

// For the open line, the Westrings are swapped directly. Other lines get a pool copy, and text
// receives the old contents, so calling it again undoes the swap.
bool CLineBuffer::SwapLine(int line, Westring& text) {
  if (line < 0 || line >= Count()) return false;
  if (line == openIndex_) {
    std::swap(open_, text);
    return true;
  }
  TLine& record = lines_[size_t(line)];
  const int length = text.Length();
  const wchar_t* copy = length == 0 ? kEmptyText : Store(text.c_str(), length);
  if (!copy) return false;
  text.Assign(record.text, record.length);
  Release(record);
  record.text = copy;
  record.length = length;
  return true;
}

void CLineBuffer::CompactIfWasteful() {
  // Both limits must be reached. For example, 80 MiB of garbage beside 100 MiB of live text waits,
  // while 80 MiB beside 50 MiB compacts.
  if (garbageBytes_ < kCompactThreshold || garbageBytes_ < liveBytes_) return;
  std::unique_ptr<MemoryPool> fresh(
      new MemoryPool(liveBytes_ >= kLargeTextBytes ? kLargePoolBlock : MemoryPool::kBlockSize));
  // Every text is copied before any record changes, so a failure midway leaves the old pool in
  // use.
  std::vector<const wchar_t*> copies(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    const TLine& l = lines_[i];
    if (l.text == kEmptyText) {
      copies[i] = kEmptyText;
      continue;
    }
    void* memory = fresh->Allocate(BytesFor(l.length));
    // Without memory for a copy the garbage simply stays.
    if (!memory) return;
    std::memcpy(memory, l.text, BytesFor(l.length));
    copies[i] = static_cast<const wchar_t*>(memory);
  }
  // Replacing pool_ frees the old pool and all its garbage. liveBytes_ stays as it was, since
  // every live text was copied.
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i].text = copies[i];
  pool_ = std::move(fresh);
  garbageBytes_ = 0;
}

}  // namespace VKEditor
