// Decompression filters: a gzip member (zlib), a bzip2 stream (libbz2), an
// xz stream (liblzma) or zstd frames (libzstd) read from another stream and
// delivered decompressed.
//
// gzip, bzip2 and xz stop at the end of the first compressed stream: the
// rest of a multi-member gzip file is not read. zstd goes on through the
// frames that follow one another (as zstd -T writes them). A source that runs out before that
// end (a truncated file) ends the output: the call that finds no more
// input returns what it produced, the next one returns false, and the
// source's own record tells why. Damaged data fails with
// "Decompression error" in the filter's record.
#pragma once

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include "archive/streams.h"

class CStreamReadFilterGzip : public CStreamReadFilterBase {
 public:
  static constexpr int kInputSize = 16384;

  // Initialises zlib at once; when that fails every Read fails.
  explicit CStreamReadFilterGzip(IStreamRead* source);
  ~CStreamReadFilterGzip() override;
  CStreamReadFilterGzip(const CStreamReadFilterGzip&) = delete;
  CStreamReadFilterGzip& operator=(const CStreamReadFilterGzip&) = delete;

  bool Read(void* buffer, int& count) override;

 private:
  unsigned char input_[kInputSize];
  z_stream stream_;
  int last_ = Z_OK;
  bool initialised_ = false;
};

class CStreamReadFilterBZip2 : public CStreamReadFilterBase {
 public:
  static constexpr int kInputSize = 16384;

  explicit CStreamReadFilterBZip2(IStreamRead* source);
  ~CStreamReadFilterBZip2() override;
  CStreamReadFilterBZip2(const CStreamReadFilterBZip2&) = delete;
  CStreamReadFilterBZip2& operator=(const CStreamReadFilterBZip2&) = delete;

  bool Read(void* buffer, int& count) override;

 private:
  char input_[kInputSize];
  bz_stream stream_;
  int last_ = BZ_OK;
  bool initialised_ = false;
};

class CStreamReadFilterXz : public CStreamReadFilterBase {
 public:
  static constexpr int kInputSize = 16384;
  // More than any xz preset needs (xz -9e: 64 MiB of dictionary); a header
  // asking for more is taken as damage rather than allocated.
  static constexpr uint64_t kMemoryLimit = uint64_t(512) << 20;

  explicit CStreamReadFilterXz(IStreamRead* source);
  ~CStreamReadFilterXz() override;
  CStreamReadFilterXz(const CStreamReadFilterXz&) = delete;
  CStreamReadFilterXz& operator=(const CStreamReadFilterXz&) = delete;

  bool Read(void* buffer, int& count) override;

 private:
  uint8_t input_[kInputSize];
  lzma_stream stream_ = LZMA_STREAM_INIT;
  int last_ = LZMA_OK;
  bool initialised_ = false;
};

class CStreamReadFilterZstd : public CStreamReadFilterBase {
 public:
  static constexpr int kInputSize = 16384;

  explicit CStreamReadFilterZstd(IStreamRead* source);
  ~CStreamReadFilterZstd() override;
  CStreamReadFilterZstd(const CStreamReadFilterZstd&) = delete;
  CStreamReadFilterZstd& operator=(const CStreamReadFilterZstd&) = delete;

  bool Read(void* buffer, int& count) override;

 private:
  unsigned char input_[kInputSize];
  ZSTD_DStream* stream_ = nullptr;
  ZSTD_inBuffer in_{input_, 0, 0};
  bool betweenFrames_ = true;  // no frame begun, or the last one complete
  bool ended_ = false;
  bool failed_ = false;
};
