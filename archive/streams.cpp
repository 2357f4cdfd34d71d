/*
 * Holds the shared loops and the file-backed stream. ReadExactFrom repeats Read until the count is
 * met. The file stream turns CRandomFile's results into error records. The filter's Skip reads and
 * discards decompressed bytes.
 */
#include "archive/streams.h"

#include "archive/random_file.h"
#include "core/error_text.h"

namespace {

const char kEndOfFile[] = "End of file";

}  // namespace

bool ReadExactFrom(IStreamRead& stream, void* buffer, int count) {
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    int got = count;
    if (!stream.Read(out, got)) return false;
    // A count larger than asked is refused as well, so count never goes below 0 and out never
    // passes the end of the buffer.
    if (got <= 0 || got > count) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool CStreamReadBase::ReadExact(void* buffer, int count) { return ReadExactFrom(*this, buffer, count); }

void CStreamReadBase::SetError(int32_t kind, int32_t number, const Estring& message) {
  error_.kind = kind;
  error_.number = number;
  error_.message = message;
}

bool CRandomFileStreamRead::Read(void* buffer, int& count) {
  if (count <= 0) {
    count = 0;
    return true;
  }
  const int64_t got = file_.Read(buffer, size_t(count));
  // A result of 0 from the file means its end; it is recorded with number 0.
  if (got <= 0) {
    count = 0;
    if (got < 0)
      SetError(kStreamErrorFile, file_.LastError(), ErrorText(file_.LastError()));
    else
      SetError(kStreamErrorFile, 0, kEndOfFile);
    return false;
  }
  count = int(got);
  return true;
}

bool CRandomFileStreamRead::Skip(int64_t count) {
  if (count <= 0) return true;
  const uint64_t position = file_.Position();
  // Tested in this order to avoid overflow: count against Size first, then position against Size
  // minus count. For size 1000 at position 900 with count 200, 900 > 800 fails. LastError is the
  // last failed read's errno, which may predate this call.
  if (uint64_t(count) > file_.Size() || position > file_.Size() - uint64_t(count)) {
    const int number = file_.LastError();
    SetError(kStreamErrorFile, number, number ? ErrorText(number) : Estring(kEndOfFile));
    return false;
  }
  file_.Seek(position + uint64_t(count));
  return true;
}

bool CStreamReadFilterBase::ReadExact(void* buffer, int count) { return ReadExactFrom(*this, buffer, count); }

bool CStreamReadFilterBase::Skip(int64_t count) {
  char scratch[kSkipPiece];
  while (count > 0) {
    const int piece = count < kSkipPiece ? int(count) : kSkipPiece;
    int got = piece;
    // A zero-byte success is treated as failure, so the loop cannot spin.
    if (!Read(scratch, got) || got <= 0) return false;
    count -= got;
  }
  return true;
}
