#include "editor/text_file_io.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/utf8.h"
#include "encoding/code_page_text.h"

namespace VKEditor {

namespace {

// Progress is told about this often, in bytes read or lines written.
constexpr int64_t kProgressBytes = int64_t(1) << 20;
constexpr int kProgressLines = 4096;

// The unit of kind at offset p, in the file's byte order; -1 past the end.
int UnitAt(TextFile& file, int64_t p, EncodingKind kind) {
  const int size = UnitSize(kind);
  if (size == 1) return file.ByteAt(p);
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    const int b = file.ByteAt(p + i);
    if (b < 0) return -1;
    value = IsBigEndian(kind) ? value << 8 | uint32_t(b) : value | uint32_t(b) << (8 * i);
  }
  return value > 0x10FFFF ? -1 : int(value);
}

// The break that ended the line read from start up to end: the run of CR,
// LF and NUL units just before end (a line's text holds none of them).
LineBreak BreakBefore(TextFile& file, int64_t start, int64_t end, EncodingKind kind) {
  const int unit = UnitSize(kind);
  wchar_t found[3];
  int count = 0;
  for (int64_t p = end - unit; p >= start && count < 3; p -= unit) {
    const int u = UnitAt(file, p, kind);
    if (u != '\r' && u != '\n' && u != 0) break;
    found[count++] = wchar_t(u);
  }
  std::reverse(found, found + count);
  return MakeBreak(found, count);
}

// The characters the bytes of a code page stand for, with the bytes it
// does not define kept as escapes.
std::vector<wchar_t> ByteTable(int codePage) {
  const Westring table = CodePageTable(codePage);
  std::vector<wchar_t> bytes(256);
  for (int b = 0; b < 256; ++b)
    bytes[size_t(b)] = table[b] == kUnconvertibleChar ? wchar_t(kEscapedByteBase + b) : table[b];
  bytes[0] = 0;
  return bytes;
}

}  // namespace

LineBreak StyleBreak(int lineEnd) noexcept {
  const wchar_t crlf[2] = {L'\r', L'\n'};
  return lineEnd == kLineEndCrLf ? MakeBreak(crlf, 2) : MakeBreak(crlf + 1, 1);
}

CCodePageRecoder::CCodePageRecoder(int fromCodePage, int toCodePage) : to_(ByteTable(toCodePage)) {
  const std::vector<wchar_t> from = ByteTable(fromCodePage);
  for (int b = 1; b < 256; ++b) fromBytes_.emplace_back(from[size_t(b)], b);
  std::sort(fromBytes_.begin(), fromBytes_.end());
}

bool CCodePageRecoder::Recode(Westring& text) const {
  Westring out;
  bool changed = false;
  const wchar_t* s = text.c_str();
  for (int i = 0; i < text.Length(); ++i) {
    const auto it = std::lower_bound(fromBytes_.begin(), fromBytes_.end(), std::make_pair(s[i], 0));
    const wchar_t c = it != fromBytes_.end() && it->first == s[i] ? to_[size_t(it->second)] : s[i];
    changed = changed || c != s[i];
    out.Append(c);
  }
  if (changed) text = out;
  return changed;
}

bool IsKeptByte(wchar_t c) noexcept { return uint32_t(c) >= kEscapedByteBase && uint32_t(c) <= kEscapedByteBase + 0xFF; }

