#pragma once
// CLineBuffer: the editor's lines. Each line is a NUL-terminated wide text
// carved from a MemoryPool, with its length and the break it ended with in
// the file. There is always at least one line.
//
// The line being typed into is held in a Westring of its own (the open
// line) and goes back into the pool only when another line is changed, so
// that typing into a long line costs one copy per visit, not one per key.
// A replaced pool text is garbage until the pool is compacted, which
// happens once the garbage outweighs the live text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory_pool.h"
#include "core/westring.h"
#include "editor/text_position.h"

namespace VKEditor {

class CLineBuffer {
 public:
  // Typing never makes a line longer than this (loaded lines may be).
  static constexpr int kMaxLineLength = 65534;

  CLineBuffer();
  ~CLineBuffer();
  CLineBuffer(const CLineBuffer&) = delete;
  CLineBuffer& operator=(const CLineBuffer&) = delete;

  int Count() const noexcept { return int(lines_.size()); }
  // Out of range: "" and 0.
  const wchar_t* Text(int line) const noexcept;
  int Length(int line) const noexcept;
  LineBreak Break(int line) const noexcept;
  void SetBreak(int line, LineBreak brk) noexcept;
  // Every break back to the file's style.
  void ResetBreaks() noexcept;

  // Loading: Reset leaves no line at all, AppendLine adds one at the end
  // (false when the pool has no memory left), and FinishLoading makes sure
  // there is at least one line.
  // expectedBytes: about what the texts will take, so that a large file
  // gets large pool blocks.
  void Reset(size_t expectedBytes = 0);
  bool AppendLine(const wchar_t* text, int length, LineBreak brk);
  // Room for this many lines in all, made at once when their number can
  // be foreseen (a failure only means growing step by step).
  void ReserveLines(size_t count) noexcept;
  void FinishLoading();
  void Swap(CLineBuffer& other) noexcept;

  // The position moved inside the text: the line into 0..Count()-1, the
  // character into 0..Length().
  TTextPos Clamp(TTextPos p) const noexcept;
  // The end of the text.
  TTextPos End() const noexcept;

  // The text from one position to another (in either order).
  TTextBlock GetText(TTextPos from, TTextPos to) const;
  // Characters in that range, line breaks counted as one.
  int64_t CharacterCount(TTextPos from, TTextPos to) const noexcept;

  // Replaces the range with the block and returns where the inserted text
  // ends; what stood there goes to *removed when given. The last line made
  // keeps the break of the last line replaced; the others take the block's
  // breaks. False (nothing changed) when the pool has no memory left.
  bool Replace(TTextPos from, TTextPos to, const TTextBlock& with, TTextPos* end, TTextBlock* removed);
  // The length of each line the replacement would make, for the length
  // limit: the longest, and the longest line of the range now.
  void MeasureReplace(TTextPos from, TTextPos to, const TTextBlock& with, int& longestMade,
                      int& longestReplaced) const;

  // Swaps the text of one line with text (for the line-set undo items).
  bool SwapLine(int line, Westring& text);

  // Memory, for tests and the benchmark: pool bytes holding line texts and
  // pool bytes given up by replaced texts.
  size_t LiveBytes() const noexcept { return liveBytes_; }
  size_t GarbageBytes() const noexcept { return garbageBytes_; }
  // Everything the lines hold: their texts and their records.
  size_t MemoryBytes() const noexcept { return liveBytes_ + garbageBytes_ + lines_.capacity() * sizeof(TLine); }

 private:
  struct TLine {
    const wchar_t* text;  // in the pool, or a shared empty text
    int32_t length;
    LineBreak brk;
  };

  // A copy of count characters in the pool, or null when it is full.
  const wchar_t* Store(const wchar_t* text, int count);
  void Release(const TLine& line) noexcept;
  // Writes the open line back into the pool; false when the pool is full.
  bool CloseOpenLine();
  // Makes line the open line.
  bool OpenLine(int line);
  void CompactIfWasteful();

  std::unique_ptr<MemoryPool> pool_;
  std::vector<TLine> lines_;
  int openIndex_ = -1;  // the line held in open_; -1 for none
  Westring open_;
  size_t liveBytes_ = 0;
  size_t garbageBytes_ = 0;
};

}  // namespace VKEditor
