#pragma once
// Internal to the syntax highlighter: the rule records of a CSyntaxContext
// and the concrete elements, shared by the reader and the colouring.

#include <algorithm>
#include <climits>
#include <vector>

#include "core/case_table.h"
#include "editor/syntax.h"

namespace syntax_detail {

// Whether what (length n, n > 0) stands at text (count characters left),
// lower-casing both sides when noCase; what is stored lower-cased then.
inline bool TextAt(const wchar_t* text, int count, const Westring& what, bool noCase) noexcept {
  const int n = what.Length();
  if (n == 0 || n > count) return false;
  const wchar_t* w = what.c_str();
  if (noCase) {
    for (int i = 0; i < n; ++i)
      if (CaseToLower(text[i]) != w[i]) return false;
    return true;
  }
  for (int i = 0; i < n; ++i)
    if (text[i] != w[i]) return false;
  return true;
}

// A sorted set of characters above 255, which the 256-entry tables cannot
// hold.
class CWideCharSet {
 public:
  void Add(wchar_t c) {
    auto at = std::lower_bound(chars_.begin(), chars_.end(), c);
    if (at == chars_.end() || *at != c) chars_.insert(at, c);
  }
  bool Contains(wchar_t c) const noexcept { return std::binary_search(chars_.begin(), chars_.end(), c); }
  bool IsEmpty() const noexcept { return chars_.empty(); }

 private:
  std::vector<wchar_t> chars_;
};

}  // namespace syntax_detail

struct CSyntaxContext::TWordChars {
  CSyntaxStateSet states;
  bool table[256];
  syntax_detail::CWideCharSet wide;  // added characters above 255

  TWordChars() {
    for (int c = 0; c < 256; ++c)
      table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }
  void Add(wchar_t c) {
    if (unsigned(c) < 256) {
      table[c] = true;
    } else {
      wide.Add(c);
    }
  }
};

struct CSyntaxContext::TWordList {
  Attribute colour = 0;
  CSyntaxStateSet states;
  bool caseSensitive = true;
  std::vector<Westring> words;  // sorted exactly; lower-cased when not caseSensitive
  // The shortest and the longest word: most words of a text are neither.
  int minLength = INT_MAX, maxLength = 0;

  void Add(Westring word) {
    if (!caseSensitive) word.ToLower();
    auto less = [](const Westring& a, const Westring& b) { return a.CompareExact(b.c_str()) < 0; };
    auto at = std::lower_bound(words.begin(), words.end(), word, less);
    if (at == words.end() || !at->EqualsExact(word)) words.insert(at, word);
    minLength = std::min(minLength, word.Length());
    maxLength = std::max(maxLength, word.Length());
  }
  bool Contains(const wchar_t* word, int length) const;
};

struct CSyntaxContext::TSymbolList {
  Attribute colour = 0;
  CSyntaxStateSet states;
  bool table[256] = {};
  syntax_detail::CWideCharSet wide;

  void Add(wchar_t c) {
    if (unsigned(c) < 256) {
      table[c] = true;
    } else {
      wide.Add(c);
    }
  }
  bool Contains(wchar_t c) const noexcept { return unsigned(c) < 256 ? table[c] : wide.Contains(c); }
};

struct CSyntaxContext::TNumber {
  Attribute colour = 0;
  CSyntaxStateSet states;
};

struct CSyntaxContext::TStateChange {
  enum Action { kPush = 0, kPop = 1, kSwitch = 2 };
  Attribute colour = 0;
  CSyntaxStateSet states;
  Westring trigger;  // lower-cased when noCase
  bool noCase = false;
  Action action = kSwitch;
  Westring targetName;
  const CSyntaxElement* target = nullptr;  // resolved when the file is read; null when none has the name
};

// A line comment: starts at its text, ends with the line.
class CSyntaxLineComment : public CSyntaxElement {
 public:
  CSyntaxLineComment(const Westring& start, bool noCase)
      : CSyntaxElement(kLineComment, Westring(L"linecomment")), start_(start), noCase_(noCase) {
    if (noCase_) start_.ToLower();
  }
  bool StartsAt(const wchar_t* text, int count, const CSyntaxElement* innermost, int& length) const override {
    if (!AppliesIn(innermost) || !syntax_detail::TextAt(text, count, start_, noCase_)) return false;
    length = start_.Length();
    return true;
  }
  bool EndsAt(const wchar_t*, int, int&) const override { return false; }
  const Westring& StartText() const noexcept { return start_; }
  bool NoCase() const noexcept { return noCase_; }

 private:
  Westring start_;
  bool noCase_;
};

// A block comment or a named state: from its start text to its end text.
class CSyntaxBlock : public CSyntaxElement {
 public:
  CSyntaxBlock(const Westring& name, const Westring& start, const Westring& end, bool noCase)
      : CSyntaxElement(kBlock, name), start_(start), end_(end), noCase_(noCase) {
    if (noCase_) {
      start_.ToLower();
      end_.ToLower();
    }
  }
  bool StartsAt(const wchar_t* text, int count, const CSyntaxElement* innermost, int& length) const override {
    if (!AppliesIn(innermost) || !syntax_detail::TextAt(text, count, start_, noCase_)) return false;
    length = start_.Length();
    return true;
  }
  bool EndsAt(const wchar_t* text, int count, int& length) const override {
    if (!syntax_detail::TextAt(text, count, end_, noCase_)) return false;
    length = end_.Length();
    return true;
  }
  const Westring& StartText() const noexcept { return start_; }
  bool NoCase() const noexcept { return noCase_; }

 private:
  Westring start_;
  Westring end_;
  bool noCase_;
};

// A string literal: one opening and one closing character.
class CSyntaxLiteralString : public CSyntaxElement {
 public:
  CSyntaxLiteralString(wchar_t open, wchar_t close, wchar_t escape)
      : CSyntaxElement(kString, Westring(L"string")), open_(open), close_(close) {
    escape_ = escape;
  }
  bool StartsAt(const wchar_t* text, int count, const CSyntaxElement* innermost, int& length) const override {
    if (count < 1 || text[0] != open_ || !AppliesIn(innermost)) return false;
    length = 1;
    return true;
  }
  bool EndsAt(const wchar_t* text, int count, int& length) const override {
    if (count < 1 || text[0] != close_) return false;
    length = 1;
    return true;
  }
  wchar_t Open() const noexcept { return open_; }
  wchar_t Close() const noexcept { return close_; }

 private:
  wchar_t open_;
  wchar_t close_;
};
