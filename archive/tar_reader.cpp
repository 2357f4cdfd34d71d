// TAR: 512-byte header blocks, each followed by the member's data rounded
// up to whole blocks, read through a stream (the plain file, or a gzip or
// bzip2 filter over it). Understands ustar (name prefix), GNU (long names
// and link names in 'L' and 'K' blocks, base-256 numbers, sparse files)
// and pax (path, linkpath, size, mtime, uid and gid records).

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/streams_filters.h"
#include "core/estring.h"

namespace {

constexpr int kBlock = 512;
// Long names and pax headers up to this size are read; more is skipped.
constexpr uint64_t kMaxHeaderData = 1 << 20;
// Member data is skipped in pieces of this size.
constexpr uint64_t kSkipPiece = 16 << 20;

// Header fields: offset and length.
constexpr size_t kNameAt = 0, kNameLength = 100;
constexpr size_t kModeAt = 100, kOwnerAt = 108, kGroupAt = 116, kIdLength = 8;
constexpr size_t kSizeAt = 124, kTimeAt = 136, kNumberLength = 12;
constexpr size_t kChecksumAt = 148, kChecksumLength = 8;
constexpr size_t kTypeAt = 156;
constexpr size_t kLinkAt = 157, kLinkLength = 100;
constexpr size_t kMagicAt = 257;
constexpr size_t kPrefixAt = 345, kPrefixLength = 155;
constexpr size_t kSparseExtendedAt = 482, kSparseRealSizeAt = 483;
constexpr size_t kSparseMoreAt = 504;  // in each extension block of a sparse member

// An octal number (blanks and NULs around it), or GNU base-256 when the
// first byte has its top bit set. False when it does not fit 63 bits.
bool ParseNumber(const unsigned char* field, size_t length, int64_t& value) {
  value = 0;
  if (field[0] & 0x80) {
    const bool negative = field[0] & 0x40;
    uint64_t magnitude = field[0] & 0x3F;
    for (size_t i = 1; i < length; ++i) {
      if (magnitude >> 55) return false;
      magnitude = magnitude << 8 | field[i];
    }
    if (negative) {
      // Two's complement over the whole field.
      const int bits = int(length) * 8 - 2;
      if (bits >= 63) return false;
      value = int64_t(magnitude) - (int64_t(1) << bits);
    } else {
      value = int64_t(magnitude);
    }
    return true;
  }
  size_t i = 0;
  while (i < length && (field[i] == ' ' || field[i] == 0)) ++i;
  uint64_t number = 0;
  for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (number >> 60) return false;
    number = number * 8 + uint64_t(field[i] - '0');
  }
  value = int64_t(number);
  return true;
}

// The sum of the bytes with the checksum field counted as blanks, as
// unsigned bytes (or, as some old writers did, as signed ones).
bool ChecksumMatches(const unsigned char* block) {
  int64_t stored = 0;
  if (!ParseNumber(block + kChecksumAt, kChecksumLength, stored)) return false;
  int64_t sum = 0, signedSum = 0;
  for (int i = 0; i < kBlock; ++i) {
    const unsigned char c = (size_t(i) >= kChecksumAt && size_t(i) < kChecksumAt + kChecksumLength) ? ' ' : block[i];
    sum += c;
    signedSum += static_cast<signed char>(c);
  }
  return stored == sum || stored == signedSum;
}

// A text field up to its NUL.
size_t FieldLength(const unsigned char* field, size_t length) {
  const void* nul = std::memchr(field, 0, length);
  return nul ? size_t(static_cast<const unsigned char*>(nul) - field) : length;
}

struct PaxRecords {
  bool havePath = false, haveLink = false, haveSize = false, haveTime = false, haveOwner = false, haveGroup = false;
  Westring path, link;
  int64_t size = 0;
  Timestamp time{0, 0};
  int64_t owner = 0, group = 0;
};

bool ParseDecimal(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != 0) return false;
  value = parsed;
  return true;
}

