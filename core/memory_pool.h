// MemoryPool: many small allocations that live and die together (archive
// listings, editor lines), carved from 64 KB blocks and released at once.
#pragma once

#include <cstddef>

#include "core/object_store.h"

struct MemoryPoolBlock {
  explicit MemoryPoolBlock(size_t bytes);
  ~MemoryPoolBlock();
  MemoryPoolBlock(const MemoryPoolBlock&) = delete;
  MemoryPoolBlock& operator=(const MemoryPoolBlock&) = delete;

  char* base;  // from malloc; null when it could not be obtained
  char* next;  // first free byte
  size_t size;
};

class MemoryPool : public TObjectStore<MemoryPoolBlock> {
 public:
  static constexpr size_t kBlockSize = 65536;

  MemoryPool();

  // bytes from the current block when they fit, otherwise from a new block
  // of max(bytes, 64 KB) that becomes current (what was left of the old
  // block is not used again). No alignment: callers that store more than
  // bytes round the sizes themselves. Null when no block can be obtained.
  void* Allocate(size_t bytes);
  // Releases every block and starts a fresh one.
  void Reset();

  // Free bytes in the current block.
  size_t Available() const noexcept;
  size_t CurrentBlockSize() const noexcept { return current_ ? current_->size : 0; }

 private:
  bool StartBlock(size_t bytes);

  MemoryPoolBlock* current_;
};
