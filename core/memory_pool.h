// MemoryPool: many small allocations that live and die together (archive
// listings, editor lines), carved from blocks (64 KB unless the owner asks
// for larger ones) and released at once.
#pragma once

#include <cstddef>

#include "core/object_store.h"

struct MemoryPoolBlock {
  // Blocks of kLargeBlock bytes or more are aligned to it and offered to the
  // system for large pages: filling hundreds of megabytes then takes a few
  // hundred page faults instead of a hundred thousand.
  static constexpr size_t kLargeBlock = size_t(2) << 20;

  explicit MemoryPoolBlock(size_t bytes);
  ~MemoryPoolBlock();
  MemoryPoolBlock(const MemoryPoolBlock&) = delete;
  MemoryPoolBlock& operator=(const MemoryPoolBlock&) = delete;

  char* base;  // from malloc or aligned_alloc; null when it could not be obtained
  char* next;  // first free byte
  size_t size;
};

class MemoryPool : public TObjectStore<MemoryPoolBlock> {
 public:
  static constexpr size_t kBlockSize = 65536;

  explicit MemoryPool(size_t blockSize = kBlockSize);

  // bytes from the current block when they fit, otherwise from a new block
  // of max(bytes, the block size) that becomes current (what was left of the old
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

  size_t blockSize_;
  MemoryPoolBlock* current_;
};