TLoadResult LoadTextFile(const Westring& path, TFileFormat& format, CLineBuffer& lines, const LoadProgress& progress) {
  TLoadResult result;
  TextFile file;
  file.SetKind(format.kind);
  file.SetCodePage(format.codePage);
  result.error = file.Open(path);
  if (result.error != 0) {
    result.status = LoadStatus::kOpenFailed;
    return result;
  }
  EncodingKind kind = file.Kind();
  // Bytes of an undecided file are only known to be text; UTF-8 reads
  // ASCII alike and can hold whatever is typed into it.
  if (kind == EncodingKind::Detect) kind = EncodingKind::UTF8;
  file.SetKind(kind);
  const bool codePage = kind == EncodingKind::CodePage;
  std::vector<wchar_t> table;
  if (codePage) {
    // Read as raw bytes and translated here, so that no byte is lost.
    table = ByteTable(format.codePage);
    file.SetKind(EncodingKind::Detect);
  }

  CLineBuffer loaded;
  loaded.Reset();
  std::vector<wchar_t> translated;
  int invalidBefore = 0;
  bool lastHadBreak = false;
  int64_t nextReport = kProgressBytes;
  for (;;) {
    const int64_t start = std::max(file.Position(), file.DataStart());
    int count = 0;
    const wchar_t* text = file.ReadLine(0, count);
    if (!text) break;
    if (file.InvalidSequences() != invalidBefore) {
      ++result.invalidLines;
      invalidBefore = file.InvalidSequences();
    }
    lastHadBreak = file.LastLineHadBreak();
    LineBreak brk = kBreakOfStyle;
    if (lastHadBreak) {
      brk = BreakBefore(file, start, file.Position(), kind);
      if (file.LineEnd() != kLineEndUnknown && brk == StyleBreak(file.LineEnd())) brk = kBreakOfStyle;
    }
    if (codePage) {
      translated.resize(size_t(count));
      for (int i = 0; i < count; ++i) translated[size_t(i)] = table[size_t(text[i]) & 0xFF];
      text = translated.data();
    }
    if (!loaded.AppendLine(text, count, brk)) {
      result.status = LoadStatus::kOutOfMemory;
      return result;
    }
    if (progress && file.Position() >= nextReport) {
      nextReport = file.Position() + kProgressBytes;
      if (progress(file.Position(), file.Size())) {
        result.status = LoadStatus::kCancelled;
        return result;
      }
    }
  }
  const int lineEnd = file.LineEnd() == kLineEndCrLf ? kLineEndCrLf : kLineEndLf;
  // A file that ends with a line break has an empty last line after it.
  if (loaded.Count() == 0 || lastHadBreak) loaded.AppendLine(nullptr, 0, kBreakOfStyle);
  loaded.FinishLoading();
  // Breaks met before the style was known hold no LF, so they never equal
  // it; a lone CR that ended the file's last line is kept all the same.
  format.kind = kind;
  format.hasBom = file.HasBom();
  format.lineEnd = lineEnd;
  lines.Swap(loaded);
  return result;
}

int WriteTextFile(const Westring& path, const TFileFormat& format, const CLineBuffer& lines, int& unconverted,
                  const SaveProgress& progress) {
  unconverted = 0;
  TextFile file;
  int error = file.Open(path, StdFile::kWrite);
  if (error != 0) return error;
  file.SetKind(format.kind == EncodingKind::Detect ? EncodingKind::UTF8 : format.kind);
  file.SetCodePage(format.codePage);
  file.SetHasBom(format.hasBom);
  file.SetLineEnd(format.lineEnd);
  const bool codePage = file.Kind() == EncodingKind::CodePage;
  const LineBreak style = StyleBreak(format.lineEnd);

  error = file.StartWriting();
  const int count = lines.Count();
  for (int i = 0; i < count && error == 0; ++i) {
    const wchar_t* text = lines.Text(i);
    const int length = lines.Length(i);
    const bool last = i == count - 1;
    const LineBreak brk = lines.Break(i);
    const bool styleBreak = !last && (brk == kBreakOfStyle || brk == style);
    if (codePage) {
      // Runs of characters go through the code page; kept bytes go out as
      // they came in.
      int from = 0;
      for (int k = 0; k <= length && error == 0; ++k) {
        if (k < length && !IsKeptByte(text[k])) continue;
        if (k > from) error = file.WriteLine(text + from, k - from, false);
        if (k < length && error == 0) {
          const char byte = char(uint32_t(text[k]) - kEscapedByteBase);
          error = file.File().Write(&byte, 1);
        }
        from = k + 1;
      }
      if (styleBreak && error == 0) error = file.WriteLine(nullptr, 0, true);
    } else {
      error = file.WriteLine(text, length, styleBreak);
    }
    if (!last && !styleBreak && error == 0) {
      wchar_t chars[3];
      error = file.WriteLine(chars, BreakCharacters(brk, chars), false);
    }
    if (progress && (i + 1) % kProgressLines == 0) progress(i + 1, count);
  }
  if (error == 0) error = file.FinishWriting();
  unconverted = file.UnconvertedChars();
  StdFile& out = file.File();
  const int closeError = out.Close();
  if (error == 0) error = closeError;
  file.Close();
  return error;
}

}  // namespace VKEditor
