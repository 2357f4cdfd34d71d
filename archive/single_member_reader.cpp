// GZIP, BZIP2, XZ and ZSTD files that are not tar archives: one member named
// after the file, with the file's time. Only gzip records the original
// size (modulo 4 GiB, in its last four bytes).

#include "archive/archive_reader.h"

namespace {

constexpr uint64_t kGzipMinimum = 18;  // a 10-byte header and the 8-byte trailer

ReaderResult AddOnlyMember(CArchiveReadContext& context, uint64_t size) {
  TArchiveMember member;
  member.path = SingleMemberName(context.FileName());
  member.size = size;
  member.packedSize = context.file.Size();
  member.mtime = context.file.ModificationTime();
  if (!context.store.AddMember(member)) return ReaderResult::kFailed;
  return ReaderResult::kAccepted;
}

bool StartsWith(CRandomFile& file, const unsigned char* magic, size_t length) {
  unsigned char head[8];
  return length <= sizeof head && file.ReadExactAt(0, head, length) && std::memcmp(head, magic, length) == 0;
}

}  // namespace

ReaderResult ReadGzipArchive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {0x1F, 0x8B};
  if (!StartsWith(context.file, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  uint64_t size = kUnknownArchiveSize;
  unsigned char trailer[4];
  if (context.file.Size() >= kGzipMinimum && context.file.ReadExactAt(context.file.Size() - 4, trailer, 4))
    size = Le32(trailer);
  return AddOnlyMember(context, size);
}

ReaderResult ReadBzip2Archive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {'B', 'Z', 'h'};
  if (!StartsWith(context.file, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  return AddOnlyMember(context, kUnknownArchiveSize);
}

ReaderResult ReadXzArchive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
  if (!StartsWith(context.file, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  return AddOnlyMember(context, kUnknownArchiveSize);
}

ReaderResult ReadZstdArchive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {0x28, 0xB5, 0x2F, 0xFD};
  if (!StartsWith(context.file, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  return AddOnlyMember(context, kUnknownArchiveSize);
}
