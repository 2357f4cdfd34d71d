#pragma once
// Undo and redo: every change of the text is one UndoItem, and applying an
// item gives the item that takes the change back again.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/object_store.h"
#include "editor/text_position.h"

namespace VKEditor {

class CLineBuffer;

// The block as an item keeps it: its two ends and the flag bits of the
// editor (startLine -1 when no block is marked).
struct TBlockState {
  int32_t startLine = -1;
  int32_t startChar = 0;
  int32_t endLine = -1;
  int32_t endChar = 0;
  int32_t flags = 0;
};

struct UndoItem {
  // What stood in the range before the change.
  TTextBlock text;
  // The range as the change left it.
  TTextPos start;
  TTextPos end;
  // Undo with the cursor anywhere else first only moves it here: where the
  // change left it.
  TTextPos cursorAfter;
  // Where applying the item puts the cursor: where it was before the change.
  TTextPos cursorBefore;
  TBlockState block;
  // The change this item takes back (or makes again): an item and its
  // inverse share it, so that redoing up to the saved state finds the saved
  // change on top again. Never 0; 0 stands for "no change at all".
  uint64_t id = 0;
  // Changes of whole lines that keep the line count (Replace All): each
  // line's text as it was. When not empty the range and text are unused.
  std::vector<std::pair<int32_t, Westring>> lines;
};

// A fresh id for a new change.
uint64_t NewChangeId() noexcept;

class TUndoStack : public TObjectStore<UndoItem> {
 public:
  static constexpr int kLimit = 1000;

  // Takes the item; beyond the limit the oldest item goes first.
  void Push(UndoItem* item);
  UndoItem* Top() const noexcept { return At(Count() - 1); }
  // The caller owns the item; null when empty.
  UndoItem* Pop() noexcept;
  // The top item's id; when empty, the id of the last item dropped from
  // the bottom (the change the text then stands at), or 0.
  uint64_t TopId() const noexcept;
  void Clear() {
    FreeAll();
    floorId_ = 0;
  }
  // Takes every item of other, which is left empty.
  void TakeFrom(TUndoStack& other);

 private:
  // Undoing every item left comes back to the change under the oldest
  // item, not to the text as loaded, once older items were dropped.
  uint64_t floorId_ = 0;
};

// Applies item to lines and returns its inverse (the caller owns it), or
// null when the pool had no memory left (nothing changed then). The
// inverse remembers cursorNow and blockNow as the state to return to.
UndoItem* ApplyUndoItem(CLineBuffer& lines, const UndoItem& item, const TBlockState& blockNow);

}  // namespace VKEditor
