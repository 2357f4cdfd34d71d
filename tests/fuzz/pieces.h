#pragma once
// How a fuzz input is cut into reads: its first byte picks the sizes of the
// pieces (0: everything in one read), the rest is the byte stream. Cutting
// matters because a frame split across reads waits in the carry-over buffer.

#include <cstddef>
#include <cstdint>

template <class Feed>
void FeedInPieces(const uint8_t* data, size_t size, Feed feed) {
  if (size == 0) return;
  const unsigned pattern = data[0];
  ++data;
  --size;
  size_t piece = pattern;
  while (size > 0) {
    const size_t n = pattern == 0 || piece > size ? size : piece;
    feed(data, int(n));
    data += n;
    size -= n;
    // Vary the sizes so that the cuts fall everywhere, not on one stride.
    piece = 1 + (piece * 7 + pattern) % 509;
  }
}
