/*
 * Implements the storage shared by the byte and wide strings. Every operation keeps data_
 * NUL-terminated, with length_ elements before the terminator, and moves between the inline array
 * and heap buffers by one of two rules: the assign rule (exactly length + 1) or the append rule (n
 * + n/4 + 1). Assign, Append and Insert secure the source text before releasing the old buffer,
 * since that text may lie inside it. The anonymous helpers pick the char or wchar_t library call
 * by overload, so each template body serves both instantiations.
 */
#include "core/string_base.h"

#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <strings.h>

#include "core/estring.h"
#include "core/westring.h"

namespace {

// A null pointer counts as length 0, so Assign and Append treat it as empty text.
int TextLength(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }
int TextLength(const wchar_t* s) { return s ? static_cast<int>(std::wcslen(s)) : 0; }

// The cast to unsigned char keeps bytes above 0x7F from reaching isspace as negative values, which
// the C library leaves undefined.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

int NoCaseCompare(const char* a, const char* b) { return strcasecmp(a, b); }
int NoCaseCompare(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b); }
int ExactCompare(const char* a, const char* b) { return std::strcmp(a, b); }
int ExactCompare(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }

// Used in place of a null pointer in the comparisons, so a null other compares as the empty
// string.
template <class Ch>
const Ch* EmptyText();
template <>
const char* EmptyText<char>() { return ""; }
template <>
const wchar_t* EmptyText<wchar_t>() { return L""; }

template <class Ch>
bool IsSeparator(Ch c) { return c == '/' || c == '\\'; }

// memmove rather than memcpy, since Remove, Insert and the in-place Assign copy within one buffer;
// a count of 0 or less copies nothing.
template <class Ch>
void CopyElements(Ch* to, const Ch* from, int count) {
  if (count > 0) std::memmove(to, from, static_cast<size_t>(count) * sizeof(Ch));
}

}  // namespace

template <class Ch, class Derived>
TStringBase<Ch, Derived>::TStringBase() noexcept
    : data_(inline_), capacity_(kInlineCapacity), length_(0) {
  inline_[0] = 0;
}

// Delegating to the default constructor gives Assign a valid inline buffer, so the assign rule
// applies: a 30-element source gets a heap buffer of exactly 31.
template <class Ch, class Derived>
TStringBase<Ch, Derived>::TStringBase(const TStringBase& other) : TStringBase() {
  Assign(other.data_, other.length_);
}

// Starts inline, then move assignment either takes over the heap buffer of other or copies its
// inline text.
template <class Ch, class Derived>
TStringBase<Ch, Derived>::TStringBase(TStringBase&& other) noexcept : TStringBase() {
  *this = static_cast<TStringBase&&>(other);
}

template <class Ch, class Derived>
TStringBase<Ch, Derived>& TStringBase<Ch, Derived>::operator=(const TStringBase& other) {
  if (this != &other) Assign(other.data_, other.length_);
  return *this;
}

template <class Ch, class Derived>
TStringBase<Ch, Derived>& TStringBase<Ch, Derived>::operator=(TStringBase&& other) noexcept {
  // Self-move returns early; otherwise ReleaseHeap would free the buffer about to be taken over.
  if (this == &other) return *this;
  // A heap buffer changes owner without copying; MakeInline then leaves other a valid empty string
  // whose destructor frees nothing.
  if (other.data_ != other.inline_) {
    ReleaseHeap();
    data_ = other.data_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    other.MakeInline();
  } else {
    // Fits inline on the other side, so it fits whatever buffer we hold.
    CopyElements(data_, other.data_, other.length_ + 1);
    length_ = other.length_;
    other.length_ = 0;
    other.data_[0] = 0;
  }
  return *this;
}

template <class Ch, class Derived>
TStringBase<Ch, Derived>::~TStringBase() {
  ReleaseHeap();
}

