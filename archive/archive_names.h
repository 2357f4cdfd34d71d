// Member names of archives: narrow names to wide text, the order of member
// paths, and the name of the one member of a compressed single file.
#pragma once

#include <cstdint>
#include <memory>

#include "core/westring.h"

// Turns stored narrow names into wide text with the code page set for
// archive names. Code page 0 reads names as UTF-8, which is what tar, zip
// and 7z write on this system; bytes that are not UTF-8 become escapes that
// encode back to the same bytes (core/utf8.h), so that a name can be handed
// to an archiver again. Another code page goes through iconv, once per byte
// value when the code page has one byte per character.
class CArchiveNameDecoder {
 public:
  explicit CArchiveNameDecoder(int codePage);
  ~CArchiveNameDecoder();
  CArchiveNameDecoder(const CArchiveNameDecoder&) = delete;
  CArchiveNameDecoder& operator=(const CArchiveNameDecoder&) = delete;

  int CodePage() const noexcept { return codePage_; }

  // The name ends at length bytes or at the first NUL, whichever is first.
  Westring Decode(const char* bytes, int length) const;
  // Names the format marks as UTF-8 (the ZIP flag, pax headers).
  static Westring DecodeUtf8(const char* bytes, int length);

 private:
  int codePage_;
  // Byte 0x80 + i gives table_[i]; null when the code page is not one byte
  // per character (or is 0).
  std::shared_ptr<const wchar_t[]> table_;
};

// Member paths in archive order: character by character, with '/' ranking
// below every other character, so that a directory's whole subtree follows
// the directory itself without a gap.
int CompareArchivePaths(const wchar_t* a, const wchar_t* b) noexcept;

// The member name of a GZIP, BZIP2, XZ or ZSTD file: its file name with the
// extension "gz", "bz2", "xz" or "zst" removed, and "tgz", "tbz", "tbz2",
// "txz" or "tzst" replaced by "tar" (compared without case). Other names
// stay whole.
Westring SingleMemberName(const Westring& archiveFileName);
