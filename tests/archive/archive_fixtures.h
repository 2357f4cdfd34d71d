// Archives written byte by byte from the formats' published layouts, for
// the formats no archiver program here can write (RAR, ACE, HA, LHA) and
// for headers no archiver would write (sizes beyond 4 GiB in a small file,
// damaged or hostile entries). Shared by the tests and the fuzzer's seeds.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixture {

// Little-endian bytes appended to a string.
class Bytes {
 public:
  Bytes& U8(unsigned v) { data_.push_back(char(v & 0xFF)); return *this; }
  Bytes& U16(unsigned v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
  Bytes& Text(const std::string& text) { data_ += text; return *this; }
  Bytes& Zeros(size_t count) { data_.append(count, '\0'); return *this; }
  size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }
  std::string& Data() { return data_; }

 private:
  std::string data_;
};

inline uint32_t Crc32(const std::string& bytes) {
  return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

inline void Put16(std::string& s, size_t at, unsigned v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// An MS-DOS date and time word: 2021-06-15 12:34:56.
constexpr uint16_t kDosDate = (2021 - 1980) << 9 | 6 << 5 | 15;
constexpr uint16_t kDosTime = 12 << 11 | 34 << 5 | 56 / 2;

// ---------------------------------------------------------------- RAR 4

struct RarMember {
  std::string name;              // the narrow name field (before a NUL for Unicode names)
  std::string data;
  bool directory = false;
  std::string unicode;           // the bytes after the NUL of a Unicode name (flag 0x200)
  bool unicodeFlag = false;      // flag 0x200 (set by a non-empty unicode too)
  unsigned host = 3;             // Unix
  uint32_t attributes = 0100644;
  uint64_t declaredSize = 0;     // above 4 GiB: flag 0x100 with the high halves
};

inline std::string RarBlock(unsigned type, unsigned flags, const std::string& rest) {
  std::string header;
  header.push_back(char(type));
  header.push_back(char(flags & 0xFF));
  header.push_back(char(flags >> 8));
  const unsigned size = unsigned(rest.size() + 7);
  header.push_back(char(size & 0xFF));
  header.push_back(char(size >> 8));
  header += rest;
  Bytes block;
  block.U16(Crc32(header) & 0xFFFF);
  return block.Data() + header;
}

inline const std::string& RarMarker() {
  static const std::string marker("Rar!\x1A\x07\x00", 7);
  return marker;
}

inline std::string RarArchive(const std::vector<RarMember>& members, bool endBlock = true) {
  std::string out = RarMarker();
  out += RarBlock(0x73, 0, Bytes().U16(0).U32(0).Data());
  for (const RarMember& m : members) {
    const bool unicode = m.unicodeFlag || !m.unicode.empty();
    const bool large = m.declaredSize > 0xFFFFFFFFull;
    std::string name = m.name;
    if (!m.unicode.empty()) name += std::string(1, '\0') + m.unicode;
    unsigned flags = 0x8000 | (m.directory ? 0xE0 : 0) | (large ? 0x100 : 0) | (unicode ? 0x200 : 0);
    const uint64_t size = m.declaredSize ? m.declaredSize : m.data.size();
    Bytes rest;
    rest.U32(uint32_t(m.data.size())).U32(uint32_t(size)).U8(m.host).U32(Crc32(m.data));
    rest.U16(kDosTime).U16(kDosDate).U8(20).U8(0x30).U16(unsigned(name.size())).U32(m.attributes);
    if (large) rest.U32(0).U32(uint32_t(size >> 32));
    rest.Text(name);
    out += RarBlock(0x74, flags, rest.Data());
    out += m.data;
  }
  if (endBlock) out += RarBlock(0x7B, 0x4000, "");
  return out;
}

// ---------------------------------------------------------------- ACE

struct AceMember {
  std::string name;
  std::string data;
  uint32_t attributes = 0x20;  // 0x10: a directory
};

inline std::string AceBlock(const std::string& header) {
  Bytes block;
  block.U16(Crc32(header) & 0xFFFF).U16(unsigned(header.size()));
  return block.Data() + header;
}

inline std::string AceArchive(const std::vector<AceMember>& members) {
  Bytes main;
  main.U8(0).U16(0).Text("**ACE**").U8(20).U8(20).U8(2).U8(0).U32(uint32_t(kDosDate) << 16 | kDosTime).Zeros(8).U8(0);
  std::string out = AceBlock(main.Data());
  for (const AceMember& m : members) {
    Bytes file;
    file.U8(1).U16(1).U32(uint32_t(m.data.size())).U32(uint32_t(m.data.size()));
    file.U32(uint32_t(kDosDate) << 16 | kDosTime).U32(m.attributes).U32(Crc32(m.data)).U32(0).U16(0);
    file.U16(unsigned(m.name.size())).Text(m.name);
    out += AceBlock(file.Data()) + m.data;
  }
  return out;
}

// ---------------------------------------------------------------- HA

struct HaMember {
  std::string path;   // directories separated by '/', turned into 0xFF
  std::string name;
  std::string data;
  bool directory = false;
  uint32_t time = 1600000000;
  uint16_t unixMode = 0100644;
};

inline std::string HaArchive(const std::vector<HaMember>& members) {
  Bytes out;
  out.Text("HA").U16(unsigned(members.size()));
  for (const HaMember& m : members) {
    std::string path = m.path;
    for (char& c : path)
      if (c == '/') c = char(0xFF);
    if (!path.empty()) path.push_back(char(0xFF));
    out.U8(0x20 | (m.directory ? 14 : 0)).U32(uint32_t(m.data.size())).U32(uint32_t(m.data.size()));
    out.U32(Crc32(m.data)).U32(m.time);
    out.Text(path).U8(0).Text(m.name).U8(0);
    out.U8(3).U8(2).U16(m.unixMode);
    out.Text(m.data);
  }
  return out.Data();
}

// ---------------------------------------------------------------- LHA

// LHA's header checksum and CRC-16 (polynomial 0xA001, as the format uses).
inline unsigned LhaCrc16(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc & 0xFFFF;
}

struct LhaMember {
  std::string name;        // level 0/1: the name field ('\\' or 0xFF between directories)
  std::string directory;   // levels 1 and 2: extended header 0x02 ('/' written as 0xFF)
  std::string data;
  bool isDirectory = false;
  uint16_t unixMode = 0;   // levels 1 and 2: extended header 0x50 when not 0
  uint32_t unixTime = 1600000000;
};

inline std::string LhaExtended(unsigned type, const std::string& data) {
  Bytes ext;
  ext.U8(type).Text(data);
  return ext.Data();  // the size of the next one is appended by the caller
}

// Extended headers chained: each followed by the size of the next (0 last).
inline std::string LhaChain(const std::vector<std::string>& bodies) {
  std::string out;
  for (size_t i = 0; i < bodies.size(); ++i) {
    out += bodies[i];
    const unsigned next = i + 1 < bodies.size() ? unsigned(bodies[i + 1].size() + 2) : 0;
    out += Bytes().U16(next).Data();
  }
  return out;
}

inline std::vector<std::string> LhaExtendedBodies(const LhaMember& m, bool withName) {
  std::vector<std::string> bodies;
  if (withName) bodies.push_back(LhaExtended(0x01, m.name));
  if (!m.directory.empty()) {
    std::string directory = m.directory;
    for (char& c : directory)
      if (c == '/') c = char(0xFF);
    directory.push_back(char(0xFF));
    bodies.push_back(LhaExtended(0x02, directory));
  }
  if (m.unixMode) bodies.push_back(LhaExtended(0x50, Bytes().U16(m.unixMode).Data()));
  return bodies;
}

inline std::string LhaLevel0(const LhaMember& m) {
  Bytes h;
  h.Text(m.isDirectory ? "-lhd-" : "-lh0-").U32(uint32_t(m.data.size())).U32(uint32_t(m.data.size()));
  h.U16(kDosTime).U16(kDosDate).U8(m.isDirectory ? 0x10 : 0x20).U8(0).U8(unsigned(m.name.size())).Text(m.name);
  h.U16(LhaCrc16(m.data));
  unsigned sum = 0;
  for (unsigned char c : h.Data()) sum += c;
  Bytes out;
  out.U8(unsigned(h.Size())).U8(sum & 0xFF).Text(h.Data()).Text(m.data);
  return out.Data();
}

inline std::string LhaLevel1(const LhaMember& m) {
  const std::vector<std::string> bodies = LhaExtendedBodies(m, false);
  const std::string chain = LhaChain(bodies);
  Bytes h;
  // The data size counts the extended headers after the base header too.
  h.Text(m.isDirectory ? "-lhd-" : "-lh0-").U32(uint32_t(chain.size() + m.data.size())).U32(uint32_t(m.data.size()));
  h.U16(kDosTime).U16(kDosDate).U8(0x20).U8(1).U8(unsigned(m.name.size())).Text(m.name);
  h.U16(LhaCrc16(m.data)).U8('U').U16(bodies.empty() ? 0 : unsigned(bodies[0].size() + 2));
  unsigned sum = 0;
  for (unsigned char c : h.Data()) sum += c;
  Bytes out;
  out.U8(unsigned(h.Size())).U8(sum & 0xFF).Text(h.Data()).Text(chain).Text(m.data);
  return out.Data();
}

inline std::string LhaLevel2(const LhaMember& m) {
  std::vector<std::string> bodies = LhaExtendedBodies(m, true);
  bodies.insert(bodies.begin(), LhaExtended(0x00, Bytes().U16(0).Data()));  // the header CRC, filled below
  const std::string chain = LhaChain(bodies);
  Bytes h;
  h.U16(0).Text(m.isDirectory ? "-lhd-" : "-lh0-").U32(uint32_t(m.data.size())).U32(uint32_t(m.data.size()));
  h.U32(m.unixTime).U8(0x20).U8(2).U16(LhaCrc16(m.data)).U8('U').U16(unsigned(bodies[0].size() + 2));
  std::string header = h.Data() + chain;
  // A total whose low byte is 0 would read as the end mark: pad as writers do.
  if ((header.size() & 0xFF) == 0) header.push_back('\0');
  Put16(header, 0, unsigned(header.size()));
  const unsigned crc = LhaCrc16(header);
  Put16(header, 26 + 1, crc);  // the common header's data, right after its type byte
  return header + m.data;
}

// ---------------------------------------------------------------- TAR

struct TarHeader {
  std::string name;
  char type = '0';
  uint64_t size = 0;
  unsigned mode = 0644;
  uint64_t mtime = 1600000000;
  std::string link;
  std::string prefix;
  bool gnuMagic = false;
  bool base256Size = false;  // GNU's binary number form
};

inline TarHeader Header(const std::string& name, char type = '0', uint64_t size = 0) {
  TarHeader h;
  h.name = name;
  h.type = type;
  h.size = size;
  return h;
}

inline void Octal(std::string& block, size_t at, size_t length, uint64_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + (value & 7)));
    value >>= 3;
  } while (value);
  while (digits.size() + 1 < length) digits.insert(digits.begin(), '0');
  std::memcpy(&block[at], digits.data(), std::min(digits.size(), length));
}

