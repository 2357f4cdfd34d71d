#include "editor/text_file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/utf8.h"
#include "editor/line_decoder.h"
#include "encoding/code_page_text.h"

namespace VKEditor {

namespace {

// Progress is told about this often, in bytes read or lines written.
constexpr int64_t kProgressBytes = int64_t(1) << 20;
constexpr int kProgressLines = 4096;

// The bytes read at a time: the decoder's input stays in the cache.
constexpr size_t kReadSize = size_t(256) << 10;

// The memory the lines of a file of size bytes (after any byte order mark)
// take at most: four bytes a character, a byte per character for UTF-8 and
// code pages, one per unit otherwise.
int64_t EstimatedMemory(int64_t size, EncodingKind kind) {
  return size / UnitSize(kind) * int64_t(sizeof(wchar_t));
}

// What the system says it can still give this process: the memory not in
// use (with the caches it can drop), within the process's own limits.
int64_t MemoryAvailable() {
  int64_t available = INT64_MAX;
  if (FILE* f = fopen("/proc/meminfo", "re")) {
    char line[256];
    long long kib = 0;
    while (fgets(line, sizeof line, f)) {
      if (sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
        available = int64_t(kib) * 1024;
        break;
      }
    }
    fclose(f);
  }
  int64_t inUse = 0;
  if (FILE* f = fopen("/proc/self/statm", "re")) {
    long long pages = 0;
    if (fscanf(f, "%lld", &pages) == 1) inUse = int64_t(pages) * sysconf(_SC_PAGESIZE);
    fclose(f);
  }
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      available = std::min(available, std::max<int64_t>(0, int64_t(limit.rlim_cur) - inUse));
  }
  return available;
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
  EncodingKind kind;
  bool hasBom;
  int64_t dataStart;
  {
    // The TextFile decides the format; the text itself is read below in
    // large pieces, much faster than line by line through its cache.
    TextFile file;
    file.SetKind(format.kind);
    file.SetCodePage(format.codePage);
    result.error = file.Open(path);
    if (result.error != 0) {
      result.status = LoadStatus::kOpenFailed;
      return result;
    }
    kind = file.Kind();
    hasBom = file.HasBom();
    dataStart = file.DataStart();
  }
  // Bytes of an undecided file are only known to be text; UTF-8 reads
  // ASCII alike and can hold whatever is typed into it.
  if (kind == EncodingKind::Detect) kind = EncodingKind::UTF8;

  // Not blocking: a name that has become a FIFO since must not hang here.
  const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    result.status = LoadStatus::kOpenFailed;
    return result;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || lseek(fd, off_t(dataStart), SEEK_SET) < 0) {
    result.error = errno != 0 ? errno : EINVAL;
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    result.status = LoadStatus::kOpenFailed;
    return result;
  }
  const int64_t size = int64_t(st.st_size);

  // A file that cannot fit is refused before any of it is read: with
  // memory promised freely by the system, running out half-way would end
  // the process instead of failing an allocation.
  result.available = MemoryAvailable();
  result.needed = EstimatedMemory(size - dataStart, kind);
  if (result.needed > result.available) {
    close(fd);
    result.status = LoadStatus::kTooLarge;
    return result;
  }

