// LHarc / LHA: member headers of levels 0, 1 and 2 one after the other,
// each followed by the member's data; a 0 byte where a header would start
// ends the archive. Level 1 and 2 headers carry extended headers (type,
// data, size of the next one) for long names, directories, Unix modes,
// owners and times. Numbers are little-endian.

#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"

namespace {

constexpr uint64_t kSearchLimit = 65535;
constexpr size_t kBaseHeader = 22;  // up to and including the name length byte (levels 0 and 1)

// Extended header types.
constexpr unsigned kExtFileName = 0x01;
constexpr unsigned kExtDirectory = 0x02;
constexpr unsigned kExtDosAttributes = 0x40;
constexpr unsigned kExtUnixMode = 0x50;
constexpr unsigned kExtUnixIds = 0x51;
constexpr unsigned kExtUnixTime = 0x54;

bool IsMethod(const unsigned char* h) { return h[2] == '-' && h[3] == 'l' && h[4] == 'h' && h[6] == '-'; }

// Whether the bytes at h (available of them) start a plausible header.
bool IsHeader(const unsigned char* h, size_t available) {
  if (available < kBaseHeader || !IsMethod(h)) return false;
  const unsigned level = h[20];
  if (level == 0 || level == 1) {
    const size_t total = size_t(h[0]) + 2;
    if (total < kBaseHeader + h[21] + 2 || total > available) return false;
    unsigned sum = 0;
    for (size_t i = 2; i < total; ++i) sum += h[i];
    return (sum & 0xFF) == h[1];
  }
  if (level == 2) return Le16(h) >= 26;
  return false;
}

// Names and directories use 0xFF or '\\' between components.
void AppendPathBytes(std::vector<char>& out, const unsigned char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) out.push_back(bytes[i] == 0xFF || bytes[i] == '\\' ? '/' : char(bytes[i]));
}

struct LhaFields {
  std::vector<char> name;
  std::vector<char> directory;
  bool haveName = false;
  bool haveDirectory = false;
  uint16_t attributes = 0;
  uint16_t mode = 0;
  bool haveIds = false;
  uint32_t owner = 0, group = 0;
  bool haveUnixTime = false;
  int64_t unixTime = 0;
};

// One extended header's type byte and data.
void TakeExtended(unsigned type, const unsigned char* data, size_t length, LhaFields& fields) {
  switch (type) {
    case kExtFileName:
      fields.name.clear();
      AppendPathBytes(fields.name, data, length);
      fields.haveName = true;
      break;
    case kExtDirectory:
      fields.directory.clear();
      AppendPathBytes(fields.directory, data, length);
      fields.haveDirectory = true;
      break;
    case kExtDosAttributes:
      if (length >= 2) fields.attributes = Le16(data);
      break;
    case kExtUnixMode:
      if (length >= 2) fields.mode = Le16(data);
      break;
    case kExtUnixIds:
      if (length >= 4) {
        fields.group = Le16(data);
        fields.owner = Le16(data + 2);
        fields.haveIds = true;
      }
      break;
    case kExtUnixTime:
      if (length >= 4) {
        fields.unixTime = Le32(data);
        fields.haveUnixTime = true;
      }
      break;
    default:
      break;
  }
}

enum class Walk { kGood, kTruncated, kDamaged };

// Extended headers from offset at, the first of size first; each ends with
// the size of the next. limit bounds where they may lie (level 2: inside
// the header). Adds up their sizes in total.
Walk WalkExtended(CRandomFile& file, uint64_t at, size_t first, uint64_t limit, LhaFields& fields, uint64_t& total) {
  std::vector<unsigned char> ext;
  size_t size = first;
  total = 0;
  while (size != 0) {
    if (size < 3 || at + size > limit) return Walk::kDamaged;
    ext.resize(size);
    if (!file.ReadExactAt(at, ext.data(), size)) return Walk::kTruncated;
    TakeExtended(ext[0], ext.data() + 1, size - 3, fields);
    total += size;
    at += size;
    size = Le16(ext.data() + size - 2);
  }
  return Walk::kGood;
}

}  // namespace

