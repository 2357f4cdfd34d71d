#pragma once
// CachedFile: random access to a file of any size through four 16 KiB
// blocks and one read-ahead block, filled by a thread of its own while the
// reader works through the block before it (forward or backward).
//
// The viewer, the editor and the archive readers read through it. Apart
// from the read-ahead thread it belongs to one thread: every member is
// called by the owner.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/std_file.h"
#include "core/westring.h"

class CachedFile {
 public:
  static constexpr int kBlockSize = 16384;
  static constexpr int kBlockCount = 4;

  CachedFile();
  virtual ~CachedFile();
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  // mode: StdFile::OpenFlags (kRead, or kRead | kWrite). Closes an open
  // file first, empties the cache, clears MayGrow, learns the size and puts
  // the position at 0. Returns 0 or the errno: EISDIR for a directory, and
  // EINVAL for a FIFO, a socket or a character device, whose reads could
  // wait for ever.
  virtual int Open(const Westring& name, int mode = StdFile::kRead);
  // Stops the read-ahead thread (without waiting for a read it has under
  // way), frees the blocks, closes the file.
  void Close();
  bool IsOpen() const noexcept { return file_.IsOpen(); }

  // The byte at offset (0..255), or -1 at or past the end of the file, on a
  // read error and when no file is open.
  int ByteAt(int64_t offset) {
    const uint64_t i = uint64_t(offset) - uint64_t(recentStart_);
    if (i < uint64_t(recentCount_)) return recentData_[i];
    return ByteAtSlow(offset);
  }
  // The cached bytes from offset to the end of its block, fetching the
  // block if needed: a pointer and their count in available, or null (with
  // 0) where ByteAt would give -1. Valid until the next call of any member.
  const uint8_t* Span(int64_t offset, int& available);
  // Copies up to n bytes from offset; returns how many (0 at the end of the
  // file or on an error).
  int ReadAt(int64_t offset, void* buffer, int n);

  // Sequential reading, for the stream adapter of archive readers.
  int64_t Position() const noexcept { return position_; }
  void Seek(int64_t offset) noexcept { position_ = offset < 0 ? 0 : offset; }
  // Reads up to n bytes at the position and moves past them; returns how
  // many (0 at the end of the file or on an error).
  int Read(void* buffer, int n);

  // The size learned at open; it grows when a read finds more bytes, and
  // shrinks when a read finds the file shorter than it was.
  int64_t Size() const noexcept { return size_; }
  // When on, a byte at or past the known size is looked for again in the
  // file instead of being answered from the cache, so that a growing file
  // can be followed.
  bool MayGrow() const noexcept { return mayGrow_; }
  void SetMayGrow(bool on) noexcept { mayGrow_ = on; }
  // The errno of the last failed read (0 when none failed since open).
  int LastError() const noexcept { return lastError_; }

  // Forgets every cached byte and learns the size again (after the file
  // was written through File()).
  void EmptyCache();
  // The underlying file, for writing. Its own read position is never used.
  StdFile& File() noexcept { return file_; }

  // What the cache costs, for tests and benchmarks.
  struct TStats {
    int64_t ownReads;        // blocks the owner read itself
    int64_t readAheadReads;  // blocks the thread read
    int64_t readAheadHits;   // blocks taken over from the thread by a swap
  };
  TStats Stats() const noexcept;
  // Block buffers allocated, the read-ahead buffer included.
  int BuffersHeld() const noexcept;

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> data;
    int64_t start = 0;    // a multiple of kBlockSize
    int count = 0;        // bytes read into data; start + count never passes size_
    bool failed = false;  // the read failed: answers -1 until the block is dropped
  };

  int ByteAtSlow(int64_t offset);
  // The block holding offset, read or re-read as needed and made the most
  // recent; null where ByteAt gives -1.
  Block* BlockFor(int64_t offset);
  void MakeMostRecent(int index);
  // Fills block (its start set) from the read-ahead buffer or the file;
  // previousStart is the block that was most recent before it.
  void Fetch(Block& block, int64_t previousStart);
  void AfterRead(Block& block);
  void ChooseReadAhead(int64_t start, int64_t previousStart);
  bool IsCached(int64_t start) const noexcept;
  void UpdateRecent() noexcept;
  // False when no thread could be started.
  bool StartThread();
  void StopThread();

  StdFile file_;
  int64_t size_ = 0;
  int lastError_ = 0;
  bool mayGrow_ = false;
  int64_t position_ = 0;

  // blocks_[0..used_) in most-recently-used order; the buffers of unused
  // slots stay allocated for reuse.
  Block blocks_[kBlockCount];
  int used_ = 0;
  // A copy of the front block's fields for the inline fast path of ByteAt;
  // recentCount_ is 0 while there is none.
  const uint8_t* recentData_ = nullptr;
  int64_t recentStart_ = 0;
  int recentCount_ = 0;

  // What the owner shares with the read-ahead thread. The thread keeps it
  // alive too, so that closing never waits for a read under way.
  struct TReadAhead;
  std::shared_ptr<TReadAhead> ahead_;  // null while no thread runs
  std::thread thread_;

  std::atomic<int64_t> ownReads_{0};
  int64_t retiredAheadReads_ = 0;  // reads of threads already stopped
  std::atomic<int64_t> readAheadHits_{0};
};
