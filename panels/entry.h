// The directory entry record shared by the panels, archive listings and the
// found-file list, and the store that owns such records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_store.h"
#include "core/time.h"
#include "core/westring.h"

class CTreeNode;

// Bits of entry::attributes.
constexpr uint16_t kAttrReadOnly = 0x01;     // for the current user
constexpr uint16_t kAttrHidden = 0x02;
constexpr uint16_t kAttrSystem = 0x04;       // never set by the scanner; filtered like hidden
constexpr uint16_t kAttrDirectory = 0x10;
constexpr uint16_t kAttrArchive = 0x20;      // never set on Linux; "%attrib=A" still names it
constexpr uint16_t kAttrSymlink = 0x100;
constexpr uint16_t kAttrDanglingLink = 0x200;  // with kAttrSymlink: the target does not exist

// sortClass values: they group entries before any sort key.
constexpr char kSortClassParent = '1';
constexpr char kSortClassDirectory = 'A';
constexpr char kSortClassHidden = 'B';
constexpr char kSortClassFile = 'C';

// Allocated in one block with its name (see NewEntry); never declared as a
// variable or copied by value, since only the first character of name is
// part of the type.
struct entry {
  uint64_t size;          // 0 for directories unless sizeKnown
  uint16_t attributes;    // kAttr* bits
  uint16_t mode;          // low 16 bits of st_mode
  // 32 bits rather than the low 16: ids of 65536 and above would otherwise
  // name another user.
  uint32_t uid;
  uint32_t gid;
  Timestamp mtime;        // both fields -1: unknown (the synthesised "..")
  uint8_t tagged;
  uint8_t tagMark;        // carried over with tagged across a re-read
  uint8_t sizeKnown;      // size of a directory came from the tree data
  uint8_t preset[8];      // 0xFF on creation, otherwise only carried
  CTreeNode* treeNode;    // the tree style's node for this entry, else null
  char sortClass;         // kSortClass*
  wchar_t name[1];        // NUL-terminated; the record extends past it
};

// Bytes of a record whose name has nameLength characters.
constexpr size_t EntryRecordSize(size_t nameLength) noexcept {
  return offsetof(entry, name) + (nameLength + 1) * sizeof(wchar_t);
}

constexpr Timestamp kUnknownTime{-1, -1};
inline bool IsUnknownTime(const Timestamp& t) noexcept { return t == kUnknownTime; }

// A record carrying only the name: every other field zero, the preset bytes
// 0xFF. length -1 means up to the NUL. Null when memory runs out.
entry* NewEntry(const wchar_t* name, int length = -1) noexcept;
inline entry* NewEntry(const Westring& name) noexcept { return NewEntry(name.c_str(), name.Length()); }
// The ".." a panel shows when the scan did not return one.
entry* NewParentEntry() noexcept;
// A copy of every field and the name.
entry* CloneEntry(const entry& source) noexcept;
// Releases a record made by the functions above; null is ignored.
void FreeEntry(entry* record) noexcept;

class EntryStore : public TObjectStore<entry> {
 public:
  EntryStore() = default;
  // The base destructor would call the plain delete, not FreeEntry.
  ~EntryStore() override { FreeAll(); }

 protected:
  void FreeItem(entry* item) override { FreeEntry(item); }
};
