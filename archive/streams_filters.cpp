#include "archive/streams_filters.h"

#include <cstring>

namespace {

const char kDecompressionError[] = "Decompression error";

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
  const int wanted = count > 0 ? count : 0;
  count = 0;
  if (last_ == Z_STREAM_END) return false;
  stream_.next_out = static_cast<Bytef*>(buffer);
  stream_.avail_out = uInt(wanted);
  bool sourceFailed = false;
  while (last_ == Z_OK) {
    if (stream_.avail_out == 0) break;
    // Refilled before inflating: inflate without input would report a
    // buffer error, which is no damage.
    if (stream_.avail_in == 0) {
      int got = kInputSize;
      if (source_ == nullptr || !source_->Read(input_, got) || got <= 0) {
        sourceFailed = true;
        break;
      }
      stream_.next_in = input_;
      stream_.avail_in = uInt(got);
    }
    last_ = inflate(&stream_, Z_NO_FLUSH);
  }
  count = wanted - int(stream_.avail_out);
  if (last_ == Z_STREAM_END || sourceFailed) return count > 0;
  if (last_ == Z_OK) return true;
  error_.kind = kStreamErrorDecompression;
  error_.number = 0;
  error_.message = kDecompressionError;
  return false;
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
  const int wanted = count > 0 ? count : 0;
  count = 0;
  if (last_ == BZ_STREAM_END) return false;
  stream_.next_out = static_cast<char*>(buffer);
  stream_.avail_out = unsigned(wanted);
  bool sourceFailed = false;
  while (last_ == BZ_OK) {
    if (stream_.avail_out == 0) break;
    if (stream_.avail_in == 0) {
      int got = kInputSize;
      if (source_ == nullptr || !source_->Read(input_, got) || got <= 0) {
        sourceFailed = true;
        break;
      }
      stream_.next_in = input_;
      stream_.avail_in = unsigned(got);
    }
    last_ = BZ2_bzDecompress(&stream_);
  }
  count = wanted - int(stream_.avail_out);
  if (last_ == BZ_STREAM_END || sourceFailed) return count > 0;
  if (last_ == BZ_OK) return true;
  error_.kind = kStreamErrorDecompression;
  error_.number = 0;
  error_.message = kDecompressionError;
  return false;
}
