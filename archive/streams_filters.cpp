#include "archive/streams_filters.h"

#include <cstring>

namespace {

const char kDecompressionError[] = "Decompression error";

// The read of both filters: fills buffer from the decompressor, refilling
// its input from the source before a step that has none (a step without
// input would report a buffer error, which is no damage). Stream is zlib's
// z_stream or libbz2's bz_stream, whose buffer fields have the same names;
// step runs the decompressor once and returns its code; kOk and kEnd are
// the library's codes for "go on" and "the compressed stream ended".
template <int kOk, int kEnd, class Stream, class Byte, int kInputSize, class Step>
bool DecompressRead(IStreamRead* source, Byte (&input)[kInputSize], Stream& stream, int& last, Step step,
                    StreamError& error, void* buffer, int& count) {
  const int wanted = count > 0 ? count : 0;
  count = 0;
  if (last == kEnd) return false;
  stream.next_out = static_cast<decltype(stream.next_out)>(buffer);
  stream.avail_out = decltype(stream.avail_out)(wanted);
  bool sourceFailed = false;
  while (last == kOk) {
    if (stream.avail_out == 0) break;
    if (stream.avail_in == 0) {
      int got = kInputSize;
      if (source == nullptr || !source->Read(input, got) || got <= 0) {
        sourceFailed = true;
        break;
      }
      stream.next_in = input;
      stream.avail_in = decltype(stream.avail_in)(got);
    }
    last = step();
  }
  count = wanted - int(stream.avail_out);
  if (last == kEnd || sourceFailed) return count > 0;
  if (last == kOk) return true;
  error.kind = kStreamErrorDecompression;
  error.number = 0;
  error.message = kDecompressionError;
  return false;
}

}  // namespace

CStreamReadFilterGzip::CStreamReadFilterGzip(IStreamRead* source) : CStreamReadFilterBase(source) {
  std::memset(&stream_, 0, sizeof stream_);
  // 31: a gzip header and trailer are required; raw and zlib streams are not this format.
  last_ = inflateInit2(&stream_, 31);
  initialised_ = last_ == Z_OK;
}

CStreamReadFilterGzip::~CStreamReadFilterGzip() {
  if (initialised_) inflateEnd(&stream_);
}

bool CStreamReadFilterGzip::Read(void* buffer, int& count) {
  return DecompressRead<Z_OK, Z_STREAM_END>(
      source_, input_, stream_, last_, [this] { return inflate(&stream_, Z_NO_FLUSH); }, error_, buffer, count);
}

CStreamReadFilterBZip2::CStreamReadFilterBZip2(IStreamRead* source) : CStreamReadFilterBase(source) {
  std::memset(&stream_, 0, sizeof stream_);
  last_ = BZ2_bzDecompressInit(&stream_, 0, 0);
  initialised_ = last_ == BZ_OK;
}

CStreamReadFilterBZip2::~CStreamReadFilterBZip2() {
  if (initialised_) BZ2_bzDecompressEnd(&stream_);
}

bool CStreamReadFilterBZip2::Read(void* buffer, int& count) {
  return DecompressRead<BZ_OK, BZ_STREAM_END>(
      source_, input_, stream_, last_, [this] { return BZ2_bzDecompress(&stream_); }, error_, buffer, count);
}
