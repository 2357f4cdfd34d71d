#include "core/memory_pool.h"

#include <algorithm>
#include <cstdlib>

MemoryPoolBlock::MemoryPoolBlock(size_t bytes)
    : base(static_cast<char*>(std::malloc(bytes))), next(base), size(base ? bytes : 0) {}

MemoryPoolBlock::~MemoryPoolBlock() {
  std::free(base);
}

MemoryPool::MemoryPool() : current_(nullptr) {
  StartBlock(kBlockSize);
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
    if (!StartBlock(std::max(bytes, kBlockSize))) return nullptr;
  }
  void* result = current_->next;
  current_->next += bytes;
  return result;
}

void MemoryPool::Reset() {
  FreeAll();
  current_ = nullptr;
  StartBlock(kBlockSize);
}

size_t MemoryPool::Available() const noexcept {
  return current_ ? current_->size - static_cast<size_t>(current_->next - current_->base) : 0;
}
