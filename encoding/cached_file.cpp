#include "encoding/cached_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/event.h"
#include "core/mutex.h"
#include "core/utf8.h"

namespace {

// Reads one block at start into buffer; returns the count (short at the end
// of the file), or -1 with the errno in error.
int ReadBlock(int fd, int64_t start, uint8_t* buffer, int& error) {
  int total = 0;
  while (total < CachedFile::kBlockSize) {
    const ssize_t n = pread64(fd, buffer + total, size_t(CachedFile::kBlockSize - total), start + total);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return -1;
    }
    if (n == 0) break;
    total += int(n);
  }
  return total;
}

}  // namespace

struct CachedFile::TReadAhead {
  CMutex mutex;     // guards the fields below, the counter apart
  CEvent wake;      // a new wanted offset, or stop
  CEvent readDone;  // a read ended
  int fd = -1;
  bool stop = false;
  int64_t wanted = -1;      // the block to read next; -1 for none
  int64_t busyOffset = -1;  // the block being read now, outside the mutex; -1 for none
  // The thread writes into buffer only while busyOffset is set; the owner
  // swaps it for a block's buffer only while it is not.
  std::unique_ptr<uint8_t[]> buffer{new uint8_t[kBlockSize]};
  int64_t offset = -1;  // what buffer holds; -1 for nothing
  int count = 0;
  unsigned generation = 0;  // EmptyCache makes a read under way stale
  std::atomic<int64_t> reads{0};

  // fd is a duplicate of the owner's descriptor, so that a thread left to
  // finish a slow read never reads through a number reused since.
  ~TReadAhead() {
    if (fd >= 0) close(fd);
  }
  // By value: the thread's own reference keeps the state alive until it ends.
  static void Loop(std::shared_ptr<TReadAhead> self);  // NOLINT(performance-unnecessary-value-param)
};

void CachedFile::TReadAhead::Loop(std::shared_ptr<TReadAhead> self) {  // NOLINT(performance-unnecessary-value-param)
  TReadAhead& a = *self;
  for (;;) {
    a.wake.Wait(kWaitForever);
    a.mutex.Lock();
    a.wake.Reset();
    if (a.stop) {
      a.mutex.Unlock();
      return;
    }
    const int64_t offset = a.wanted;
    a.wanted = -1;
    if (offset < 0) {
      a.mutex.Unlock();
      continue;
    }
    a.busyOffset = offset;
    a.offset = -1;
    a.count = 0;
    const unsigned generation = a.generation;
    uint8_t* buffer = a.buffer.get();
    a.mutex.Unlock();

    // The read runs outside the mutex, so that the owner never waits for a
    // block it did not ask for.
    int error = 0;
    const int count = ReadBlock(a.fd, offset, buffer, error);
    ++a.reads;

    a.mutex.Lock();
    a.busyOffset = -1;
    if (generation == a.generation && count > 0 && !a.stop) {
      a.offset = offset;
      a.count = count;
    }
    a.readDone.Signal();
    a.mutex.Unlock();
  }
}

CachedFile::CachedFile() = default;

CachedFile::~CachedFile() { Close(); }

int CachedFile::Open(const Westring& name, int mode) {
  Close();
  // Opening a FIFO waits for a writer, and reading a terminal or a socket
  // waits for input: either would stop the engine thread for good.
  struct stat64 st;
  if (stat64(ToUtf8(name).c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) return EINVAL;
  }
  const int error = file_.Open(name, mode);
  if (error != 0) return error;
  const int64_t size = file_.Size();
  size_ = size > 0 ? size : 0;
  lastError_ = 0;
  mayGrow_ = false;
  position_ = 0;
  return 0;
}

void CachedFile::Close() {
  StopThread();
  for (Block& b : blocks_) b = Block();
  used_ = 0;
  UpdateRecent();
  if (file_.IsOpen()) file_.Close();
  size_ = 0;
  position_ = 0;
}

