// The mounted file systems from the system's mount table, with their sizes
// and free space, and whether the table changed since it was read.
//
// The table is "/proc/self/mounts" (what /etc/mtab links to): one mount per
// line, fields separated by blanks or tabs in the order device, mount
// point, file-system type (further fields ignored). Inside a field a
// backslash and three octal digits stand for the byte with that value
// ("\040" a blank, "\134" a backslash).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "core/estring.h"
#include "core/object_store.h"
#include "core/westring.h"

struct TMountPoint {
  Westring device;
  Westring mountPoint;
  Westring type;
  uint64_t total = 0;  // bytes: fragment size × blocks
  uint64_t free = 0;   // bytes: fragment size × free blocks
};

// A field with its octal escapes decoded.
Estring DecodeMountField(const char* field, int length = -1);
// The first three fields of a line of the table, decoded; false when the
// line has fewer.
bool ParseMountLine(const char* line, Estring& device, Estring& mountPoint, Estring& type);

// The table read by default; tests give a file of their own. An empty path
// restores "/proc/self/mounts".
void SetMountListTable(const Estring& path);
const Estring& MountListTable();

class CMountPointList : public TObjectStore<TMountPoint> {
 public:
  explicit CMountPointList(const Estring& table = MountListTable());
  ~CMountPointList() override;
  CMountPointList(const CMountPointList&) = delete;
  CMountPointList& operator=(const CMountPointList&) = delete;

  // Empties the list and reads the table. With all every mount is listed
  // (with zero sizes when its statistics cannot be had); otherwise mounts
  // whose statistics fail or have no blocks, and tmpfs mounts, are left
  // out. False when the table cannot be opened.
  bool Read(bool all);

  // Whether the table changed since the last Read: for the kernel's table
  // a mount or unmount since then (its modification time is always "now",
  // so it is polled for the kernel's change event), for a file other
  // contents.
  bool TableChanged();

  // The index of the last mount listed at mountPoint, or -1.
  int IndexOf(const Westring& mountPoint) const;
  // The index of the mount holding path: the longest mount point made of
  // whole leading components of path (symbolic links resolved), the later
  // line among equals; -1 when none.
  int IndexHolding(const Westring& path) const;

 private:
  Estring table_;
  std::string content_;  // the table as last read
  int watch_ = -1;  // the kernel's table, open to be polled for changes
  bool kernelTable_ = false;
};