// "seconds[.fraction]", possibly negative.
bool ParsePaxTime(const std::string& text, Timestamp& time) {
  const size_t dot = text.find('.');
  int64_t seconds = 0;
  if (!ParseDecimal(text.substr(0, dot), seconds)) return false;
  int32_t nanoseconds = 0;
  if (dot != std::string::npos) {
    int digits = 0;
    for (size_t i = dot + 1; i < text.size() && digits < 9; ++i, ++digits) {
      if (text[i] < '0' || text[i] > '9') return false;
      nanoseconds = nanoseconds * 10 + (text[i] - '0');
    }
    for (; digits < 9; ++digits) nanoseconds *= 10;
    // -1.5 is 1.5 seconds before the epoch.
    if (text[0] == '-' && nanoseconds > 0) {
      seconds -= 1;
      nanoseconds = 1000000000 - nanoseconds;
    }
  }
  time = Timestamp{nanoseconds, seconds};
  return true;
}

// Records "length key=value\n"; the length counts the whole record.
void ParsePax(const std::vector<char>& data, PaxRecords& pax) {
  size_t at = 0;
  while (at < data.size()) {
    size_t i = at, length = 0;
    while (i < data.size() && data[i] >= '0' && data[i] <= '9' && length <= data.size()) {
      length = length * 10 + size_t(data[i] - '0');
      ++i;
    }
    if (i >= data.size() || data[i] != ' ' || length == 0 || length > data.size() - at || at + length <= i + 1) return;
    const size_t recordEnd = at + length - (data[at + length - 1] == '\n' ? 1 : 0);
    const std::string record(data.data() + i + 1, data.data() + recordEnd);
    at += length;
    const size_t equals = record.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = record.substr(0, equals);
    const std::string value = record.substr(equals + 1);
    if (key == "path") {
      pax.path = CArchiveNameDecoder::DecodeUtf8(value.data(), int(value.size()));
      pax.havePath = true;
    } else if (key == "linkpath") {
      pax.link = CArchiveNameDecoder::DecodeUtf8(value.data(), int(value.size()));
      pax.haveLink = true;
    } else if (key == "size") {
      pax.haveSize = ParseDecimal(value, pax.size) && pax.size >= 0;
    } else if (key == "mtime") {
      pax.haveTime = ParsePaxTime(value, pax.time);
    } else if (key == "uid") {
      pax.haveOwner = ParseDecimal(value, pax.owner);
    } else if (key == "gid") {
      pax.haveGroup = ParseDecimal(value, pax.group);
    }
  }
}

// Mode type bits for a type flag, for writers that store permissions only.
uint16_t TypeBits(char type) {
  switch (type) {
    case '2': return S_IFLNK;
    case '3': return S_IFCHR;
    case '4': return S_IFBLK;
    case '5': return S_IFDIR;
    case '6': return S_IFIFO;
    default: return S_IFREG;
  }
}

// Types whose size field says nothing about data blocks that follow.
bool HasNoData(char type) { return type >= '1' && type <= '6'; }

class TarWalker {
 public:
  TarWalker(CArchiveReadContext& context, IStreamRead& stream, CRandomFileStreamRead& fileStream)
      : context_(context), stream_(stream), fileStream_(fileStream) {}

  ReaderResult Run();

 private:
  enum class Step { kGood, kEnd, kError, kCancelled };

