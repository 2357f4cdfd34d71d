#pragma once
// Syntax highlighting for the viewer and the editor: one loaded definition
// (the rules of every syntax.ini section whose filter matches the file's
// name) and the colouring of one line at a time.
//
// What carries over from one line to the next is a CContextStack, the open
// elements. Colour a file from its start with an empty stack; to start in
// the middle, take a stack recorded earlier (CSyntaxStateStore).
//
//   CSyntaxContext syntax;
//   if (syntax.Load(definitionFile, fileName)) {
//     CContextStack state;
//     for (each line) syntax.ColourLine(text, count, state, cells, tabWidth);
//   }
//
// A stack points into the context that made it: Clear or Load invalidates
// every stack of the context.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/cell.h"
#include "core/westring.h"

class CSyntaxContext;
class CSyntaxElement;

// The syntax state: the open elements, innermost last. Copying it is the
// "copy state" operation; it does not own the elements.
class CContextStack {
 public:
  bool IsEmpty() const noexcept { return elements_.empty(); }
  int Depth() const noexcept { return int(elements_.size()); }
  // Null at top level.
  const CSyntaxElement* Innermost() const noexcept { return elements_.empty() ? nullptr : elements_.back(); }
  const CSyntaxElement* At(int index) const noexcept { return elements_[size_t(index)]; }
  void Push(const CSyntaxElement* element) { elements_.push_back(element); }
  void Pop() noexcept {
    if (!elements_.empty()) elements_.pop_back();
  }
  void Clear() noexcept { elements_.clear(); }
  bool operator==(const CContextStack& other) const noexcept { return elements_ == other.elements_; }
  bool operator!=(const CContextStack& other) const noexcept { return elements_ != other.elements_; }

 private:
  std::vector<const CSyntaxElement*> elements_;
};

// Damage found while reading a definition file. line is 1-based within
// file; 0 for a file that could not be opened (error holds the errno then).
struct TSyntaxProblem {
  Westring file;
  int line = 0;
  int error = 0;
  Westring message;
};

// The state list of a directive: names compared without regard to case,
// "*" for every state, an empty list (or an empty name) for top level.
class CSyntaxStateSet {
 public:
  // The text between the parentheses, names separated by commas.
  void Parse(const Westring& list);
  bool AppliesIn(const CSyntaxElement* innermost) const noexcept;
  bool Contains(const Westring& name) const noexcept;

 private:
  std::vector<Westring> names_;  // sorted without regard to case
  bool topLevel_ = true;
  bool everywhere_ = false;
};

// An element that opens and stays open until it ends: a line comment, a
// block comment, a string or a named state.
class CSyntaxElement {
 public:
  enum Kind { kLineComment, kBlock, kString };

  virtual ~CSyntaxElement() = default;
  // Whether the element starts at text (count characters from there to the
  // end of the line) in the state whose innermost element is given; the
  // length of its start text.
  virtual bool StartsAt(const wchar_t* text, int count, const CSyntaxElement* innermost, int& length) const = 0;
  // Whether it ends at text; the length of its end text.
  virtual bool EndsAt(const wchar_t* text, int count, int& length) const = 0;
  bool AppliesIn(const CSyntaxElement* innermost) const noexcept { return states_.AppliesIn(innermost); }

  Kind GetKind() const noexcept { return kind_; }
  const Westring& Name() const noexcept { return name_; }
  Attribute Colour() const noexcept { return colour_; }
  bool EndsAtLineEnd() const noexcept { return endsAtLineEnd_; }
  bool EndsAtNonWord() const noexcept { return endsAtNonWord_; }
  // Strings only; 0 for none.
  wchar_t Escape() const noexcept { return escape_; }

 protected:
  CSyntaxElement(Kind kind, const Westring& name) : kind_(kind), name_(name) {}

 private:
  friend class CSyntaxReader;
  Kind kind_;
  Westring name_;
  CSyntaxStateSet states_;
  Attribute colour_ = 0;
  bool endsAtLineEnd_ = false;
  bool endsAtNonWord_ = false;

 protected:
  wchar_t escape_ = 0;
};

class CSyntaxContext {
 public:
  CSyntaxContext();
  ~CSyntaxContext();
  CSyntaxContext(const CSyntaxContext&) = delete;
  CSyntaxContext& operator=(const CSyntaxContext&) = delete;

