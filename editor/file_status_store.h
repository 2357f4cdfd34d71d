#pragma once
// FileStatusStore: what the viewer and the editor remember of each file for
// the whole run, keyed by the full file name, so that viewing or editing a
// file again returns to where it was left.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/westring.h"
#include "encoding/encoding_kind.h"

// What the editor keeps in a record beyond plain numbers (its undo and
// redo stacks): a type of the editor's own, owned by the record.
class CFileStatusAttachment {
 public:
  virtual ~CFileStatusAttachment() = default;
};

struct HISTREC {
  // The viewer: the top offset (negative: none), the encoding and its code
  // page as the user last had them.
  int64_t viewerTop = -1;
  EncodingKind kind = EncodingKind::Detect;
  int codePage = 0;

  // The editor: its view (a negative top line: none) and ten bookmarks as
  // (line, character) pairs, -1 when unset.
  int32_t editorTopLine = -1;
  int32_t editorCursorRow = 0;
  int32_t editorCursorColumn = 0;
  int32_t editorLeftColumn = 0;
  int32_t bookmarks[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::unique_ptr<CFileStatusAttachment> editorState;
};

class FileStatusStore {
 public:
  // The record of a file, or null. Names compare exactly: two files whose
  // names differ only in case are two files.
  HISTREC* Find(const Westring& fileName);
  // The record of a file, created when missing.
  HISTREC& Obtain(const Westring& fileName);
  void Remove(const Westring& fileName);
  void Clear() { records_.clear(); }
  int Count() const noexcept { return int(records_.size()); }

 private:
  std::map<std::wstring, HISTREC> records_;
};

// The one store of the process.
FileStatusStore& FileStatuses();
