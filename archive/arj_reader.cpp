// ARJ: a main header, then one local header per member followed by its
// data, and a header of size 0 at the end. Every header is the id 60 EA,
// a 16-bit size, the basic header of that size (fixed fields, then the
// NUL-terminated name and comment), its CRC-32, and extended headers each
// with a 16-bit size (0 ends them) and a CRC-32. Numbers are little-endian.

#include <sys/stat.h>
#include <zlib.h>

#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"

namespace {

constexpr uint64_t kSearchLimit = 131071;
constexpr size_t kMaxBasicHeader = 2600;
constexpr size_t kMinBasicHeader = 30;  // the fixed fields and two NULs
const unsigned char kHeaderId[] = {0x60, 0xEA};

// File types of the basic header.
constexpr unsigned kMainHeader = 2;
constexpr unsigned kDirectory = 3;
constexpr unsigned kVolumeLabel = 4;
constexpr unsigned kChapterLabel = 5;

// Hosts whose access mode is MS-DOS attributes, and the Unix host.
bool IsDosHost(unsigned host) { return host == 0 || host == 5 || host == 10 || host == 11; }
constexpr unsigned kUnixHost = 2;

enum class HeaderRead { kGood, kEnd, kTruncated, kDamaged };

// The header at position into basic (its basic header); position moves past
// the header and its extended headers.
HeaderRead ReadHeader(CRandomFile& file, uint64_t& position, std::vector<unsigned char>& basic) {
  unsigned char lead[4];
  if (!file.ReadExactAt(position, lead, sizeof lead)) return HeaderRead::kTruncated;
  if (std::memcmp(lead, kHeaderId, 2) != 0) return HeaderRead::kDamaged;
  const size_t size = Le16(lead + 2);
  if (size == 0) return HeaderRead::kEnd;
  if (size > kMaxBasicHeader || size < kMinBasicHeader) return HeaderRead::kDamaged;
  basic.resize(size + 4);
  if (!file.ReadExactAt(position + 4, basic.data(), basic.size())) return HeaderRead::kTruncated;
  if (crc32(0L, basic.data(), uInt(size)) != Le32(basic.data() + size)) return HeaderRead::kDamaged;
  basic.resize(size);
  if (basic[0] > size) return HeaderRead::kDamaged;
  position += 4 + size + 4;
  for (;;) {
    unsigned char extended[2];
    if (!file.ReadExactAt(position, extended, sizeof extended)) return HeaderRead::kTruncated;
    position += 2;
    const size_t extendedSize = Le16(extended);
    if (extendedSize == 0) break;
    position += extendedSize + 4;
  }
  return HeaderRead::kGood;
}

bool IsBasicHeaderAt(const unsigned char* p, size_t available) {
  if (available < 4 || std::memcmp(p, kHeaderId, 2) != 0) return false;
  const size_t size = Le16(p + 2);
  if (size < kMinBasicHeader || size > kMaxBasicHeader || available < 4 + size + 4) return false;
  return crc32(0L, p + 4, uInt(size)) == Le32(p + 4 + size);
}

}  // namespace

ReaderResult ReadArjArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  std::vector<unsigned char> start(size_t(std::min<uint64_t>(file.Size(), kSearchLimit + 4 + kMaxBasicHeader + 4)));
  if (!file.ReadExactAt(0, start.data(), start.size())) return ReaderResult::kNotMine;
  int64_t first = -1;
  for (size_t p = 0; p <= kSearchLimit && p + 4 <= start.size(); ++p) {
    if (start[p] == 0x60 && IsBasicHeaderAt(start.data() + p, start.size() - p)) {
      first = int64_t(p);
      break;
    }
  }
  if (first < 0) return ReaderResult::kNotMine;

  context.total = file.Size();
  uint64_t position = uint64_t(first);
  std::vector<unsigned char> basic;
  HeaderRead read = ReadHeader(file, position, basic);
  if (read != HeaderRead::kGood || basic[6] != kMainHeader) {
    if (read == HeaderRead::kTruncated) return ReaderResult::kNotMine;
    context.Report(L"Error in ARJ header");
    return ReaderResult::kFailed;
  }
  for (;;) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position;
    read = ReadHeader(file, position, basic);
    if (read == HeaderRead::kEnd || read == HeaderRead::kTruncated) break;
    if (read == HeaderRead::kDamaged) {
      context.Report(L"Error in ARJ header");
      return ReaderResult::kFailed;
    }
    const unsigned char* h = basic.data();
    const size_t nameAt = h[0];
    const unsigned host = h[3];
    const unsigned type = h[6];
    const uint64_t packedSize = Le32(h + 12);
    if (type != kVolumeLabel && type != kChapterLabel && type != kMainHeader) {
      TArchiveMember member;
      member.path = context.names.Decode(reinterpret_cast<const char*>(h + nameAt), int(basic.size() - nameAt));
      member.directory = type == kDirectory;
      member.size = member.directory ? 0 : Le32(h + 16);
      member.packedSize = packedSize;
      const uint16_t access = Le16(h + 26);
      if (host == kUnixHost) {
        // The Unix host keeps a Unix time, and permissions with type bits of
        // its own.
        member.mtime = Timestamp{0, int64_t(Le32(h + 8))};
        member.mode = uint16_t((access & 07777) | (member.directory ? S_IFDIR : S_IFREG));
      } else {
        member.mtime = DosToTimestamp(Le16(h + 10), Le16(h + 8));
      }
      if (IsDosHost(host)) member.attributes = uint16_t(access & 0x36);
      if (!context.store.AddMember(member)) return ReaderResult::kFailed;
    }
    position += packedSize;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