  // After a failed read or skip: a real error (damaged compressed data, an
  // I/O error) is reported; running out of data ends the list quietly, so
  // that a truncated archive shows what it has.
  Step Failed() {
    const StreamError& own = stream_.GetError();
    if (own.kind == kStreamErrorDecompression || (own.kind == kStreamErrorFile && own.number != 0)) {
      context_.ReportStream(own);
      return Step::kError;
    }
    const StreamError& file = fileStream_.GetError();
    if (file.kind == kStreamErrorFile && file.number != 0) {
      context_.ReportStream(file);
      return Step::kError;
    }
    return Step::kEnd;
  }
  Step NextBlock() { return stream_.ReadExact(block_, kBlock) ? Step::kGood : Failed(); }
  // Through a filter, skipping means decompressing: a large member is
  // skipped in pieces with a look at the break key between them.
  Step SkipData(uint64_t size) {
    uint64_t left = (size + kBlock - 1) / kBlock * kBlock;
    while (left > 0) {
      const uint64_t piece = std::min(left, kSkipPiece);
      if (!stream_.Skip(int64_t(piece))) return Failed();
      left -= piece;
      if (left > 0 && context_.Cancelled(true)) return Step::kCancelled;
    }
    return Step::kGood;
  }
  // The data of a long-name or pax block: up to kMaxHeaderData bytes kept.
  Step ReadData(uint64_t size, std::vector<char>& data) {
    const uint64_t kept = std::min(size, kMaxHeaderData);
    data.resize(size_t(kept));
    if (!stream_.ReadExact(data.data(), int(kept))) return Failed();
    const uint64_t padded = (size + kBlock - 1) / kBlock * kBlock;
    if (padded > kept && !stream_.Skip(int64_t(padded - kept))) return Failed();
    return Step::kGood;
  }
  ReaderResult Damaged() {
    context_.Report(L"Error in TAR header");
    return ReaderResult::kFailed;
  }
  Westring DecodeName(const unsigned char* field, size_t length) {
    return context_.names.Decode(reinterpret_cast<const char*>(field), int(FieldLength(field, length)));
  }

  CArchiveReadContext& context_;
  IStreamRead& stream_;
  CRandomFileStreamRead& fileStream_;
  unsigned char block_[kBlock];
};

ReaderResult TarWalker::Run() {
  if (!stream_.ReadExact(block_, kBlock) || !ChecksumMatches(block_)) return ReaderResult::kNotMine;
  context_.total = context_.file.Size();
  int members = 0;
  std::vector<char> longName, longLink, data;
  bool haveLongName = false, haveLongLink = false;
  PaxRecords pax;
  for (;;) {
    if (context_.Cancelled()) return ReaderResult::kFailed;
    context_.done = context_.file.Position();
    if (block_[0] == 0) break;
    if (!ChecksumMatches(block_)) return Damaged();
    int64_t size = 0;
    if (!ParseNumber(block_ + kSizeAt, kNumberLength, size) || size < 0) return Damaged();
    const char type = char(block_[kTypeAt]);
    Step step = Step::kGood;
    if (type == 'L' || type == 'K' || type == 'x' || type == 'g' || type == 'V') {
      if (type == 'g' || type == 'V') {
        step = SkipData(uint64_t(size));
      } else {
        step = ReadData(uint64_t(size), data);
        if (step == Step::kGood) {
          if (type == 'L') {
            longName.assign(data.begin(), data.end());
            haveLongName = true;
          } else if (type == 'K') {
            longLink.assign(data.begin(), data.end());
            haveLongLink = true;
          } else {
            ParsePax(data, pax);
          }
        }
      }
      if (step == Step::kGood) step = NextBlock();
      if (step == Step::kError || step == Step::kCancelled) return ReaderResult::kFailed;
      if (step == Step::kEnd) break;
      continue;
    }

    TArchiveMember member;
    if (pax.havePath) {
      member.path = pax.path;
    } else if (haveLongName) {
      member.path = context_.names.Decode(longName.data(), int(longName.size()));
    } else {
      // The prefix field holds the path's start only in POSIX ustar headers;
      // GNU headers keep other fields there.
      const bool ustar = std::memcmp(block_ + kMagicAt, "ustar\0", 6) == 0;
      const size_t prefixLength = ustar ? FieldLength(block_ + kPrefixAt, kPrefixLength) : 0;
      member.path = DecodeName(block_ + kNameAt, kNameLength);
      if (prefixLength > 0) member.path = DecodeName(block_ + kPrefixAt, kPrefixLength) + L"/" + member.path;
    }
    int64_t mode = 0, owner = 0, group = 0, time = 0;
    ParseNumber(block_ + kModeAt, kIdLength, mode);
    ParseNumber(block_ + kOwnerAt, kIdLength, owner);
    ParseNumber(block_ + kGroupAt, kIdLength, group);
    ParseNumber(block_ + kTimeAt, kNumberLength, time);
    if (pax.haveSize) size = pax.size;
    uint64_t dataSize = HasNoData(type) ? 0 : uint64_t(size);
    uint64_t memberSize = uint64_t(size);
    if (type == 'S') {
      int64_t realSize = 0;
      if (ParseNumber(block_ + kSparseRealSizeAt, kNumberLength, realSize) && realSize >= 0 && !pax.haveSize)
        memberSize = uint64_t(realSize);
    }
    member.mode = uint16_t(mode & 0xFFFF);
    if ((member.mode & S_IFMT) == 0) member.mode = uint16_t(member.mode | TypeBits(type));
    // The whole type field: block devices and sockets have 0x4000 set too.
    member.directory = (mode & S_IFMT) == S_IFDIR || type == '5';
    if (type == '2') {
      member.attributes = kArchiveAttrSymlink;
      if (pax.haveLink)
        member.linkTarget = pax.link;
      else if (haveLongLink)
        member.linkTarget = context_.names.Decode(longLink.data(), int(longLink.size()));
      else
        member.linkTarget = DecodeName(block_ + kLinkAt, kLinkLength);
    }
    member.size = member.directory ? 0 : memberSize;
    member.packedSize = (dataSize + kBlock - 1) / kBlock * kBlock + kBlock;
    member.mtime = pax.haveTime ? pax.time : Timestamp{0, time};
    member.owner = uint32_t(pax.haveOwner ? pax.owner : owner);
    member.group = uint32_t(pax.haveGroup ? pax.group : group);
    if (!context_.store.AddMember(member)) return ReaderResult::kFailed;
    ++members;
    haveLongName = haveLongLink = false;
    pax = PaxRecords();

    // An old GNU sparse member: more sparse maps in blocks of their own.
    bool more = type == 'S' && block_[kSparseExtendedAt] != 0;
    while (more && step == Step::kGood) {
      step = NextBlock();
      more = block_[kSparseMoreAt] != 0;
    }
    if (step == Step::kGood) step = SkipData(dataSize);
    if (step == Step::kGood) step = NextBlock();
    if (step == Step::kError || step == Step::kCancelled) return ReaderResult::kFailed;
    if (step == Step::kEnd) break;
  }
  return members > 0 ? ReaderResult::kAccepted : ReaderResult::kNotMine;
}

}  // namespace

