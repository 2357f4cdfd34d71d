/*
 * Blocks come from malloc, or from aligned_alloc with a large-page hint once they reach
 * kLargeBlock. The pool keeps each block in its object store and hands out memory by moving the
 * current block's next pointer. A block that cannot be obtained has a null base and is deleted at
 * once, and Allocate then returns null.
 */
#include "core/memory_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace {

char* Obtain(size_t bytes) {
  if (bytes < MemoryPoolBlock::kLargeBlock) return static_cast<char*>(std::malloc(bytes));
  // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up: 3
  // MB becomes 4 MB. A sum that wraps past the largest size_t gives null.
  const size_t rounded = (bytes + MemoryPoolBlock::kLargeBlock - 1) / MemoryPoolBlock::kLargeBlock *
                         MemoryPoolBlock::kLargeBlock;
  if (rounded < bytes) return nullptr;
  void* memory = std::aligned_alloc(MemoryPoolBlock::kLargeBlock, rounded);
#ifdef MADV_HUGEPAGE
  // Only advice: without large pages the block works all the same.
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(memory);
}

}  // namespace

MemoryPoolBlock::MemoryPoolBlock(size_t bytes) : base(Obtain(bytes)), next(base), size(base ? bytes : 0) {}

MemoryPoolBlock::~MemoryPoolBlock() {
  std::free(base);
}

MemoryPool::MemoryPool(size_t blockSize) : blockSize_(std::max<size_t>(blockSize, 1)), current_(nullptr) {
  StartBlock(blockSize_);
}

bool MemoryPool::StartBlock(size_t bytes) {
  MemoryPoolBlock* block = new MemoryPoolBlock(bytes);
  if (!block->base) {
    delete block;
    return false;
  }
  Append(block);
  current_ = block;
  return true;
}

void* MemoryPool::Allocate(size_t bytes) {
  if (!current_ || Available() < bytes) {
    if (!StartBlock(std::max(bytes, blockSize_))) return nullptr;
  }
  void* result = current_->next;
  current_->next += bytes;
  return result;
}

void MemoryPool::Reset() {
  FreeAll();
  current_ = nullptr;
  StartBlock(blockSize_);
}

size_t MemoryPool::Available() const noexcept {
  return current_ ? current_->size - static_cast<size_t>(current_->next - current_->base) : 0;
}
