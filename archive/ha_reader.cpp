// HA: "HA", a 16-bit member count, then per member a header (version and
// method in one byte, 32-bit packed size, original size, CRC-32 and Unix
// time, the NUL-terminated path with 0xFF between directories, the
// NUL-terminated name, a length byte and that much machine-specific data)
// followed by the data. Numbers are little-endian.
//
// Two letters are a weak signature (a text or a tar whose first name
// starts with "HA" has them too), so the file is taken as HA only when
// every header of the count is well formed and the last one's data ends
// within the file.

#include <vector>

#include "archive/archive_reader.h"

namespace {

constexpr size_t kFixedHeader = 17;
constexpr size_t kMaxText = 4096;  // a path or a name
// Methods (the low nibble of the first byte).
constexpr unsigned kCopy = 0, kAscii = 1, kHsc = 2, kDirectory = 14, kSpecial = 15;
// Machine types of the machine-specific data.
constexpr unsigned kMachineDos = 1;
constexpr unsigned kMachineUnix = 2;

bool IsKnownMethod(unsigned method) {
  return method == kCopy || method == kAscii || method == kHsc || method == kDirectory || method == kSpecial;
}

// A NUL-terminated text at position, at most kMaxText bytes; false when
// the NUL is not found.
bool ReadText(CRandomFile& file, uint64_t& position, std::vector<char>& text) {
  char buffer[kMaxText + 1];
  const int64_t got = file.ReadAt(position, buffer, sizeof buffer);
  if (got <= 0) return false;
  const void* nul = std::memchr(buffer, 0, size_t(got));
  if (nul == nullptr) return false;
  const size_t length = size_t(static_cast<const char*>(nul) - buffer);
  text.assign(buffer, buffer + length);
  position += length + 1;
  return true;
}

}  // namespace

ReaderResult ReadHaArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  unsigned char head[4];
  if (!file.ReadExactAt(0, head, sizeof head) || head[0] != 'H' || head[1] != 'A') return ReaderResult::kNotMine;
  const unsigned count = Le16(head + 2);
  if (count == 0 && file.Size() != 4) return ReaderResult::kNotMine;

  context.total = file.Size();
  std::vector<TArchiveMember> members;
  members.reserve(std::min(count, 4096u));
  uint64_t position = 4;
  std::vector<char> path, name;
  for (unsigned i = 0; i < count; ++i) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    context.done = position;
    unsigned char fixed[kFixedHeader];
    if (!file.ReadExactAt(position, fixed, sizeof fixed)) return ReaderResult::kNotMine;
    const unsigned method = fixed[0] & 0x0F;
    if (!IsKnownMethod(method)) return ReaderResult::kNotMine;
    position += kFixedHeader;
    if (!ReadText(file, position, path) || !ReadText(file, position, name)) return ReaderResult::kNotMine;
    unsigned char machineLength = 0;
    if (!file.ReadExactAt(position, &machineLength, 1)) return ReaderResult::kNotMine;
    unsigned char machine[256];
    if (!file.ReadExactAt(position + 1, machine, machineLength)) return ReaderResult::kNotMine;
    position += 1 + machineLength;
    const uint64_t packedSize = Le32(fixed + 1);
    if (position + packedSize > file.Size()) return ReaderResult::kNotMine;
    position += packedSize;

    if (method == kSpecial) continue;
    TArchiveMember member;
    std::vector<char> full;
    full.reserve(path.size() + 1);
    for (char c : path) full.push_back(static_cast<unsigned char>(c) == 0xFF ? '/' : c);
    if (!full.empty() && full.back() != '/') full.push_back('/');
    for (char c : name) full.push_back(static_cast<unsigned char>(c) == 0xFF ? '/' : c);
    member.path = context.names.Decode(full.data(), int(full.size()));
    member.directory = method == kDirectory;
    member.packedSize = packedSize;
    member.size = member.directory ? 0 : Le32(fixed + 5);
    member.mtime = Timestamp{0, int64_t(Le32(fixed + 13))};
    if (machineLength >= 2 && machine[0] == kMachineDos) member.attributes = uint16_t(machine[1] & 0x36);
    if (machineLength >= 3 && machine[0] == kMachineUnix) member.mode = Le16(machine + 1);
    members.push_back(std::move(member));
  }
  for (const TArchiveMember& member : members)
    if (!context.store.AddMember(member)) return ReaderResult::kFailed;
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
