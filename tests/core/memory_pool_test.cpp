/*
 * Tests MemoryPool, which hands out consecutive, unaligned pieces of its current block and starts
 * a new block when a request does not fit. Default blocks hold 65536 bytes, and a larger request
 * gets a block of exactly its size. Reset goes back to one fresh block of the pool's block size. A
 * request that cannot be met returns null and keeps the current block.
 */
#include "core/memory_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(MemoryPool, CarvesConsecutiveBytesWithoutAlignment) {
  MemoryPool pool;
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.CurrentBlockSize(), 65536u);
  char* a = static_cast<char*>(pool.Allocate(3));
  char* b = static_cast<char*>(pool.Allocate(5));
  char* c = static_cast<char*>(pool.Allocate(0));
  EXPECT_EQ(b, a + 3);
  EXPECT_EQ(c, b + 5);
  EXPECT_EQ(pool.Available(), 65536u - 8);
}

struct BlockCase {
  const char* what;
  size_t first;
  size_t second;
  int blocks;
  size_t currentSize;
  size_t available;
};

// In the second case 65000 + 537 exceeds 65536, so the 537 bytes start a new default block with
// 65536 - 537 left. In the third case the 70000-byte block becomes current and is full.
const BlockCase kBlockCases[] = {
    {"exact fit stays in the block", 65000, 536, 1, 65536, 0},
    {"one byte too many starts a new block", 65000, 537, 2, 65536, 65536 - 537},
    {"larger than a block gets a block of its own size", 10, 70000, 2, 70000, 0},
    {"a whole block at once", 65536, 1, 2, 65536, 65535},
};

TEST(MemoryPool, NewBlocks) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(c.what);
    MemoryPool pool;
    char* first = static_cast<char*>(pool.Allocate(c.first));
    char* second = static_cast<char*>(pool.Allocate(c.second));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pool.Count(), c.blocks);
    EXPECT_EQ(pool.CurrentBlockSize(), c.currentSize);
    EXPECT_EQ(pool.Available(), c.available);
    // Both allocations are usable to their full length.
    std::memset(first, 1, c.first);
    std::memset(second, 2, c.second);
  }
}

TEST(MemoryPool, ResetStartsAFreshBlock) {
  MemoryPool pool;
  pool.Allocate(70000);
  pool.Allocate(65536);
  EXPECT_EQ(pool.Count(), 3);
  // Before Reset the pool holds the first default block plus blocks of 70000 and 65536 bytes.
  pool.Reset();
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.CurrentBlockSize(), 65536u);
  EXPECT_EQ(pool.Available(), 65536u);
}

TEST(MemoryPool, LargeBlocksAreAlignedForLargePages) {
  const size_t block = MemoryPoolBlock::kLargeBlock * 2;
  MemoryPool pool(block);
  EXPECT_EQ(pool.CurrentBlockSize(), block);
  char* first = static_cast<char*>(pool.Allocate(10));
  // With a block size of twice kLargeBlock, the first piece, at the start of the block, is
  // expected on a kLargeBlock boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % MemoryPoolBlock::kLargeBlock, 0u);
  std::memset(pool.Allocate(block - 10), 1, block - 10);
  // The block is full after 10 + (block - 10) bytes, so one more byte opens a second block.
  pool.Allocate(1);
  EXPECT_EQ(pool.Count(), 2);
  pool.Reset();
  EXPECT_EQ(pool.CurrentBlockSize(), block) << "Reset keeps the block size";
}

TEST(MemoryPool, ImpossibleBlockGivesNull) {
  MemoryPool pool;
  // Half the address space cannot be allocated.
  EXPECT_EQ(pool.Allocate(static_cast<size_t>(-1) / 2), nullptr);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_NE(pool.Allocate(16), nullptr);  // the old block is still current
}

}  // namespace
