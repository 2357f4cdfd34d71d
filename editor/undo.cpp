#include "editor/undo.h"

#include <atomic>
#include <memory>

#include "editor/line_buffer.h"

namespace VKEditor {

uint64_t NewChangeId() noexcept {
  // Unique for the whole run: stacks outlive the editor in the per-file
  // memory, and an id must never meet another change's id there.
  static std::atomic<uint64_t> next{1};
  return next++;
}

void TUndoStack::Push(UndoItem* item) {
  while (Count() >= kLimit) {
    floorId_ = At(0)->id;
    Seek(0);
    DeleteCurrent();
  }
  Append(item);
}

UndoItem* TUndoStack::Pop() noexcept {
  if (Count() == 0) return nullptr;
  Seek(Count() - 1);
  return DetachCurrent();
}

uint64_t TUndoStack::TopId() const noexcept {
  const UndoItem* top = Top();
  return top ? top->id : floorId_;
}

void TUndoStack::TakeFrom(TUndoStack& other) {
  Clear();
  floorId_ = other.floorId_;
  other.floorId_ = 0;
  // Oldest first, so that the order stays.
  std::vector<UndoItem*> items;
  while (UndoItem* item = other.Pop()) items.push_back(item);
  for (auto it = items.rbegin(); it != items.rend(); ++it) Append(*it);
}

UndoItem* ApplyUndoItem(CLineBuffer& lines, const UndoItem& item, const TBlockState& blockNow) {
  std::unique_ptr<UndoItem> inverse(new UndoItem);
  inverse->id = item.id;
  inverse->block = blockNow;
  inverse->cursorAfter = item.cursorBefore;
  inverse->cursorBefore = item.cursorAfter;
  if (!item.lines.empty()) {
    inverse->lines = item.lines;
    for (size_t i = 0; i < inverse->lines.size(); ++i) {
      if (!lines.SwapLine(inverse->lines[i].first, inverse->lines[i].second)) {
        // Put back what was swapped already.
        for (size_t k = 0; k < i; ++k) lines.SwapLine(inverse->lines[k].first, inverse->lines[k].second);
        return nullptr;
      }
    }
    inverse->start = item.start;
    inverse->end = item.end;
    return inverse.release();
  }
  TTextPos end;
  if (!lines.Replace(item.start, item.end, item.text, &end, &inverse->text)) return nullptr;
  inverse->start = lines.Clamp(item.start);
  inverse->end = end;
  return inverse.release();
}

}  // namespace VKEditor
