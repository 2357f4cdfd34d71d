// Storage and the operations shared by Estring (bytes) and Westring (UTF-32).
//
// Both classes keep their text in a buffer that starts as a 21-element array
// inside the object, so that the many short names and numbers of the program
// never touch the heap. The growth rules below are part of the contract:
// other code (and its tests) relies on the exact capacities.
//
//   assign: needs length + 1 elements; when the capacity is not larger than
//           the new length a buffer of exactly length + 1 replaces the old one
//           (the old contents are not kept).
//   append: when the capacity is not larger than the new length n, a buffer
//           of n + n/4 + 1 elements replaces the old one, contents kept.
//   Buffers never shrink; the inline buffer is never released.
#pragma once

#include <cstdint>

template <class Ch, class Derived>
class TStringBase {
 public:
  static constexpr int kInlineCapacity = 21;

  const Ch* c_str() const noexcept { return data_; }
  int Length() const noexcept { return length_; }
  // Elements available, the terminator included.
  int Capacity() const noexcept { return capacity_; }
  bool IsEmpty() const noexcept { return length_ == 0; }
  bool IsInline() const noexcept { return data_ == inline_; }

  // An index at or past the end yields the last character (NUL for an empty
  // string); a negative index yields the first.
  Ch operator[](int index) const noexcept;
  // Past the end, the string is extended to index + 1; the gap, if any, is
  // filled with blanks. A negative index is ignored.
  void SetAt(int index, Ch c);

  void Clear() noexcept;
  // Copies count elements (a negative count: up to the terminating NUL).
  void Assign(const Ch* text, int count = -1);

  void Append(Ch c);
  void Append(const Ch* text);
  void Append(const Ch* text, int count);
  void Append(const Derived& other);
  Derived& operator+=(Ch c) { Append(c); return Self(); }
  Derived& operator+=(const Ch* text) { Append(text); return Self(); }
  Derived& operator+=(const Derived& other) { Append(other); return Self(); }

  // Positions are clamped to 0..Length().
  void Insert(int pos, Ch c);
  void Insert(int pos, const Derived& text);
  void Remove(int pos, int count);
  // Shortens to length; a longer length is ignored.
  void Truncate(int length) noexcept;

  // Substrings. Mid: a start past the end is clamped to the end, a count of
  // 0 (or less) means up to the end, a larger count is clamped.
  Derived Left(int count) const;
  Derived Right(int count) const;
  Derived Mid(int start, int count = 0) const;

  // isspace / iswspace.
  Derived& TrimLeft();
  Derived& TrimRight();
  Derived& Trim();

  // Pads to width with fill; a longer string keeps its last (right) or first
  // (left) width characters.
  Derived& JustifyRight(int width, Ch fill = ' ');
  Derived& JustifyLeft(int width, Ch fill = ' ');

  // Index or -1. Looking for NUL always gives -1.
  int FindFirst(Ch c) const noexcept;
  int FindLast(Ch c) const noexcept;
  // The first c that is not between a pair of quote characters.
  int FindOutsideQuotes(Ch c, Ch quote = '"') const noexcept;

  // Paths: both '/' and '\\' separate components.
  // The text before the last separator (a trailing one counts); "C:\x"
  // gives "C:\"; no separator gives "".
  Derived DirectoryPart() const;
  // The text after the last separator; no separator gives the whole string.
  Derived FileNamePart() const;
  // Removes one trailing '/', except from a string of at most three
  // characters whose second character (see operator[]) is '/', so that "/"
  // and "//" stay as they are.
  Derived& RemoveTrailingSlash();
  // Adds '/' unless empty or already ending with '/'.
  Derived& AddTrailingSlash();

  // Three-way comparisons; a null pointer counts as "".
  int CompareNoCase(const Ch* other) const noexcept;
  int CompareExact(const Ch* other) const noexcept;
  bool EqualsExact(const Ch* other) const noexcept { return CompareExact(other) == 0; }
  bool EqualsExact(const Derived& other) const noexcept;

  // Names compare without regard to case all over the program (sorting,
  // name sets, containers), so the operators do too. File-system code that
  // must tell "a" from "A" uses EqualsExact.
  friend bool operator==(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) == 0; }
  friend bool operator!=(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) != 0; }
  friend bool operator<(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) < 0; }
  friend bool operator<=(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) <= 0; }
  friend bool operator>(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) > 0; }
  friend bool operator>=(const Derived& a, const Derived& b) noexcept { return a.CompareNoCase(b.c_str()) >= 0; }
  friend bool operator==(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) == 0; }
  friend bool operator!=(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) != 0; }
  friend bool operator<(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) < 0; }
  friend bool operator<=(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) <= 0; }
  friend bool operator>(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) > 0; }
  friend bool operator>=(const Derived& a, const Ch* b) noexcept { return a.CompareNoCase(b) >= 0; }
  friend bool operator==(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) == 0; }
  friend bool operator!=(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) != 0; }
  friend bool operator<(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) > 0; }
  friend bool operator<=(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) >= 0; }
  friend bool operator>(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) < 0; }
  friend bool operator>=(const Ch* a, const Derived& b) noexcept { return b.CompareNoCase(a) <= 0; }

  friend Derived operator+(const Derived& a, const Derived& b) { Derived r(a); r.Append(b); return r; }
  friend Derived operator+(const Derived& a, const Ch* b) { Derived r(a); r.Append(b); return r; }
  friend Derived operator+(const Ch* a, const Derived& b) { Derived r; r.Assign(a); r.Append(b); return r; }
  friend Derived operator+(const Derived& a, Ch b) { Derived r(a); r.Append(b); return r; }

 protected:
  TStringBase() noexcept;
  TStringBase(const TStringBase& other);
  TStringBase(TStringBase&& other) noexcept;
  TStringBase& operator=(const TStringBase& other);
  TStringBase& operator=(TStringBase&& other) noexcept;
  ~TStringBase();

  // A string of count copies of c (a negative count gives "").
  void AssignRepeated(Ch c, int count);
  // Makes room for a text of required elements (terminator not counted)
  // by the append rule; the contents are kept.
  void ReserveForAppend(int required);
  // Writable access for the derived classes; they keep length and
  // terminator consistent through SetLength.
  Ch* Buffer() noexcept { return data_; }
  void SetLength(int length) noexcept;

 private:
  Derived& Self() noexcept { return static_cast<Derived&>(*this); }
  const Derived& Self() const noexcept { return static_cast<const Derived&>(*this); }
  void MakeInline() noexcept;
  void ReleaseHeap() noexcept;

  Ch* data_;           // always NUL-terminated; inline_ while it fits
  int32_t capacity_;   // elements in data_, terminator included
  int32_t length_;     // elements before the terminator
  Ch inline_[kInlineCapacity];
};