inline std::string TarBlock(const TarHeader& h) {
  std::string block(512, '\0');
  std::memcpy(&block[0], h.name.data(), std::min<size_t>(h.name.size(), 100));
  Octal(block, 100, 8, h.mode);
  Octal(block, 108, 8, 1000);
  Octal(block, 116, 8, 1000);
  if (h.base256Size) {
    block[124] = char(0x80);
    for (int i = 0; i < 8; ++i) block[124 + 11 - i] = char((h.size >> (8 * i)) & 0xFF);
  } else {
    Octal(block, 124, 12, h.size);
  }
  Octal(block, 136, 12, h.mtime);
  block[156] = h.type;
  std::memcpy(&block[157], h.link.data(), std::min<size_t>(h.link.size(), 100));
  if (h.gnuMagic)
    std::memcpy(&block[257], "ustar  \0", 8);
  else
    std::memcpy(&block[257], "ustar\0" "00", 8);
  std::memcpy(&block[345], h.prefix.data(), std::min<size_t>(h.prefix.size(), 155));
  std::memset(&block[148], ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : block) sum += c;
  Octal(block, 148, 7, sum);
  block[155] = ' ';
  return block;
}

// A member with its data padded to whole blocks.
inline std::string TarMember(const TarHeader& h, const std::string& data = std::string()) {
  std::string out = TarBlock(h) + data;
  out.append((512 - data.size() % 512) % 512, '\0');
  return out;
}

