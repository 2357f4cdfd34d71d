#include "mounts/mount_list.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/case_table.h"
#include "core/utf8.h"

namespace {

Estring& TablePath() {
  static Estring path("/proc/self/mounts");
  return path;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next field of line from *at; false when none is left.
bool NextField(const char*& at, Estring& field) {
  while (*at && IsSeparator(*at)) ++at;
  if (!*at) return false;
  const char* start = at;
  while (*at && !IsSeparator(*at)) ++at;
  field = DecodeMountField(start, int(at - start));
  return true;
}

// Whether mountPoint covers path: equal, the root, or a leading run of whole
// components.
bool Covers(const Estring& mountPoint, const Estring& path) {
  if (mountPoint.EqualsExact("/")) return path.Length() > 0 && path[0] == '/';
  const int n = mountPoint.Length();
  if (path.Length() < n || std::strncmp(mountPoint.c_str(), path.c_str(), size_t(n)) != 0) return false;
  return path.Length() == n || path[n] == '/';
}

bool IsTmpfs(const Westring& type) { return type.CompareNoCase(L"tmpfs") == 0; }

}  // namespace

Estring DecodeMountField(const char* field, int length) {
  if (length < 0) length = int(std::strlen(field));
  Estring out;
  for (int i = 0; i < length;) {
    // The kernel escapes blank, tab, newline and backslash this way; the
    // backslash as "\134", so every first digit up to 3 is taken.
    if (field[i] == '\\' && i + 3 < length && field[i + 1] >= '0' && field[i + 1] <= '3' && IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out.Append(char((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 | (field[i + 3] - '0')));
      i += 4;
    } else {
      out.Append(field[i]);
      ++i;
    }
  }
  return out;
}

bool ParseMountLine(const char* line, Estring& device, Estring& mountPoint, Estring& type) {
  const char* at = line;
  return NextField(at, device) && NextField(at, mountPoint) && NextField(at, type);
}

namespace {

// The whole table; false when it cannot be read.
bool ReadWhole(const Estring& path, std::string& text) {
  FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return false;
  char buffer[8192];
  size_t n;
  text.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

void SetMountListTable(const Estring& path) { TablePath() = path.IsEmpty() ? Estring("/proc/self/mounts") : path; }

const Estring& MountListTable() { return TablePath(); }

CMountPointList::CMountPointList(const Estring& table) : table_(table) {}

CMountPointList::~CMountPointList() {
  if (watch_ >= 0) close(watch_);
}

bool CMountPointList::Read(bool all) {
  FreeAll();
  if (watch_ >= 0) close(watch_);
  watch_ = -1;
  // Opened before the read, so that a mount made while reading counts as a
  // change.
  const int watch = open(table_.c_str(), O_RDONLY | O_CLOEXEC);
  struct statfs fs;
  kernelTable_ = watch >= 0 && fstatfs(watch, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  if (kernelTable_)
    watch_ = watch;
  else if (watch >= 0)
    close(watch);
  std::string text;
  if (!ReadWhole(table_, text)) return false;
  content_ = text;
  Estring device, point, type;
  // Whole lines of any length: a long mount point must not split into a
  // second, made-up mount.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!ParseMountLine(line.c_str(), device, point, type)) continue;
    auto mount = std::make_unique<TMountPoint>();
    mount->device = PathFromBytes(device);
    mount->mountPoint = PathFromBytes(point);
    mount->type = PathFromBytes(type);
    struct statvfs vfs;
    const bool known = statvfs(point.c_str(), &vfs) == 0;
    if (known) {
      mount->total = uint64_t(vfs.f_frsize) * uint64_t(vfs.f_blocks);
      mount->free = uint64_t(vfs.f_frsize) * uint64_t(vfs.f_bfree);
    }
    if (!all && (!known || vfs.f_blocks == 0 || IsTmpfs(mount->type))) continue;
    if (Append(mount.get()) >= 0) static_cast<void>(mount.release());  // the list owns it now
  }
  return true;
}

bool CMountPointList::TableChanged() {
  if (kernelTable_ && watch_ >= 0) {
    pollfd p{watch_, POLLPRI, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
  }
  // A plain file is compared by what it holds: a time stamp can stay the
  // same across a rewrite, or change without one.
  std::string text;
  return ReadWhole(table_, text) && text != content_;
}

int CMountPointList::IndexOf(const Westring& mountPoint) const {
  int found = -1;
  for (int i = 0; i < Count(); ++i)
    if (At(i)->mountPoint.EqualsExact(mountPoint)) found = i;
  return found;
}

int CMountPointList::IndexHolding(const Westring& path) const {
  Estring target = ToUtf8(path);
  if (char* resolved = realpath(target.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  int best = -1, bestLength = -1;
  for (int i = 0; i < Count(); ++i) {
    const Estring point = ToUtf8(At(i)->mountPoint);
    if (Covers(point, target) && point.Length() >= bestLength) {
      best = i;
      bestLength = point.Length();
    }
  }
  return best;
}