void CachedFile::EmptyCache() {
  used_ = 0;
  UpdateRecent();
  if (ahead_) {
    std::lock_guard<CMutex> hold(ahead_->mutex);
    ++ahead_->generation;
    ahead_->wanted = -1;
    ahead_->offset = -1;
    ahead_->count = 0;
  }
  if (file_.IsOpen()) {
    const int64_t size = file_.Size();
    size_ = size > 0 ? size : 0;
  }
}

int CachedFile::ByteAtSlow(int64_t offset) {
  Block* block = BlockFor(offset);
  return block ? block->data[offset - block->start] : -1;
}

const uint8_t* CachedFile::Span(int64_t offset, int& available) {
  const uint64_t i = uint64_t(offset) - uint64_t(recentStart_);
  if (i < uint64_t(recentCount_)) {
    available = recentCount_ - int(i);
    return recentData_ + i;
  }
  Block* block = BlockFor(offset);
  if (!block) {
    available = 0;
    return nullptr;
  }
  available = int(block->start + block->count - offset);
  return block->data.get() + (offset - block->start);
}

int CachedFile::ReadAt(int64_t offset, void* buffer, int n) {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < n) {
    int available = 0;
    const uint8_t* from = Span(offset + done, available);
    if (!from) break;
    const int take = std::min(available, n - done);
    std::memcpy(to + done, from, size_t(take));
    done += take;
  }
  return done;
}

int CachedFile::Read(void* buffer, int n) {
  const int done = ReadAt(position_, buffer, n);
  position_ += done;
  return done;
}

CachedFile::Block* CachedFile::BlockFor(int64_t offset) {
  if (offset < 0 || !file_.IsOpen()) return nullptr;
  const int64_t start = offset - offset % kBlockSize;
  const int64_t previousStart = used_ > 0 ? blocks_[0].start : -1;
  int index = -1;
  for (int i = 0; i < used_; ++i)
    if (blocks_[i].start == start) index = i;
  if (index >= 0) {
    Block& block = blocks_[index];
    if (offset < block.start + block.count) {
      MakeMostRecent(index);
      return &blocks_[0];
    }
    // A failed block is not read again on every byte: a failing device
    // answers slowly, and the caller takes -1 as the end anyway.
    if (block.failed) return nullptr;
    // Past the end of a short block: the file may have grown. Without
    // MayGrow only a size learned since (from another block) is believed.
    if (offset >= size_ && !mayGrow_) return nullptr;
  } else {
    // A new block takes a fresh buffer while there are fewer than four,
    // else the least recently used one.
    index = used_ < kBlockCount ? used_++ : kBlockCount - 1;
    Block& block = blocks_[index];
    if (!block.data) block.data.reset(new uint8_t[kBlockSize]);
    block.start = start;
    block.count = 0;
    block.failed = false;
  }
  MakeMostRecent(index);
  Block& block = blocks_[0];
  Fetch(block, previousStart);
  UpdateRecent();
  if (block.failed || offset >= block.start + block.count) return nullptr;
  return &block;
}

void CachedFile::MakeMostRecent(int index) {
  if (index > 0) std::rotate(blocks_, blocks_ + index, blocks_ + index + 1);
  UpdateRecent();
}

void CachedFile::UpdateRecent() noexcept {
  if (used_ > 0 && !blocks_[0].failed) {
    recentData_ = blocks_[0].data.get();
    recentStart_ = blocks_[0].start;
    recentCount_ = blocks_[0].count;
  } else {
    recentData_ = nullptr;
    recentStart_ = 0;
    recentCount_ = 0;
  }
}