  // Reads definitionFile and takes the rules of every section whose filter
  // matches the last component of fileName (after the last "/" or "\").
  // Returns whether a section matched: highlighting is on only then. A
  // missing definition file is no problem; any other damage is appended to
  // problems when given, and reading goes on past it.
  bool Load(const Westring& definitionFile, const Westring& fileName,
            std::vector<TSyntaxProblem>* problems = nullptr);
  // Drops the definition: highlighting off.
  void Clear();
  bool IsLoaded() const noexcept { return loaded_; }
  // The names of the sections that matched, separated by ", ".
  const Westring& SectionNames() const noexcept { return sectionNames_; }
  // The colour of text no rule colours: the "File Viewer" colour when the
  // definition was loaded.
  Attribute DefaultColour() const noexcept { return defaultColour_; }

  // One colour per character of the line (count of them), from state; the
  // state becomes the one after the line. The primitive of ColourLine, for
  // a caller that lays out the characters itself.
  void ColourCharacters(const wchar_t* text, int count, CContextStack& state, Attribute* colours) const;
  // Receives a position in a line and the state there, where colouring
  // may be resumed.
  using Checkpoint = std::function<void(int position, const CContextStack& state)>;
  // ColourCharacters from character from on (state is the state there, as
  // a checkpoint gave it): colours[from..count) are set. With every > 0,
  // checkpoint receives a place to resume from about every that many
  // characters, so that a later call on a long line need not start at its
  // beginning.
  void ColourFrom(const wchar_t* text, int count, int from, CContextStack& state, Attribute* colours, int every,
                  const Checkpoint& checkpoint) const;
  // Appends the line's cells to out as the viewer shows them (7 and 8 a
  // blank, NUL a blank, TAB blanks up to the next multiple of tabWidth
  // counted from the first cell this call appends) and moves state past
  // the line.
  void ColourLine(const wchar_t* text, int count, CContextStack& state, CellString& out, int tabWidth) const;

 private:
  friend class CSyntaxReader;
  struct TWordChars;
  struct TWordList;
  struct TSymbolList;
  struct TNumber;
  struct TStateChange;

  const TWordChars& WordCharsFor(const CSyntaxElement* innermost) const noexcept;
  bool IsWordChar(const TWordChars& table, wchar_t c) const noexcept;
  // Whether anything can start at a character: an element or a state change.
  bool MayStart(wchar_t c) const noexcept;
  void ApplyStateChange(const TStateChange& change, CContextStack& state) const;

  bool loaded_ = false;
  Westring sectionNames_;
  Attribute defaultColour_;
  std::vector<std::unique_ptr<TWordChars>> wordChars_;  // [0] is the default table
  std::vector<std::unique_ptr<TWordList>> wordLists_;
  std::vector<std::unique_ptr<TSymbolList>> symbolLists_;
  std::vector<std::unique_ptr<TNumber>> numbers_;
  std::vector<std::unique_ptr<CSyntaxElement>> elements_;  // in the order read
  std::vector<std::unique_ptr<TStateChange>> stateChanges_;
  // First characters of element starts and state-change triggers (both
  // cases for case-insensitive texts), so that most positions skip the
  // rule loops. Characters above 255 always take the loops.
  bool startChars_[256];
};

// A line turned into screen cells as the viewer and the editor show it:
// characters 7 and 8 and NUL become a blank, a TAB blanks up to the next
// multiple of the tab width, counted from the line's first cell. The line
// is laid out from its first character, but only the cells of columns
// [from, to) are kept, so that a line of a million characters costs a
// screen's worth of cells.
class CVisibleCells {
 public:
  void Begin(int from, int to) noexcept;
  // The next characters of the line, in colours (one per character) or
  // all in colour.
  void Add(const wchar_t* text, int count, const Attribute* colours, Attribute colour, int tabWidth);
  // The cells and the characters of the line so far, and the characters
  // that begin before column to.
  int Cells() const noexcept { return column_; }
  int Chars() const noexcept { return chars_; }
  int CharsBeforeEnd() const noexcept { return charsBefore_; }
  // The cells kept, the first of them at column from.
  const CellString& Visible() const noexcept { return cells_; }

 private:
  int from_ = 0, to_ = 0;
  int column_ = 0;
  int chars_ = 0, charsBefore_ = 0;
  CellString cells_;
};