ReaderResult ReadLharcArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  // The first header: at the start, or after a self-extractor's code.
  std::vector<unsigned char> start(size_t(std::min<uint64_t>(file.Size(), kSearchLimit + 258)));
  if (!file.ReadExactAt(0, start.data(), start.size())) return ReaderResult::kNotMine;
  int64_t first = -1;
  for (size_t p = 0; p <= kSearchLimit && p + kBaseHeader <= start.size(); ++p) {
    if (start[p + 2] == '-' && IsHeader(start.data() + p, start.size() - p)) {
      first = int64_t(p);
      break;
    }
  }
  if (first < 0) return ReaderResult::kNotMine;

  context.total = file.Size();
  uint64_t position = uint64_t(first);
  std::vector<unsigned char> header;
  for (;;) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position;
    unsigned char base[kBaseHeader + 4];
    const int64_t got = file.ReadAt(position, base, sizeof base);
    if (got <= 0 || base[0] == 0) break;
    if (got < int64_t(kBaseHeader)) break;
    if (!IsMethod(base)) {
      context.Report(L"Error in LHARC header");
      return ReaderResult::kFailed;
    }
    const unsigned level = base[20];
    LhaFields fields;
    TArchiveMember member;
    uint64_t next = 0;
    if (level == 0 || level == 1) {
      const size_t total = size_t(base[0]) + 2;
      header.resize(total);
      if (!file.ReadExactAt(position, header.data(), total)) break;
      if (!IsHeader(header.data(), total) || (level == 1 && total < kBaseHeader + header[21] + 5)) {
        context.Report(L"Error in LHARC header");
        return ReaderResult::kFailed;
      }
      const unsigned char* h = header.data();
      const size_t nameLength = h[21];
      AppendPathBytes(fields.name, h + kBaseHeader, nameLength);
      fields.attributes = h[19];
      member.mtime = DosToTimestamp(Le16(h + 17), Le16(h + 15));
      uint64_t dataSize = Le32(h + 7);
      if (level == 0) {
        // An optional extension after the CRC: 'U' for Unix, with its time,
        // mode and ids.
        const size_t extension = kBaseHeader + nameLength + 2;
        if (total >= extension + 12 && h[extension] == 'U') {
          fields.unixTime = Le32(h + extension + 2);
          fields.haveUnixTime = true;
          fields.mode = Le16(h + extension + 6);
          fields.owner = Le16(h + extension + 8);
          fields.group = Le16(h + extension + 10);
          fields.haveIds = true;
        }
        next = position + total + dataSize;
      } else {
        // The data size counts the extended headers that follow too.
        uint64_t extended = 0;
        const Walk walk = WalkExtended(file, position + total, Le16(h + total - 2), position + total + dataSize,
                                       fields, extended);
        if (walk == Walk::kTruncated) break;
        if (walk == Walk::kDamaged) {
          context.Report(L"Error in LHARC header");
          return ReaderResult::kFailed;
        }
        next = position + total + dataSize;
        dataSize -= extended;
      }
      member.packedSize = dataSize;
    } else if (level == 2) {
      const size_t total = Le16(base);
      if (total < 26) {
        context.Report(L"Error in LHARC header");
        return ReaderResult::kFailed;
      }
      header.resize(total);
      if (!file.ReadExactAt(position, header.data(), total)) break;
      const unsigned char* h = header.data();
      fields.unixTime = Le32(h + 15);
      fields.haveUnixTime = true;
      uint64_t extended = 0;
      const Walk walk = WalkExtended(file, position + 26, Le16(h + 24), position + total, fields, extended);
      if (walk == Walk::kTruncated) break;
      if (walk == Walk::kDamaged) {
        context.Report(L"Error in LHARC header");
        return ReaderResult::kFailed;
      }
      member.packedSize = Le32(h + 7);
      next = position + total + member.packedSize;
    } else {
      context.Report(L"Error in LHARC header");
      return ReaderResult::kFailed;
    }
    const unsigned char* method = header.data() + 2;
    member.size = Le32(header.data() + 11);
    member.directory = std::memcmp(method, "-lhd-", 5) == 0 || (fields.attributes & 0x10);
    std::vector<char> path = fields.directory;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.insert(path.end(), fields.name.begin(), fields.name.end());
    member.path = context.names.Decode(path.data(), int(path.size()));
    member.attributes = uint16_t(fields.attributes & 0x36);
    member.mode = fields.mode;
    if (fields.haveIds) {
      member.owner = fields.owner;
      member.group = fields.group;
    }
    if (fields.haveUnixTime) member.mtime = Timestamp{0, fields.unixTime};
    if (member.directory) member.size = 0;
    if (!context.store.AddMember(member)) return ReaderResult::kFailed;
    if (next <= position) break;
    position = next;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