void CachedFile::Fetch(Block& block, int64_t previousStart) {
  const int64_t start = block.start;
  bool swapped = false;
  int count = 0;
  if (ahead_) {
    TReadAhead& a = *ahead_;
    std::lock_guard<CMutex> hold(a.mutex);
    for (;;) {
      // A short block was the end of the file when it was read; it is
      // taken over only while the end is not being followed.
      if (a.offset == start && (a.count == kBlockSize || (!mayGrow_ && start + a.count >= size_))) {
        std::swap(block.data, a.buffer);
        count = a.count;
        a.offset = -1;
        a.count = 0;
        swapped = true;
        break;
      }
      if (a.busyOffset != start) break;
      // The thread is reading this very block: waiting costs less than a
      // second read of it.
      a.readDone.Reset();
      a.mutex.Unlock();
      a.readDone.Wait(kWaitForever);
      a.mutex.Lock();
    }
    // The thread has not started on it yet: it need not.
    if (!swapped && a.wanted == start) a.wanted = -1;
  }
  if (swapped) {
    ++readAheadHits_;
  } else {
    int error = 0;
    count = ReadBlock(file_.Descriptor(), start, block.data.get(), error);
    ++ownReads_;
    if (count < 0) {
      block.failed = true;
      block.count = 0;
      lastError_ = error;
      return;
    }
  }
  block.failed = false;
  block.count = count;
  AfterRead(block);
  if (block.count == kBlockSize) ChooseReadAhead(start, previousStart);
}

void CachedFile::AfterRead(Block& block) {
  const int64_t end = block.start + block.count;
  if (block.count > 0 && end > size_) {
    size_ = end;  // the file has grown
  } else if (block.count < kBlockSize && end < size_) {
    // The file is shorter than it was: what the other blocks hold beyond
    // the new end is gone.
    size_ = end;
    for (int i = 0; i < used_; ++i) {
      Block& other = blocks_[i];
      if (other.start + other.count > size_) other.count = int(std::max<int64_t>(0, size_ - other.start));
    }
  }
}

void CachedFile::ChooseReadAhead(int64_t start, int64_t previousStart) {
  int64_t next = -1;
  if (used_ == 1 || start == previousStart + kBlockSize) {
    next = start + kBlockSize;
    if (next >= size_ && !mayGrow_) next = -1;
  } else if (start == previousStart - kBlockSize && start >= kBlockSize) {
    next = start - kBlockSize;
  }
  if (next >= 0 && IsCached(next)) next = -1;
  if (next >= 0 && !ahead_ && !StartThread()) return;
  if (!ahead_) return;
  TReadAhead& a = *ahead_;
  std::lock_guard<CMutex> hold(a.mutex);
  if (next >= 0 && (next == a.busyOffset || (next == a.offset && a.count > 0))) return;
  if (next != a.offset) {
    a.offset = -1;
    a.count = 0;
  }
  a.wanted = next;
  if (next >= 0) a.wake.Signal();
}

bool CachedFile::IsCached(int64_t start) const noexcept {
  for (int i = 0; i < used_; ++i) {
    const Block& b = blocks_[i];
    if (b.start == start && !b.failed && (b.count == kBlockSize || (!mayGrow_ && b.start + b.count >= size_)))
      return true;
  }
  return false;
}

bool CachedFile::StartThread() {
  std::shared_ptr<TReadAhead> ahead = std::make_shared<TReadAhead>();
  ahead->fd = fcntl(file_.Descriptor(), F_DUPFD_CLOEXEC, 0);
  if (ahead->fd < 0) return false;
  try {
    thread_ = std::thread(&TReadAhead::Loop, ahead);
  } catch (const std::system_error&) {
    // Without a thread the owner reads every block itself.
    return false;
  }
  ahead_ = std::move(ahead);
  return true;
}

void CachedFile::StopThread() {
  if (!ahead_) return;
  bool busy;
  {
    std::lock_guard<CMutex> hold(ahead_->mutex);
    ahead_->stop = true;
    ahead_->wanted = -1;
    busy = ahead_->busyOffset >= 0;
    ahead_->wake.Signal();
  }
  // A thread that is not reading ends at once. One caught in a slow read
  // (a network file system, a failing disk) is left to end by itself: it
  // holds the shared state, and its result is thrown away.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
  retiredAheadReads_ += ahead_->reads.load();
  ahead_.reset();
}

CachedFile::TStats CachedFile::Stats() const noexcept {
  return {ownReads_.load(), retiredAheadReads_ + (ahead_ ? ahead_->reads.load() : 0), readAheadHits_.load()};
}

int CachedFile::BuffersHeld() const noexcept {
  int held = ahead_ && ahead_->buffer ? 1 : 0;
  for (const Block& b : blocks_)
    if (b.data) ++held;
  return held;
}