inline std::string TarEnd() { return std::string(1024, '\0'); }

// ---------------------------------------------------------------- ZIP

struct ZipMember {
  std::string name;
  std::string data;
  unsigned host = 3;            // the high byte of "version made by"
  uint32_t external = 0100644u << 16;
  unsigned flags = 0;           // 0x800: the name is UTF-8
  bool zip64Sizes = false;      // sizes 0xFFFFFFFF with the ZIP64 extra field
  uint64_t declaredSize = 0;    // with zip64Sizes: the size the extra field gives
};

struct ZipOptions {
  std::string prefix;           // bytes before the ZIP data (a self-extractor's code)
  bool offsetsFromZipStart = false;  // with a prefix: offsets count from the ZIP data, not the file
  bool zip64End = false;        // the end record's offset is 0xFFFFFFFF, with the locator
  std::string comment;
};

inline std::string ZipArchive(const std::vector<ZipMember>& members, const ZipOptions& options = ZipOptions()) {
  std::string out = options.prefix;
  const size_t base = options.offsetsFromZipStart ? options.prefix.size() : 0;
  std::vector<uint32_t> offsets;
  for (const ZipMember& m : members) {
    offsets.push_back(uint32_t(out.size() - base));
    Bytes local;
    local.Text("PK\x03\x04").U16(20).U16(m.flags).U16(0).U16(kDosTime).U16(kDosDate).U32(Crc32(m.data));
    local.U32(uint32_t(m.data.size())).U32(uint32_t(m.data.size())).U16(unsigned(m.name.size())).U16(0);
    local.Text(m.name).Text(m.data);
    out += local.Data();
  }
  const uint64_t directory = out.size() - base;
  for (size_t i = 0; i < members.size(); ++i) {
    const ZipMember& m = members[i];
    Bytes extra;
    if (m.zip64Sizes) extra.U16(1).U16(16).U64(m.declaredSize).U64(m.data.size());
    Bytes central;
    central.Text("PK\x01\x02").U8(30).U8(m.host).U16(20).U16(m.flags).U16(0).U16(kDosTime).U16(kDosDate);
    central.U32(Crc32(m.data));
    central.U32(m.zip64Sizes ? 0xFFFFFFFFu : uint32_t(m.data.size()));
    central.U32(m.zip64Sizes ? 0xFFFFFFFFu : uint32_t(m.data.size()));
    central.U16(unsigned(m.name.size())).U16(unsigned(extra.Size())).U16(0).U16(0).U16(0).U32(m.external);
    central.U32(offsets[i]).Text(m.name).Text(extra.Data());
    out += central.Data();
  }
  const uint64_t directorySize = out.size() - base - directory;
  if (options.zip64End) {
    const uint64_t record = out.size() - base;
    Bytes end64;
    end64.Text("PK\x06\x06").U64(44).U16(45).U16(45).U32(0).U32(0).U64(members.size()).U64(members.size());
    end64.U64(directorySize).U64(directory);
    Bytes locator;
    locator.Text("PK\x06\x07").U32(0).U64(record).U32(1);
    out += end64.Data() + locator.Data();
  }
  Bytes end;
  end.Text("PK\x05\x06").U16(0).U16(0).U16(unsigned(members.size())).U16(unsigned(members.size()));
  end.U32(uint32_t(directorySize)).U32(options.zip64End ? 0xFFFFFFFFu : uint32_t(directory));
  end.U16(unsigned(options.comment.size())).Text(options.comment);
  return out + end.Data();
}

}  // namespace fixture
