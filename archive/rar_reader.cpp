// RAR 4 block format: a marker block, the archive header, then blocks each
// with a 7-byte header (CRC, type, flags, size) and, with flag 0x8000, a
// 32-bit size of data that follows the header. Numbers are little-endian.
// RAR 5 archives (a different block format behind a marker whose seventh
// byte is 1) are recognised and reported as not readable.

#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"

namespace {

const unsigned char kMarker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr size_t kMarkerSize = sizeof kMarker;
constexpr uint64_t kSearchStart = 7;
constexpr uint64_t kSearchPositions = 131065;
constexpr unsigned kArchiveHeader = 0x73;
constexpr unsigned kFileHeader = 0x74;
constexpr unsigned kEndOfArchive = 0x7B;
constexpr unsigned kLongBlock = 0x8000;
constexpr unsigned kLargeFile = 0x100;
constexpr unsigned kUnicodeName = 0x200;
constexpr unsigned kDirectoryBits = 0xE0;
constexpr unsigned kEncryptedHeaders = 0x0080;  // of the archive header
constexpr size_t kMaxFileHeader = 8192;
constexpr size_t kFileHeaderFixed = 32;
constexpr int kMaxNameCharacters = 8192;

// The RAR 5 marker: the RAR 4 one with 1 in its seventh byte, then 0.
bool IsRar5Marker(const unsigned char* bytes) {
  return std::memcmp(bytes, kMarker, 6) == 0 && bytes[6] == 1 && bytes[7] == 0;
}

void AppendUtf16(Westring& out, uint32_t unit, uint32_t& pendingHigh) {
  if (unit >= 0xD800 && unit < 0xDC00) {
    pendingHigh = unit;
    return;
  }
  if (unit >= 0xDC00 && unit < 0xE000 && pendingHigh != 0) {
    out.Append(wchar_t(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00)));
    pendingHigh = 0;
    return;
  }
  pendingHigh = 0;
  out.Append(wchar_t(unit));
}

}  // namespace

// RAR's compressed form of a UTF-16 name, stored after the narrow name and
// a NUL: a high byte, then groups of four 2-bit operations, each flag byte
// followed by the bytes of its operations: 0 one byte (high byte 0), 1 one
// byte with the stored high byte, 2 a full 16-bit unit, 3 a run copied from
// the narrow name (a length byte; with its bit 7 a correction byte added
// to each copied byte, which then takes the stored high byte).
Westring DecodeRarUnicodeName(const unsigned char* narrow, size_t narrowLength, const unsigned char* encoded,
                              size_t encodedLength) {
  Westring out;
  if (encodedLength == 0) return out;
  size_t at = 0;
  const uint32_t high = uint32_t(encoded[at++]) << 8;
  unsigned flags = 0;
  int flagBits = 0;
  uint32_t pendingHigh = 0;
  int produced = 0;
  while (at < encodedLength && produced < kMaxNameCharacters) {
    if (flagBits == 0) {
      flags = encoded[at++];
      flagBits = 8;
      if (at >= encodedLength) break;
    }
    flagBits -= 2;
    switch ((flags >> flagBits) & 3) {
      case 0:
        AppendUtf16(out, encoded[at++], pendingHigh);
        ++produced;
        break;
      case 1:
        AppendUtf16(out, encoded[at++] | high, pendingHigh);
        ++produced;
        break;
      case 2:
        if (at + 1 >= encodedLength) return out;
        AppendUtf16(out, uint32_t(encoded[at]) | uint32_t(encoded[at + 1]) << 8, pendingHigh);
        at += 2;
        ++produced;
        break;
      default: {
        int length = encoded[at++];
        if (length & 0x80) {
          if (at >= encodedLength) return out;
          const unsigned correction = encoded[at++];
          for (length = (length & 0x7F) + 2; length > 0 && produced < kMaxNameCharacters; --length) {
            if (size_t(produced) >= narrowLength) return out;
            AppendUtf16(out, ((narrow[produced] + correction) & 0xFF) | high, pendingHigh);
            ++produced;
          }
        } else {
          for (length += 2; length > 0 && produced < kMaxNameCharacters; --length) {
            if (size_t(produced) >= narrowLength) return out;
            AppendUtf16(out, narrow[produced], pendingHigh);
            ++produced;
          }
        }
        break;
      }
    }
  }
  return out;
}