// Resets to the empty inline state without freeing; a heap buffer held before must already have
// been handed on, as move assignment does.
template <class Ch, class Derived>
void TStringBase<Ch, Derived>::MakeInline() noexcept {
  data_ = inline_;
  capacity_ = kInlineCapacity;
  length_ = 0;
  inline_[0] = 0;
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::ReleaseHeap() noexcept {
  if (data_ != inline_) delete[] data_;
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::SetLength(int length) noexcept {
  // Every length change goes through here and writes the terminator; the caller must have room for
  // length + 1 elements.
  length_ = length;
  data_[length] = 0;
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Assign(const Ch* text, int count) {
  if (!text) count = 0;
  else if (count < 0) count = TextLength(text);
  // Capacity counts the terminator: count 21 into the 21-element inline array needs a new buffer
  // of 22, while count 20 fits.
  if (capacity_ <= count) {
    // The source may live in our own buffer: copy before releasing.
    Ch* fresh = new Ch[count + 1];
    CopyElements(fresh, text, count);
    ReleaseHeap();
    data_ = fresh;
    capacity_ = count + 1;
  } else {
    // memmove copes with text overlapping our own buffer, as when a string is assigned a part of
    // itself.
    CopyElements(data_, text, count);
  }
  SetLength(count);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::AssignRepeated(Ch c, int count) {
  if (count < 0) count = 0;
  // The old contents are not needed, so the buffer is released before the new one is allocated.
  if (capacity_ <= count) {
    ReleaseHeap();
    data_ = new Ch[count + 1];
    capacity_ = count + 1;
  }
  for (int i = 0; i < count; ++i) data_[i] = c;
  SetLength(count);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Clear() noexcept {
  SetLength(0);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::ReserveForAppend(int required) {
  // Contents are kept: required 21 with capacity 21 grows to 21 + 5 + 1 = 27 elements, copying the
  // text and its terminator.
  if (capacity_ > required) return;
  int grown = required + required / 4 + 1;
  Ch* fresh = new Ch[grown];
  CopyElements(fresh, data_, length_ + 1);
  ReleaseHeap();
  data_ = fresh;
  capacity_ = grown;
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Append(Ch c) {
  ReserveForAppend(length_ + 1);
  data_[length_] = c;
  SetLength(length_ + 1);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Append(const Ch* text) {
  Append(text, TextLength(text));
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Append(const Ch* text, int count) {
  if (!text || count <= 0) return;
  int required = length_ + count;
  if (capacity_ > required) {
    CopyElements(data_ + length_, text, count);
  } else {
    // text may point into our buffer, which must outlive the copy.
    int grown = required + required / 4 + 1;
    Ch* fresh = new Ch[grown];
    CopyElements(fresh, data_, length_);
    CopyElements(fresh + length_, text, count);
    ReleaseHeap();
    data_ = fresh;
    capacity_ = grown;
  }
  SetLength(required);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Append(const Derived& other) {
  // The length is passed along, so elements past an embedded NUL are appended too.
  Append(other.c_str(), other.Length());
}

template <class Ch, class Derived>
Ch TStringBase<Ch, Derived>::operator[](int index) const noexcept {
  // Clamps instead of failing: for "abc", index 9 gives 'c' and index -2 gives 'a'.
  if (length_ == 0) return 0;
  if (index < 0) index = 0;
  if (index >= length_) index = length_ - 1;
  return data_[index];
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::SetAt(int index, Ch c) {
  if (index < 0) return;
  if (index >= length_) {
    // For "ab", SetAt(4, 'x') fills indices 2 and 3 with blanks, giving "ab  x".
    ReserveForAppend(index + 1);
    for (int i = length_; i < index; ++i) data_[i] = ' ';
    SetLength(index + 1);
  }
  data_[index] = c;
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Insert(int pos, Ch c) {
  Insert(pos, Derived(c, 1));
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Insert(int pos, const Derived& text) {
  int count = text.Length();
  if (count == 0) return;
  // On "abc", pos 99 appends and pos -1 prepends.
  if (pos < 0) pos = 0;
  if (pos > length_) pos = length_;
  // text cannot alias our buffer once copied.
  Derived copy(text);  // NOLINT(performance-unnecessary-copy-initialization): see above
  // The tail moves right by count before the copy fills the gap; filling first would overwrite the
  // tail.
  ReserveForAppend(length_ + count);
  CopyElements(data_ + pos + count, data_ + pos, length_ - pos);
  CopyElements(data_ + pos, copy.c_str(), count);
  SetLength(length_ + count);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Remove(int pos, int count) {
  // A count running past the end removes the rest: Remove(1, 9) on "abcd" gives "a".
  if (pos < 0 || pos >= length_ || count <= 0) return;
  if (count > length_ - pos) count = length_ - pos;
  CopyElements(data_ + pos, data_ + pos + count, length_ - pos - count);
  SetLength(length_ - count);
}

template <class Ch, class Derived>
void TStringBase<Ch, Derived>::Truncate(int length) noexcept {
  // Never grows or reallocates; a negative length empties the string.
  if (length < 0) length = 0;
  if (length < length_) SetLength(length);
}

template <class Ch, class Derived>
Derived TStringBase<Ch, Derived>::Left(int count) const {
  if (count < 0) count = 0;
  if (count > length_) count = length_;
  Derived r;
  r.Assign(data_, count);
  return r;
}

template <class Ch, class Derived>
Derived TStringBase<Ch, Derived>::Right(int count) const {
  if (count < 0) count = 0;
  if (count > length_) count = length_;
  Derived r;
  r.Assign(data_ + length_ - count, count);
  return r;
}

template <class Ch, class Derived>
Derived TStringBase<Ch, Derived>::Mid(int start, int count) const {
  // On "abcde", Mid(2) gives "cde", Mid(1, 2) gives "bc" and Mid(9) gives "".
  if (start < 0) start = 0;
  if (start > length_) start = length_;
  int remaining = length_ - start;
  if (count <= 0 || count > remaining) count = remaining;
  Derived r;
  r.Assign(data_ + start, count);
  return r;
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::TrimLeft() {
  int skip = 0;
  while (skip < length_ && IsSpace(data_[skip])) ++skip;
  if (skip > 0) Remove(0, skip);
  return Self();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::TrimRight() {
  int end = length_;
  while (end > 0 && IsSpace(data_[end - 1])) --end;
  Truncate(end);
  return Self();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::Trim() {
  // Trimming the right first leaves TrimLeft fewer elements to shift.
  TrimRight();
  return TrimLeft();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::JustifyRight(int width, Ch fill) {
  if (width < 0) width = 0;
  // "abcde" at width 3 gives "cde"; equal length removes nothing.
  if (length_ >= width) {
    Remove(0, length_ - width);
  } else {
    // The padded text is built apart and assigned back, so the buffer is sized by the assign rule.
    Derived padded(fill, width - length_);
    padded.Append(data_, length_);
    Assign(padded.c_str(), padded.Length());
  }
  return Self();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::JustifyLeft(int width, Ch fill) {
  if (width < 0) width = 0;
  // "abcde" at width 3 gives "abc".
  if (length_ >= width) {
    Truncate(width);
  } else {
    Derived padded(Self());
    for (int i = length_; i < width; ++i) padded.Append(fill);
    Assign(padded.c_str(), padded.Length());
  }
  return Self();
}

template <class Ch, class Derived>
int TStringBase<Ch, Derived>::FindFirst(Ch c) const noexcept {
  if (c == 0) return -1;
  for (int i = 0; i < length_; ++i)
    if (data_[i] == c) return i;
  return -1;
}

template <class Ch, class Derived>
int TStringBase<Ch, Derived>::FindLast(Ch c) const noexcept {
  if (c == 0) return -1;
  for (int i = length_ - 1; i >= 0; --i)
    if (data_[i] == c) return i;
  return -1;
}

template <class Ch, class Derived>
int TStringBase<Ch, Derived>::FindOutsideQuotes(Ch c, Ch quote) const noexcept {
  if (c == 0) return -1;
  bool inside = false;
  for (int i = 0; i < length_; ++i) {
    // c is checked before the quote toggles, so searching for the quote character finds the first
    // quote. In a"b,c",d a search for ',' skips index 3 and returns 6.
    if (data_[i] == c && !inside) return i;
    if (data_[i] == quote) inside = !inside;
  }
  return -1;
}

template <class Ch, class Derived>
Derived TStringBase<Ch, Derived>::DirectoryPart() const {
  // Scans from the end for either separator: "a/b/" gives "a/b".
  int last = -1;
  for (int i = length_ - 1; i >= 0; --i) {
    if (IsSeparator(data_[i])) {
      last = i;
      break;
    }
  }
  if (last < 0) return Derived();
  // Keep the root of a drive path: "C:\".
  if (last == 2 && data_[1] == ':') return Left(3);
  return Left(last);
}

template <class Ch, class Derived>
Derived TStringBase<Ch, Derived>::FileNamePart() const {
  // A trailing separator gives "": for "a/b/", Mid(4, 0) starts at the end.
  for (int i = length_ - 1; i >= 0; --i)
    if (IsSeparator(data_[i])) return Mid(i + 1, length_ - i - 1);
  return Self();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::RemoveTrailingSlash() {
  // (*this)[1] clamps, so "/" tests its only character and stays; "a//" also keeps its slash,
  // while "ab/" becomes "ab".
  if (length_ > 0 && data_[length_ - 1] == '/' && !(length_ <= 3 && (*this)[1] == '/'))
    SetLength(length_ - 1);
  return Self();
}

template <class Ch, class Derived>
Derived& TStringBase<Ch, Derived>::AddTrailingSlash() {
  if (length_ > 0 && data_[length_ - 1] != '/') Append(Ch('/'));
  return Self();
}

template <class Ch, class Derived>
int TStringBase<Ch, Derived>::CompareNoCase(const Ch* other) const noexcept {
  return NoCaseCompare(data_, other ? other : EmptyText<Ch>());
}

template <class Ch, class Derived>
int TStringBase<Ch, Derived>::CompareExact(const Ch* other) const noexcept {
  return ExactCompare(data_, other ? other : EmptyText<Ch>());
}

template <class Ch, class Derived>
bool TStringBase<Ch, Derived>::EqualsExact(const Derived& other) const noexcept {
  // Unlike CompareExact, the length check and memcmp over all elements also compare what follows
  // an embedded NUL.
  return length_ == other.Length() &&
         std::memcmp(data_, other.c_str(), static_cast<size_t>(length_) * sizeof(Ch)) == 0;
}

// The member definitions exist only in this file, so only these two character and derived type
// pairs can be used.
template class TStringBase<char, Estring>;
template class TStringBase<wchar_t, Westring>;