  std::vector<wchar_t> table;
  if (kind == EncodingKind::CodePage) table = ByteTable(format.codePage);
  CLineBuffer loaded;
  loaded.Reset(size_t(result.needed));
  CLineDecoder decoder(kind, table.empty() ? nullptr : table.data(), loaded);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kReadSize]);
  if (!buffer) {
    close(fd);
    result.status = LoadStatus::kOutOfMemory;
    return result;
  }
  size_t have = 0;  // bytes at the front of buffer left over by the decoder
  int64_t done = dataStart;
  int64_t nextReport = kProgressBytes;
  bool foreseen = false;
  for (;;) {
    const ssize_t n = read(fd, buffer.get() + have, kReadSize - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Part of a file is no file to edit: saving it would cut off the rest.
      result.error = errno;
      close(fd);
      result.status = LoadStatus::kReadFailed;
      return result;
    }
    const bool last = n == 0;
    have += size_t(n);
    done += n;
    const size_t used = decoder.Feed(buffer.get(), have, last);
    if (decoder.Failed()) {
      close(fd);
      result.status = LoadStatus::kOutOfMemory;
      return result;
    }
    std::memmove(buffer.get(), buffer.get() + used, have - used);
    have -= used;
    if (last) break;
    if (!foreseen && size > done) {
      foreseen = true;
      // The first piece tells about how many lines the whole file has:
      // room for them at once spares copying the records again and again.
      loaded.ReserveLines(size_t(double(loaded.Count() + 1) * double(size) / double(done - dataStart) * 1.1));
    }
    if (done >= nextReport) {
      nextReport = done + kProgressBytes;
      // The file may have grown since its size was taken.
      const int64_t memoryUsed = int64_t(loaded.MemoryBytes() + decoder.PendingCharacters() * sizeof(wchar_t));
      if (memoryUsed > result.available) {
        close(fd);
        result.needed = int64_t(double(memoryUsed) / double(done) * double(std::max(size, done)));
        result.status = LoadStatus::kTooLarge;
        return result;
      }
      if (progress && progress(done, std::max(done, size))) {
        close(fd);
        result.status = LoadStatus::kCancelled;
        return result;
      }
    }
  }
  close(fd);
  loaded.FinishLoading();
  result.invalidLines = decoder.InvalidLines();
  format.kind = kind;
  format.hasBom = hasBom;
  format.lineEnd = decoder.LineEnd() == kLineEndCrLf ? kLineEndCrLf : kLineEndLf;
  lines.Swap(loaded);
  return result;
}

bool EncodeTextFile(const TFileFormat& format, const CLineBuffer& lines, std::string& out, int& unconverted,
                    const SaveProgress& progress) {
  unconverted = 0;
  out.clear();
  TextFile encoder;
  const EncodingKind kind = format.kind == EncodingKind::Detect ? EncodingKind::UTF8 : format.kind;
  encoder.SetKind(kind);
  encoder.SetCodePage(format.codePage);
  encoder.SetLineEnd(format.lineEnd);
  const bool codePage = kind == EncodingKind::CodePage;
  const LineBreak style = StyleBreak(format.lineEnd);
  try {
    // About right for most text; the string grows when it is not.
    out.reserve(lines.LiveBytes() / sizeof(wchar_t) * size_t(UnitSize(kind)) + size_t(lines.Count()) * 2);
    const TByteOrderMark bom = ByteOrderMark(kind);
    if (format.hasBom) out.append(reinterpret_cast<const char*>(bom.bytes), size_t(bom.length));
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
      const wchar_t* text = lines.Text(i);
      const int length = lines.Length(i);
      const bool last = i == count - 1;
      const LineBreak brk = lines.Break(i);
      const bool styleBreak = !last && (brk == kBreakOfStyle || brk == style);
      if (codePage) {
        // Runs of characters go through the code page; kept bytes go out
        // as they came in.
        int from = 0;
        for (int k = 0; k <= length; ++k) {
          if (k < length && !IsKeptByte(text[k])) continue;
          if (k > from) encoder.EncodeLine(text + from, k - from, false, out);
          if (k < length) out += char(uint32_t(text[k]) - kEscapedByteBase);
          from = k + 1;
        }
        if (styleBreak) encoder.EncodeLine(nullptr, 0, true, out);
      } else {
        encoder.EncodeLine(text, length, styleBreak, out);
      }
      if (!last && !styleBreak) {
        wchar_t chars[3];
        encoder.EncodeLine(chars, BreakCharacters(brk, chars), false, out);
      }
      if (progress && (i + 1) % kProgressLines == 0) progress(i + 1, count);
    }
  } catch (const std::bad_alloc&) {
    out = std::string();
    return false;
  }
  unconverted = encoder.UnconvertedChars();
  return true;
}

}  // namespace VKEditor