ReaderResult ReadRarArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  unsigned char head[8] = {};
  if (file.ReadAt(0, head, sizeof head) < int64_t(kMarkerSize)) return ReaderResult::kNotMine;
  uint64_t start = 0;
  if (IsRar5Marker(head)) {
    context.Report(L"RAR 5 archives cannot be listed (only RAR 4 and older)");
    return ReaderResult::kFailed;
  }
  if (std::memcmp(head, kMarker, kMarkerSize) != 0) {
    if (head[0] != 'M' || head[1] != 'Z') return ReaderResult::kNotMine;
    const int64_t at = FindInFileStart(file, kSearchStart, kSearchStart + kSearchPositions, kMarker, 6);
    if (at < 0) return ReaderResult::kNotMine;
    unsigned char found[8] = {};
    file.ReadAt(uint64_t(at), found, sizeof found);
    if (IsRar5Marker(found)) {
      context.Report(L"RAR 5 archives cannot be listed (only RAR 4 and older)");
      return ReaderResult::kFailed;
    }
    if (found[6] != 0) return ReaderResult::kNotMine;
    start = uint64_t(at);
  }

  uint64_t position = start + kMarkerSize;
  unsigned char block[7];
  if (!file.ReadExactAt(position, block, sizeof block) || block[2] != kArchiveHeader) return ReaderResult::kNotMine;
  if (Le16(block + 3) & kEncryptedHeaders) {
    context.Report(L"RAR archive with encrypted headers, cannot read file list");
    return ReaderResult::kFailed;
  }

  context.total = file.Size();
  std::vector<unsigned char> header;
  for (;;) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position;
    // A read that fails ends the list: a truncated archive shows what it has.
    if (!file.ReadExactAt(position, block, sizeof block)) break;
    const unsigned type = block[2];
    const unsigned flags = Le16(block + 3);
    const size_t size = Le16(block + 5);
    if (size < 7) {
      context.Report(L"Error in RAR header");
      return ReaderResult::kFailed;
    }
    uint64_t dataSize = 0;
    if (flags & kLongBlock) {
      unsigned char add[4];
      if (!file.ReadExactAt(position + 7, add, sizeof add)) break;
      dataSize = Le32(add);
    }
    if (type == kEndOfArchive) break;
    if (type == kFileHeader) {
      if (size > kMaxFileHeader || size < kFileHeaderFixed) {
        context.Report(L"Error in RAR header");
        return ReaderResult::kFailed;
      }
      header.resize(size);
      if (!file.ReadExactAt(position, header.data(), size)) break;
      const unsigned char* h = header.data();
      uint64_t packedSize = Le32(h + 7);
      uint64_t unpackedSize = Le32(h + 11);
      const unsigned host = h[15];
      const size_t nameLength = Le16(h + 26);
      const uint32_t attributes = Le32(h + 28);
      size_t nameAt = kFileHeaderFixed;
      if (flags & kLargeFile) {
        if (size < 40) {
          context.Report(L"Error in RAR header");
          return ReaderResult::kFailed;
        }
        packedSize |= uint64_t(Le32(h + 32)) << 32;
        unpackedSize |= uint64_t(Le32(h + 36)) << 32;
        nameAt = 40;
      }
      if (nameAt + nameLength > size) {
        context.Report(L"Error in RAR header");
        return ReaderResult::kFailed;
      }
      const unsigned char* name = h + nameAt;
      TArchiveMember member;
      if (flags & kUnicodeName) {
        const auto* nul = static_cast<const unsigned char*>(std::memchr(name, 0, nameLength));
        if (nul == nullptr) {
          // Without the NUL the whole field is UTF-8 (newer writers).
          member.path = CArchiveNameDecoder::DecodeUtf8(reinterpret_cast<const char*>(name), int(nameLength));
        } else {
          const size_t narrowLength = size_t(nul - name);
          member.path = DecodeRarUnicodeName(name, narrowLength, nul + 1, nameLength - narrowLength - 1);
          if (member.path.IsEmpty())
            member.path = context.names.Decode(reinterpret_cast<const char*>(name), int(narrowLength));
        }
      } else {
        member.path = context.names.Decode(reinterpret_cast<const char*>(name), int(nameLength));
      }
      member.size = unpackedSize;
      member.packedSize = packedSize;
      member.mtime = DosToTimestamp(Le16(h + 22), Le16(h + 20));
      if (host <= 2) member.attributes = uint16_t(attributes & 0x36);
      if (host == 3) member.mode = uint16_t(attributes);
      member.directory = (flags & kDirectoryBits) == kDirectoryBits;
      if (!context.store.AddMember(member)) return ReaderResult::kFailed;
      // The data size at offset 7 is the packed size's low half.
      if (flags & kLongBlock) dataSize = packedSize;
    }
    position += size + dataSize;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
