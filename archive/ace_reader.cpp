// ACE: blocks each made of a 16-bit CRC, a 16-bit size of the rest of the
// header, the header (type, 16-bit flags, with flag 1 a 32-bit size of the
// data after the header) and the data. The first block is the main header
// with the text "**ACE**" at offset 7 of the file; file blocks (type 1)
// hold the packed and original size, an MS-DOS time, the attributes and
// the name. Numbers are little-endian.

#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"

namespace {

const char kSignature[] = "**ACE**";
constexpr size_t kSignatureAt = 7;
constexpr unsigned kMainHeader = 0;
constexpr unsigned kFileHeader = 1;
constexpr unsigned kAddSize = 0x0001;
// Offsets in a file header, counted from its type byte.
constexpr size_t kFileHeaderFixed = 31;

}  // namespace

ReaderResult ReadAceArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  unsigned char head[kSignatureAt + 7];
  if (!file.ReadExactAt(0, head, sizeof head)) return ReaderResult::kNotMine;
  if (std::memcmp(head + kSignatureAt, kSignature, 7) != 0 || head[4] != kMainHeader) return ReaderResult::kNotMine;

  context.total = file.Size();
  uint64_t position = 4 + uint64_t(Le16(head + 2));
  std::vector<unsigned char> header;
  for (;;) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position;
    unsigned char lead[4];
    if (!file.ReadExactAt(position, lead, sizeof lead)) break;
    const size_t size = Le16(lead + 2);
    if (size < 3) {
      context.Report(L"Error in ACE header");
      return ReaderResult::kFailed;
    }
    header.resize(size);
    if (!file.ReadExactAt(position + 4, header.data(), size)) break;
    const unsigned char* h = header.data();
    const unsigned type = h[0];
    const unsigned flags = Le16(h + 1);
    uint64_t dataSize = 0;
    if (flags & kAddSize) {
      if (size < 7) {
        context.Report(L"Error in ACE header");
        return ReaderResult::kFailed;
      }
      dataSize = Le32(h + 3);
    }
    if (type == kFileHeader) {
      if (size < kFileHeaderFixed) {
        context.Report(L"Error in ACE header");
        return ReaderResult::kFailed;
      }
      const size_t nameLength = Le16(h + 29);
      if (kFileHeaderFixed + nameLength > size) {
        context.Report(L"Error in ACE header");
        return ReaderResult::kFailed;
      }
      TArchiveMember member;
      member.path = context.names.Decode(reinterpret_cast<const char*>(h + kFileHeaderFixed), int(nameLength));
      member.packedSize = Le32(h + 3);
      member.size = Le32(h + 7);
      member.mtime = DosToTimestamp(Le16(h + 13), Le16(h + 11));
      const uint32_t attributes = Le32(h + 15);
      member.attributes = uint16_t(attributes & 0x36);
      member.directory = (attributes & 0x10) != 0;
      if (member.directory) member.size = 0;
      if (!context.store.AddMember(member)) return ReaderResult::kFailed;
    }
    position += 4 + size + dataSize;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
