#include "core/utf8.h"

#include <cstring>
#include <cwchar>
#include <cstddef>
#include <vector>

namespace {

// Continuation bytes a lead byte asks for, or -1 when it cannot lead.
int ContinuationCount(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool Utf8Decode(const char* bytes, int length, Westring& out) {
  out.Clear();
  if (!bytes) return true;
  if (length < 0) length = static_cast<int>(std::strlen(bytes));
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  // One character per byte at most; decode into a work buffer first so that
  // the result is assigned in one step.
  std::vector<wchar_t> work(static_cast<size_t>(length) + 1);
  int produced = 0;
  bool valid = true;
  for (int i = 0; i < length;) {
    unsigned char lead = in[i];
    uint32_t code = lead;
    int used = 1;
    if (lead >= 0x80) {
      int more = ContinuationCount(lead);
      bool complete = more > 0;
      if (complete) {
        for (int k = 1; k <= more; ++k) {
          if (i + k >= length || !IsContinuation(in[i + k])) {
            complete = false;
            break;
          }
        }
      }
      if (complete) {
        static const unsigned char kLeadMask[] = {0, 0x1F, 0x0F, 0x07};
        code = lead & kLeadMask[more];
        for (int k = 1; k <= more; ++k) code = (code << 6) | (in[i + k] & 0x3F);
        used = 1 + more;
      } else {
        valid = false;
      }
    }
    if (code == 0) code = 0xFFFFFFFF;
    work[static_cast<size_t>(produced++)] = static_cast<wchar_t>(code);
    i += used;
  }
  out.Assign(work.data(), produced);
  return valid;
}

Estring Utf8Encode(const wchar_t* text, int length) {
  if (!text) return Estring();
  if (length < 0) length = static_cast<int>(std::wcslen(text));
  std::vector<char> work(static_cast<size_t>(length) + static_cast<size_t>(length) / 4 + 1);
  size_t used = 0;
  for (int i = 0; i < length; ++i) {
    if (work.size() - used < 4) work.resize(work.size() + work.size() / 4 + 4);
    uint32_t c = static_cast<uint32_t>(text[i]);
    char* to = work.data() + used;
    if (IsEscapedByte(c)) {
      // A byte of a file name that was not UTF-8 goes back as it came.
      to[0] = static_cast<char>(c & 0xFF);
      used += 1;
    } else if (c == 0xFFFFFFFF) {
      // A stored NUL goes out in the two-byte form that decodes to it
      // again, so that text read and written back stays as it was.
      to[0] = static_cast<char>(0xC0);
      to[1] = static_cast<char>(0x80);
      used += 2;
    } else if (c < 0x80) {
      to[0] = static_cast<char>(c);
      used += 1;
    } else if (c < 0x800) {
      to[0] = static_cast<char>(0xC0 | (c >> 6));
      to[1] = static_cast<char>(0x80 | (c & 0x3F));
      used += 2;
    } else if (c < 0x10000) {
      to[0] = static_cast<char>(0xE0 | (c >> 12));
      to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      to[2] = static_cast<char>(0x80 | (c & 0x3F));
      used += 3;
    } else {
      to[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      to[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      to[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      to[3] = static_cast<char>(0x80 | (c & 0x3F));
      used += 4;
    }
  }
  return Estring(work.data(), static_cast<int>(used));
}

int DecodeFileName(const char* bytes, int length, wchar_t* out) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  static const unsigned char kLeadMask[] = {0, 0x1F, 0x0F, 0x07};
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  int produced = 0;
  for (int i = 0; i < length;) {
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      out[produced++] = lead == 0 ? wchar_t(0xFFFFFFFF) : wchar_t(lead);
      ++i;
      continue;
    }
    // Only the shortest form of a Unicode scalar value counts as a
    // character: anything else would encode back to other bytes.
    const int more = ContinuationCount(lead);
    bool wellFormed = more > 0 && i + more < length;
    uint32_t code = 0;
    for (int k = 1; wellFormed && k <= more; ++k) wellFormed = IsContinuation(in[i + k]);
    if (wellFormed) {
      code = lead & kLeadMask[more];
      for (int k = 1; k <= more; ++k) code = (code << 6) | (in[i + k] & 0x3F);
      wellFormed = code >= kSmallest[more] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }
    if (wellFormed) {
      out[produced++] = wchar_t(code);
      i += 1 + more;
    } else {
      out[produced++] = wchar_t(kEscapedByteBase | lead);
      ++i;
    }
  }
  out[produced] = L'\0';
  return produced;
}

Westring PathFromBytes(const char* bytes, int length) {
  if (!bytes) return Westring();
  if (length < 0) length = static_cast<int>(std::strlen(bytes));
  std::vector<wchar_t> work(static_cast<size_t>(length) + 1);
  const int produced = DecodeFileName(bytes, length, work.data());
  return Westring(work.data(), produced);
}
