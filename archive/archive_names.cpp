/*
 * Turns member names read from archives into wide text, orders member paths, and names the member
 * of a compressed single file. Decode cuts a name at its first NUL. It then decodes by path rules
 * for code page 0, widens pure ASCII byte for byte, uses a per-byte table for code pages of one
 * byte per character, and converts the whole string with iconv otherwise.
 */
#include "archive/archive_names.h"

#include <cstring>

#include "core/utf8.h"
#include "encoding/code_page_text.h"

namespace {

int LengthToNul(const char* bytes, int length) {
  // A null name or a non-positive length is empty.
  if (bytes == nullptr || length <= 0) return 0;
  const void* nul = std::memchr(bytes, 0, size_t(length));
  return nul ? int(static_cast<const char*>(nul) - bytes) : length;
}

bool IsAscii(const char* bytes, int length) {
  for (int i = 0; i < length; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

}  // namespace

namespace {

// The upper half of a code page, one character per byte, or null when some
// byte is not a character of its own (lead bytes of the East Asian code
// pages). Built once per code page: iconv is opened once per byte.
std::shared_ptr<const wchar_t[]> UpperHalf(int codePage) {
  // Archives are read on the engine thread only.
  static int cachedCodePage = 0;
  static std::shared_ptr<const wchar_t[]> cached;
  // One code page is cached at a time; switching rebuilds the table. The constructor never asks
  // for 0, so the initial 0 never returns the empty cache.
  if (codePage == cachedCodePage) return cached;
  std::shared_ptr<wchar_t[]> table(new wchar_t[128]);
  // Testing table stops the loop at the first byte that is not a character of its own, leaving the
  // cached table null.
  for (int i = 0; i < 128 && table; ++i) {
    const char byte = char(0x80 + i);
    Westring wide;
    if (!CodePageToWide(codePage, &byte, 1, wide) || wide.Length() != 1)
      table.reset();
    else
      table[i] = wide[0];
  }
  cachedCodePage = codePage;
  cached = table;
  return cached;
}

}  // namespace

CArchiveNameDecoder::CArchiveNameDecoder(int codePage) : codePage_(codePage) {
  if (codePage_ != 0) table_ = UpperHalf(codePage_);
}

CArchiveNameDecoder::~CArchiveNameDecoder() = default;

Westring CArchiveNameDecoder::DecodeUtf8(const char* bytes, int length) {
  return PathFromBytes(bytes, LengthToNul(bytes, length));
}

Westring CArchiveNameDecoder::Decode(const char* bytes, int length) const {
  length = LengthToNul(bytes, length);
  if (codePage_ == 0) return PathFromBytes(bytes, length);
  Westring out;
  // Pure ASCII skips the table and iconv.
  if (IsAscii(bytes, length)) {
    for (int i = 0; i < length; ++i) out.Append(wchar_t(bytes[i]));
    return out;
  }
  if (table_) {
    for (int i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      out.Append(c < 0x80 ? wchar_t(c) : table_[c - 0x80]);
    }
    return out;
  }
  CodePageToWide(codePage_, bytes, length, out);
  return out;
}

int CompareArchivePaths(const wchar_t* a, const wchar_t* b) noexcept {
  for (;; ++a, ++b) {
    const wchar_t x = *a, y = *b;
    if (x == y) {
      if (x == 0) return 0;
      continue;
    }
    if (x == 0) return -1;
    if (y == 0) return 1;
    // '/' ranks lowest: "a/b" comes before "a-b" though '-' is below '/' as a character. A prefix
    // comes before its longer paths.
    if (x == L'/') return -1;
    if (y == L'/') return 1;
    return uint32_t(x) < uint32_t(y) ? -1 : 1;
  }
}

Westring SingleMemberName(const Westring& archiveFileName) {
  const int dot = archiveFileName.FindLast(L'.');
  // No dot, or only a leading one as in ".gz", keeps the whole name.
  if (dot <= 0) return archiveFileName;
  const Westring extension = archiveFileName.Mid(dot + 1);
  Westring stem = archiveFileName.Left(dot);
  static const wchar_t* const kRemoved[] = {L"gz", L"bz2", L"xz", L"zst"};
  static const wchar_t* const kTar[] = {L"tgz", L"tbz", L"tbz2", L"txz", L"tzst"};
  for (const wchar_t* e : kRemoved)
    if (extension.CompareNoCase(e) == 0) return stem;
  for (const wchar_t* e : kTar)
    if (extension.CompareNoCase(e) == 0) return stem + L".tar";
  return archiveFileName;
}