ReaderResult ReadTarArchive(CArchiveReadContext& context) {
  CRandomFileStreamRead file(context.file);
  return TarWalker(context, file, file).Run();
}

ReaderResult ReadTarGzipArchive(CArchiveReadContext& context) {
  unsigned char magic[2];
  if (!context.file.ReadExactAt(0, magic, sizeof magic) || magic[0] != 0x1F || magic[1] != 0x8B)
    return ReaderResult::kNotMine;
  CRandomFileStreamRead file(context.file);
  CStreamReadFilterGzip gzip(&file);
  return TarWalker(context, gzip, file).Run();
}

ReaderResult ReadTarBzip2Archive(CArchiveReadContext& context) {
  unsigned char magic[3];
  if (!context.file.ReadExactAt(0, magic, sizeof magic) || std::memcmp(magic, "BZh", 3) != 0)
    return ReaderResult::kNotMine;
  CRandomFileStreamRead file(context.file);
  CStreamReadFilterBZip2 bzip2(&file);
  return TarWalker(context, bzip2, file).Run();
}

namespace {

bool StartsWithMagic(CArchiveReadContext& context, const unsigned char* magic, size_t length) {
  unsigned char head[8];
  return length <= sizeof head && context.file.ReadExactAt(0, head, length) && std::memcmp(head, magic, length) == 0;
}

}  // namespace

ReaderResult ReadTarXzArchive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
  if (!StartsWithMagic(context, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  CRandomFileStreamRead file(context.file);
  CStreamReadFilterXz xz(&file);
  return TarWalker(context, xz, file).Run();
}

ReaderResult ReadTarZstdArchive(CArchiveReadContext& context) {
  static const unsigned char kMagic[] = {0x28, 0xB5, 0x2F, 0xFD};
  if (!StartsWithMagic(context, kMagic, sizeof kMagic)) return ReaderResult::kNotMine;
  CRandomFileStreamRead file(context.file);
  CStreamReadFilterZstd zstd(&file);
  return TarWalker(context, zstd, file).Run();
}
