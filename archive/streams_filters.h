// Decompression filters: a gzip member (zlib) or a bzip2 stream (libbz2)
// read from another stream and delivered decompressed.
//
// Both stop at the end of the first compressed stream: the rest of a
// multi-member gzip file is not read. A source that runs out before that
// end (a truncated file) ends the output: the call that finds no more
// input returns what it produced, the next one returns false, and the
// source's own record tells why. Damaged data fails with
// "Decompression error" in the filter's record.
#pragma once

#include <bzlib.h>
#include <zlib.h>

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
