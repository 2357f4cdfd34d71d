/*
 * Allocates each entry record as one malloc block that holds the fixed fields followed by the
 * name, so FreeEntry's single free releases both. CloneEntry copies exactly as many bytes as the
 * source's name needs.
 */
#include "panels/entry.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

entry* NewEntry(const wchar_t* name, int length) noexcept {
  if (name == nullptr) name = L"";
  size_t n = length < 0 ? wcslen(name) : static_cast<size_t>(length);
  // malloc, not new: the record is sized for its name, not for the type.
  auto* record = static_cast<entry*>(std::malloc(EntryRecordSize(n)));
  if (record == nullptr) return nullptr;
  // Clears only the fields before name; the name's characters and its NUL are written next, so
  // nothing past offsetof needs zeroing.
  std::memset(record, 0, offsetof(entry, name));
  std::memset(record->preset, 0xFF, sizeof record->preset);
  std::wmemcpy(record->name, name, n);
  record->name[n] = L'\0';
  return record;
}

entry* NewParentEntry() noexcept {
  entry* record = NewEntry(L"..", 2);
  if (record == nullptr) return nullptr;
  record->attributes = kAttrDirectory;
  record->sortClass = kSortClassParent;
  record->mtime = kUnknownTime;
  return record;
}

entry* CloneEntry(const entry& source) noexcept {
  size_t bytes = EntryRecordSize(wcslen(source.name));
  auto* record = static_cast<entry*>(std::malloc(bytes));
  // One memcpy copies the fields and the name through its NUL.
  if (record != nullptr) std::memcpy(record, &source, bytes);
  return record;
}

void FreeEntry(entry* record) noexcept { std::free(record); }
