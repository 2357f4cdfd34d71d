/*
 * Maps each file name, copied whole into a std::wstring by its length, to its record; the whole
 * process shares one store.
 */
#include "editor/file_status_store.h"

HISTREC* FileStatusStore::Find(const Westring& fileName) {
  auto found = records_.find(std::wstring(fileName.c_str(), size_t(fileName.Length())));
  return found == records_.end() ? nullptr : &found->second;
}

// A missing name gets a default-constructed record, with every bookmark unset.
HISTREC& FileStatusStore::Obtain(const Westring& fileName) {
  return records_[std::wstring(fileName.c_str(), size_t(fileName.Length()))];
}

void FileStatusStore::Remove(const Westring& fileName) {
  records_.erase(std::wstring(fileName.c_str(), size_t(fileName.Length())));
}

FileStatusStore& FileStatuses() {
  static FileStatusStore store;
  return store;
}
