// ZIP: the central directory, found through the end-of-central-directory
// record (and the ZIP64 locator when the offset does not fit 32 bits).
// Local headers are not read at all. Numbers are little-endian.

#include <sys/stat.h>
#include <zlib.h>

#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"

namespace {

constexpr uint32_t kMaxPrefix = 131071;     // where a self-extractor's ZIP data may start
// Positions searched for the end record: its 22 bytes and the longest
// comment it can carry, so that an archive with a 65,535-byte comment is
// found too.
constexpr uint32_t kEndSearch = 65535 + 22;
constexpr uint32_t kMaxNameLength = 8191;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;

const unsigned char kLocalSignature[] = {'P', 'K', 3, 4};
const unsigned char kEndSignature[] = {'P', 'K', 5, 6};
const unsigned char kCentralSignature[] = {'P', 'K', 1, 2};
const unsigned char kZip64EndSignature[] = {'P', 'K', 6, 6};
const unsigned char kZip64LocatorSignature[] = {'P', 'K', 6, 7};

bool Is(const unsigned char* bytes, const unsigned char (&signature)[4]) {
  return std::memcmp(bytes, signature, 4) == 0;
}

// Hosts whose external attributes are MS-DOS attributes: MS-DOS, OS/2,
// Windows NTFS, VFAT.
bool IsDosHost(unsigned host) { return host == 0 || host == 6 || host == 10 || host == 14; }
constexpr unsigned kUnixHost = 3;

// The position of the end record: searched backwards from the last byte,
// the position being that of the signature's last byte.
int64_t FindEndRecord(CRandomFile& file) {
  const uint64_t size = file.Size();
  if (size < 4) return -1;
  const uint64_t span = std::min<uint64_t>(size, kEndSearch + 3);
  std::vector<unsigned char> tail(static_cast<size_t>(span));
  const uint64_t start = size - span;
  if (!file.ReadExactAt(start, tail.data(), tail.size())) return -1;
  for (int64_t last = int64_t(span) - 1, tried = 0; last >= 3 && tried < kEndSearch; --last, ++tried) {
    const unsigned char* p = tail.data() + last - 3;
    if (p[3] == 6 && Is(p, kEndSignature)) return int64_t(start) + last - 3;
  }
  return -1;
}

// Unix ids of the 0x7875 field: a length byte and up to 4 of its bytes.
bool TakeUnixId(const unsigned char* data, size_t length, size_t& at, uint32_t& id) {
  if (at >= length) return false;
  const size_t size = data[at++];
  if (at + size > length) return false;
  id = 0;
  for (size_t i = 0; i < size && i < 4; ++i) id |= uint32_t(data[at + i]) << (8 * i);
  at += size;
  return true;
}

struct CentralFields {
  uint64_t size;
  uint64_t packedSize;
  bool haveUnixTime = false;
  int64_t unixTime = 0;
  bool haveUnicodeName = false;
  Westring unicodeName;
};

void ReadExtraFields(const unsigned char* extra, size_t length, const std::vector<char>& rawName,
                     TArchiveMember& member, CentralFields& fields) {
  for (size_t i = 0; i + 4 <= length;) {
    const unsigned id = Le16(extra + i);
    const size_t size = Le16(extra + i + 2);
    const unsigned char* data = extra + i + 4;
    if (i + 4 + size > length) break;
    i += 4 + size;
    switch (id) {
      case 0x0001: {
        // ZIP64: only the header's sizes that overflowed are here, in order.
        size_t at = 0;
        if (fields.size == 0xFFFFFFFFu && at + 8 <= size) {
          fields.size = Le64(data + at);
          at += 8;
        }
        if (fields.packedSize == 0xFFFFFFFFu && at + 8 <= size) fields.packedSize = Le64(data + at);
        break;
      }
      case 0x000D:  // PKWARE Unix
        if (size >= 12 && size <= 256) {
          member.owner = Le16(data + 8);
          member.group = Le16(data + 10);
        }
        break;
      case 0x7875: {  // Info-ZIP Unix ids, version 1
        size_t at = 1;
        if (size >= 1 && size <= 256 && data[0] == 1) {
          uint32_t owner = 0, group = 0;
          if (TakeUnixId(data, size, at, owner)) member.owner = owner;
          if (TakeUnixId(data, size, at, group)) member.group = group;
        }
        break;
      }
      case 0x5455:  // extended time stamp: the modification time in UTC, to the second
        if (size >= 5 && (data[0] & 1)) {
          fields.haveUnixTime = true;
          fields.unixTime = int64_t(Le32(data + 1));
        }
        break;
      case 0x7075:  // Info-ZIP Unicode path: valid while the CRC of the stored name matches
        if (size >= 5 && data[0] == 1) {
          const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(rawName.data()), uInt(rawName.size()));
          if (Le32(data + 1) == uint32_t(crc)) {
            fields.haveUnicodeName = true;
            fields.unicodeName =
                CArchiveNameDecoder::DecodeUtf8(reinterpret_cast<const char*>(data + 5), int(size - 5));
          }
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

ReaderResult ReadZipArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  unsigned char head[8];
  if (!file.ReadExactAt(0, head, sizeof head)) return ReaderResult::kNotMine;
  uint64_t prefix = 0;
  if (Is(head, kLocalSignature) || Is(head, kEndSignature) || Is(head + 4, kLocalSignature)) {
  } else if (head[0] == 'M' && head[1] == 'Z') {
    const int64_t at = FindInFileStart(file, 8, kMaxPrefix + 1, kLocalSignature, 4);
    if (at < 0) return ReaderResult::kNotMine;
    prefix = uint64_t(at);
  } else {
    return ReaderResult::kNotMine;
  }

  const int64_t endRecord = FindEndRecord(file);
  if (endRecord < 0) {
    // An executable that merely holds the four bytes somewhere is no
    // damaged archive.
    if (prefix > 0) return ReaderResult::kNotMine;
    context.Report(L"Central directory not found in");
    return ReaderResult::kFailed;
  }
  const uint64_t endPosition = uint64_t(endRecord);
  unsigned char end[kEndRecordSize];
  if (!file.ReadExactAt(endPosition, end, sizeof end)) {
    context.Report(L"ZIP corrupt, cannot read file list");
    return ReaderResult::kFailed;
  }
  uint64_t directory = Le32(end + 16);
  if (directory == 0xFFFFFFFFu && endPosition >= 20) {
    unsigned char locator[20];
    if (file.ReadExactAt(endPosition - 20, locator, sizeof locator) && Is(locator, kZip64LocatorSignature)) {
      unsigned char record[56];
      if (file.ReadExactAt(Le64(locator + 8), record, sizeof record) && Is(record, kZip64EndSignature))
        directory = Le64(record + 48);
    }
  }
  if (directory >= file.Size()) {
    context.Report(L"ZIP corrupt, nonsense header read");
    return ReaderResult::kFailed;
  }

  context.total = endPosition > directory ? endPosition - directory : 0;
  uint64_t position = directory;
  bool readAny = false;
  bool triedPrefix = false;
  std::vector<char> rawName;
  std::vector<unsigned char> extra;
  while (position < endPosition) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position - directory;
    unsigned char header[kCentralHeaderSize];
    const int64_t got = file.ReadAt(position, header, sizeof header);
    if (got != int64_t(sizeof header) || !Is(header, kCentralSignature)) {
      // A self-extractor whose offsets count from the start of its ZIP data.
      if (!readAny && prefix > 0 && !triedPrefix) {
        triedPrefix = true;
        position = directory + prefix;
        continue;
      }
      if (!readAny && triedPrefix) return ReaderResult::kNotMine;
      if (got >= 4 && Is(header, kZip64EndSignature)) break;
      context.Report(L"ZIP corrupt, bad central directory");
      return ReaderResult::kFailed;
    }
    readAny = true;
    const unsigned flags = Le16(header + 8);
    const unsigned host = header[5];
    const uint16_t dosTime = Le16(header + 12);
    const uint16_t dosDate = Le16(header + 14);
    const size_t nameLength = Le16(header + 28);
    const size_t extraLength = Le16(header + 30);
    const size_t commentLength = Le16(header + 32);
    const uint32_t external = Le32(header + 38);
    if (nameLength > kMaxNameLength) {
      context.Report(L"ZIP corrupt, cannot read file list");
      return ReaderResult::kFailed;
    }
    rawName.resize(nameLength);
    extra.resize(extraLength);
    if (!file.ReadExactAt(position + kCentralHeaderSize, rawName.data(), nameLength) ||
        !file.ReadExactAt(position + kCentralHeaderSize + nameLength, extra.data(), extraLength)) {
      context.Report(L"ZIP corrupt, cannot read file list");
      return ReaderResult::kFailed;
    }

    TArchiveMember member;
    CentralFields fields;
    fields.packedSize = Le32(header + 20);
    fields.size = Le32(header + 24);
    ReadExtraFields(extra.data(), extraLength, rawName, member, fields);
    if (fields.haveUnicodeName)
      member.path = fields.unicodeName;
    else if (flags & 0x800)  // the name is UTF-8
      member.path = CArchiveNameDecoder::DecodeUtf8(rawName.data(), int(nameLength));
    else
      member.path = context.names.Decode(rawName.data(), int(nameLength));
    member.size = fields.size;
    member.packedSize = fields.packedSize;
    member.mtime = fields.haveUnixTime ? Timestamp{0, fields.unixTime} : DosToTimestamp(dosDate, dosTime);
    if (host == kUnixHost) {
      member.mode = uint16_t(external >> 16);
      if (S_ISDIR(member.mode)) member.directory = true;
      // The link's target is the member's data, which a listing does not read.
      if (S_ISLNK(member.mode)) member.attributes |= kArchiveAttrSymlink;
    } else if (IsDosHost(host)) {
      member.attributes = uint16_t(external & 0x36);
      if (external & 0x10) member.directory = true;
    }
    if (!context.store.AddMember(member)) return ReaderResult::kFailed;
    position += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
