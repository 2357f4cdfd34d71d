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

CStreamReadFilterXz::CStreamReadFilterXz(IStreamRead* source) : CStreamReadFilterBase(source) {
  last_ = lzma_stream_decoder(&stream_, kMemoryLimit, 0);
  initialised_ = last_ == LZMA_OK;
}

CStreamReadFilterXz::~CStreamReadFilterXz() {
  if (initialised_) lzma_end(&stream_);
}

bool CStreamReadFilterXz::Read(void* buffer, int& count) {
  return DecompressRead<LZMA_OK, LZMA_STREAM_END>(
      source_, input_, stream_, last_, [this] { return int(lzma_code(&stream_, LZMA_RUN)); }, error_, buffer, count);
}

CStreamReadFilterZstd::CStreamReadFilterZstd(IStreamRead* source) : CStreamReadFilterBase(source) {
  stream_ = ZSTD_createDStream();
  failed_ = stream_ == nullptr || ZSTD_isError(ZSTD_initDStream(stream_));
}

CStreamReadFilterZstd::~CStreamReadFilterZstd() { ZSTD_freeDStream(stream_); }

bool CStreamReadFilterZstd::Read(void* buffer, int& count) {
  const int wanted = count > 0 ? count : 0;
  count = 0;
  if (ended_ || failed_) return false;
  ZSTD_outBuffer out{buffer, size_t(wanted), 0};
  bool sourceFailed = false;
  while (out.pos < out.size) {
    if (in_.pos == in_.size) {
      int got = kInputSize;
      if (source_ == nullptr || !source_->Read(input_, got) || got <= 0) {
        // The input ends: after a whole frame that is the end of the data.
        if (betweenFrames_)
          ended_ = true;
        else
          sourceFailed = true;
        break;
      }
      in_ = ZSTD_inBuffer{input_, size_t(got), 0};
    }
    const size_t result = ZSTD_decompressStream(stream_, &out, &in_);
    if (ZSTD_isError(result)) {
      failed_ = true;
      error_.kind = kStreamErrorDecompression;
      error_.number = 0;
      error_.message = kDecompressionError;
      count = int(out.pos);
      return false;
    }
    betweenFrames_ = result == 0;
  }
  count = int(out.pos);
  if (ended_ || sourceFailed) return count > 0;
  return true;
}
