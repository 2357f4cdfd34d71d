#pragma once
// Reading a whole text file into the editor's lines and writing them back
// in the file's format, so that a file that was not edited is written back
// with the very bytes it was read from.
//
// Bytes a code page does not define are kept as U+DC00 + the byte (the
// escape UTF-8 uses for malformed bytes) and written back as that byte;
// every line remembers the break it ended with when that differs from the
// file's line-end style.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/westring.h"
#include "editor/line_buffer.h"
#include "encoding/encoding_kind.h"
#include "encoding/text_file.h"

namespace VKEditor {

struct TFileFormat {
  EncodingKind kind = EncodingKind::UTF8;
  int codePage = 0;  // 0: the default code page
  bool hasBom = false;
  int lineEnd = kLineEndLf;  // a LineEndStyle: kLineEndCrLf or kLineEndLf
};

// The characters of the file's own line-end style.
LineBreak StyleBreak(int lineEnd) noexcept;

// Told the bytes read so far and the file size now and then; true cancels.
using LoadProgress = std::function<bool(int64_t done, int64_t total)>;
// Told the lines written so far now and then.
using SaveProgress = std::function<void(int done, int total)>;

enum class LoadStatus { kLoaded, kOpenFailed, kReadFailed, kCancelled, kOutOfMemory, kTooLarge };

struct TLoadResult {
  LoadStatus status = LoadStatus::kLoaded;
  int error = 0;          // the errno of a failed open or read
  int invalidLines = 0;   // lines that held at least one malformed sequence
  int64_t needed = 0;     // kTooLarge: the bytes the lines would take,
  int64_t available = 0;  // and the bytes the system can give
};

// format in: the kind to read with (Detect: detect it) and the code page;
// out: the format found. The lines are replaced only on success; a read
// error fails the whole load, and a file whose lines would not fit in the
// memory available is refused before it is read.
TLoadResult LoadTextFile(const Westring& path, TFileFormat& format, CLineBuffer& lines,
                         const LoadProgress& progress = nullptr);

// The whole file as bytes in format, put together in out before any file
// is touched: every line with its break but the last. unconverted
// receives the number of characters the code page could not represent,
// written as '?'. False (out empty) when there was no memory for it.
bool EncodeTextFile(const TFileFormat& format, const CLineBuffer& lines, std::string& out, int& unconverted,
                    const SaveProgress& progress = nullptr);

// Whether c stands for a byte kept as it was: U+DC00 + the byte, for a
// byte that the code page does not define (or that is not UTF-8).
bool IsKeptByte(wchar_t c) noexcept;

// Text read through one code page made the same bytes read through
// another (the editor's change of code page in memory). Bytes the first
// code page does not define, and those the second does not define, stay
// kept bytes, so that nothing is lost; characters typed in since that the
// first code page cannot represent stay as they are.
class CCodePageRecoder {
 public:
  CCodePageRecoder(int fromCodePage, int toCodePage);
  // True when text changed.
  bool Recode(Westring& text) const;

 private:
  std::vector<std::pair<wchar_t, int>> fromBytes_;  // sorted by character
  std::vector<wchar_t> to_;
};

}  // namespace VKEditor
