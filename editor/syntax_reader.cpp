// Reading syntax.ini into a CSyntaxContext.

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

#include "core/std_file.h"
#include "core/utf8.h"
#include "editor/syntax.h"
#include "editor/syntax_rules.h"
#include "panels/expression.h"
#include "settings/settings.h"

namespace {

// Physical lines are read up to this many bytes; joined lines up to the
// second limit, so that a file of nothing but backslashes cannot exhaust
// memory.
constexpr int kMaxLineBytes = 1024;
// A logical line joined from lines ending in a backslash stops growing at this size; later pieces
// are still read but dropped.
constexpr int kMaxJoinedBytes = 65536;
// NextLine compares this with the number of open files, the top file included, before opening an
// include.
constexpr int kMaxIncludeDepth = 16;
// A definition file is a few hundred lines; anything far larger is not one
// (a binary file named by mistake), and reading it all would stall.
constexpr int64_t kMaxTotalBytes = 16 * 1024 * 1024;
// Past this count ProblemAt stores one closing note and drops the rest, but it keeps counting.
constexpr int kMaxProblems = 100;

// The definition's bytes are read as UTF-8.
Westring Decode(const Estring& bytes) {
  Westring text;
  Utf8Decode(bytes.c_str(), bytes.Length(), text);
  return text;
}

// These are the blanks that SplitEscaped, word lists and option letters skip.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

Westring Trimmed(Westring text) {
  text.Trim();
  return text;
}

// Splits text at the first ':' into before and after; false without one.
bool SplitAtColon(const Westring& text, Westring& before, Westring& after) {
  // Only the first colon splits, so "a:b:c" gives "a" and "b:c", and the rules can split the rest
  // again. A colon at the end gives an empty after.
  const int colon = text.FindFirst(L':');
  if (colon < 0) return false;
  before = text.Left(colon);
  after = text.Mid(colon + 1);
  if (colon + 1 >= text.Length()) after.Clear();
  return true;
}

// Fields separated by ':' where a "\" makes the next character literal;
// blanks around a field are dropped, escaped ones kept.
std::vector<Westring> SplitEscaped(const Westring& text) {
  std::vector<Westring> fields(1);
  std::vector<int> kept(1, 0);  // each field's length up to its last escaped character
  const wchar_t* s = text.c_str();
  auto trimEnd = [&] {
    Westring& field = fields.back();
    int length = field.Length();
    while (length > kept.back() && IsBlank(field[length - 1])) --length;
    field.Truncate(length);
  };
  // A "\" at the very end has no next character, so it is kept as a literal backslash.
  for (int i = 0; s[i]; ++i) {
    Westring& field = fields.back();
    if (s[i] == L'\\' && s[i + 1]) {
      field.Append(s[++i]);
      kept.back() = field.Length();
    } else if (s[i] == L':') {
      trimEnd();
      fields.emplace_back();
      kept.push_back(0);
    } else if (!(IsBlank(s[i]) && field.IsEmpty())) {
      field.Append(s[i]);
    }
  }
  trimEnd();
  return fields;
}

}  // namespace

// The reader of one Load: the stack of open files (the CIniStack), the
// section being read and the colours waiting for the colour classes.
class CSyntaxReader {
 public:
  // Only the last path component is kept; section filters are evaluated against it.
  CSyntaxReader(CSyntaxContext& context, const Westring& fileName, std::vector<TSyntaxProblem>* problems)
      : context_(context), fileName_(fileName.FileNamePart()), problems_(problems) {}

  bool Read(const Westring& definitionFile);

 private:
  // line counts the physical lines read so far from this file; problems report it as a 1-based
  // line number.
  struct TOpenFile {
    std::unique_ptr<StdFile> file;
    Westring name;
    int line = 0;
    dev_t device = 0;  // which file it is, to refuse an include that loops
    ino_t inode = 0;
  };
  // target points into an element or list owned by context_. The vectors hold unique_ptrs, so
  // growing them leaves the target in place until Finish resolves it.
  struct TPendingColour {
    Attribute* target;
    Westring text;
    Westring file;
    int line;
  };
  // kSkipped covers a rules section whose filter did not match or could not be read; its lines are
  // ignored. Lines before the first header are ignored too (kNoSection).
  enum Section { kNoSection, kColourClasses, kRules, kSkipped };

  void Problem(const Westring& message, int error = 0);
  void ProblemAt(const Westring& file, int line, const Westring& message, int error = 0);
  bool Open(const Westring& path, bool topLevel);
  // One physical line of the innermost open file; false (and the file
  // closed) at its end.
  bool ReadFromTop(Estring& line);
  // One physical line of the innermost open file, finished files closed;
  // false at the end of the outermost one.
  bool ReadPhysical(Estring& line);
  // One logical line (joined, includes followed); false at the very end.
  bool NextLine(Westring& line);
  void Header(const Westring& inner);
  void ColourClass(const Westring& line);
  void Rule(const Westring& line);
  bool ParseNumber(const Westring& text, Attribute& colour) const;
  bool ParseColour(const Westring& text, Attribute& colour) const;
  void Colour(Attribute* target, const Westring& text);
  void Finish();
  template <class Element>
  Element* AddElement(std::unique_ptr<Element> element, const Westring& states, const Westring& colour,
                      bool endsAtLineEnd, bool endsAtNonWord);

  CSyntaxContext& context_;
  Westring fileName_;
  std::vector<TSyntaxProblem>* problems_;
  // Counts every problem, including those not stored or made when problems_ is null.
  int problemCount_ = 0;
  std::vector<TOpenFile> stack_;
  // Relative include names are taken from the top definition file's directory, not from the
  // including file's.
  Westring topDirectory_;
  // Counts bytes over every file read, includes too, against kMaxTotalBytes.
  int64_t totalBytes_ = 0;
  Westring lineFile_;  // where the logical line being handled began
  int lineNumber_ = 0;

  Section section_ = kNoSection;
  // Set by an escape rule and reset by every header; a string rule without an escape of its own
  // takes it.
  wchar_t escape_ = 0;  // the current section's escape character
  bool matched_ = false;
  std::map<Westring, Attribute> classes_;  // compared without regard to case
  std::vector<TPendingColour> pending_;
  // Each state change is kept with the file and line of its rule, so Finish can report an unknown
  // target where it was written.
  std::vector<std::pair<CSyntaxContext::TStateChange*, std::pair<Westring, int>>> changes_;
};

void CSyntaxReader::ProblemAt(const Westring& file, int line, const Westring& message, int error) {
  ++problemCount_;
  if (!problems_) return;
  // Problem 101 becomes the single "Too many problems" note; every later one is dropped.
  if (problemCount_ > kMaxProblems) {
    if (problemCount_ == kMaxProblems + 1)
      problems_->push_back({file, line, 0, Westring(L"Too many problems; the rest are not reported")});
    return;
  }
  problems_->push_back({file, line, error, message});
}

void CSyntaxReader::Problem(const Westring& message, int error) { ProblemAt(lineFile_, lineNumber_, message, error); }

bool CSyntaxReader::Open(const Westring& path, bool topLevel) {
  auto file = std::make_unique<StdFile>();
  const int error = file->Open(path, StdFile::kRead);
  if (error != 0) {
    // A missing definition file simply means no highlighting.
    if (!(topLevel && error == ENOENT)) {
      if (topLevel) {
        ProblemAt(path, 0, Westring(), error);
      } else {
        Problem(Westring(L"Cannot open the included file ") + path, error);
      }
    }
    return false;
  }
  struct stat st;
  if (fstat(file->Descriptor(), &st) != 0) st = {};
  // Device and inode identify the file, so an include loop is caught even through another name or
  // a link.
  for (const TOpenFile& open : stack_) {
    if (open.device == st.st_dev && open.inode == st.st_ino) {
      // Reading it again would include it again, for ever.
      Problem(Westring(L"The included file is being read already: ") + path);
      return false;
    }
  }
  stack_.push_back(TOpenFile{std::move(file), path, 0, st.st_dev, st.st_ino});
  return true;
}

bool CSyntaxReader::ReadFromTop(Estring& line) {
  // One extra byte lets a line of kMaxLineBytes bytes fit with its terminator.
  char buffer[kMaxLineBytes + 1];
  TOpenFile& top = stack_.back();
  const int result = top.file->ReadLine(buffer, sizeof(buffer));
  // A non-zero result ends this file: a positive one is an errno and is reported as a read error.
  if (result != 0) {
    if (result > 0) ProblemAt(top.name, top.line + 1, Westring(L"Read error"), result);
    stack_.pop_back();
    return false;
  }
  ++top.line;
  const int length = int(strlen(buffer));
  // The +1 counts the line break in the total.
  totalBytes_ += length + 1;
  if (totalBytes_ > kMaxTotalBytes) {
    ProblemAt(top.name, top.line, Westring(L"The file is too large; the rest is ignored"));
    // Clearing the stack ends every open file at once, so reading stops altogether.
    stack_.clear();
    return false;
  }
  line.Assign(buffer, length);
  // A piece that fills the buffer may be the start of a longer line. The following pieces are read
  // and dropped up to the first short one, and a problem is reported only if any of them held
  // bytes.
  if (length == kMaxLineBytes) {
    // The rest of a longer line would read as a line of its own; it is
    // dropped instead, and said so.
    bool longer = false;
    while (top.file->ReadLine(buffer, sizeof(buffer)) == 0) {
      const int n = int(strlen(buffer));
      totalBytes_ += n;
      if (n > 0) longer = true;
      if (n < kMaxLineBytes) break;
    }
    if (longer) ProblemAt(top.name, top.line, Westring(L"Line longer than 1024 characters; the rest is ignored"));
  }
  return true;
}

bool CSyntaxReader::ReadPhysical(Estring& line) {
  // When an include ends, ReadFromTop pops it and reading continues in the file that included it.
  while (!stack_.empty())
    if (ReadFromTop(line)) return true;
  return false;
}

bool CSyntaxReader::NextLine(Westring& out) {
  Estring physical, line;
  for (;;) {
    if (!ReadPhysical(physical)) return false;
    // Problems while handling this logical line point at its first physical line.
    lineFile_ = stack_.back().name;
    lineNumber_ = stack_.back().line;
    line.Clear();
    bool reported = false;
    for (;;) {
      // A physical line ending in "\" goes on in the next one of the same file.
      const bool more = physical.Length() > 0 && physical.c_str()[physical.Length() - 1] == '\\';
      if (more) physical.Truncate(physical.Length() - 1);
      // A piece that would pass kMaxJoinedBytes is dropped whole, reported once, and the
      // continuation lines are still consumed.
      if (line.Length() + physical.Length() <= kMaxJoinedBytes) {
        line.Append(physical.c_str(), physical.Length());
      } else if (!reported) {
        Problem(Westring(L"Joined line too long; the rest is ignored"));
        reported = true;
      }
      // Continuation reads only from the same file: at that file's end ReadFromTop pops it and
      // returns false, so nothing from the includer is joined.
      if (!more || stack_.empty() || !ReadFromTop(physical)) break;
    }
    Westring text = Decode(line);
    // The directive must begin the line exactly and in lower case. A line with a leading blank is
    // not an include and passes on as an ordinary line.
    if (text.Left(9).EqualsExact(L"!include ")) {
      Westring name = Trimmed(text.Mid(9));
      if (name.IsEmpty()) continue;
      if (name[0] != L'/') name = topDirectory_ + L"/" + name;
      // With the top file and 15 nested includes open, the next include is refused.
      if (int(stack_.size()) >= kMaxIncludeDepth) {
        Problem(Westring(L"Includes nested too deeply: ") + name);
        continue;
      }
      // Open reports its own failures; the include line is consumed either way.
      Open(name, false);
      continue;
    }
    out = text;
    return true;
  }
}

// Returns true only when some section matched. If the top file cannot be opened, Finish is skipped
// and nothing is resolved.
bool CSyntaxReader::Read(const Westring& definitionFile) {
  topDirectory_ = definitionFile.DirectoryPart();
  if (topDirectory_.IsEmpty()) topDirectory_ = Westring(L".");
  if (!Open(definitionFile, true)) return false;
  Westring line;
  while (NextLine(line)) {
    line.Trim();
    const int length = line.Length();
    // The header test runs after trimming. "[]" gives an empty inner text, which Header reports as
    // having no filter.
    if (length >= 2 && line[0] == L'[' && line[length - 1] == L']') {
      Header(length > 2 ? Trimmed(line.Mid(1, length - 2)) : Westring());
      continue;
    }
    if (line.IsEmpty()) continue;
    switch (section_) {
      case kColourClasses:
        ColourClass(line);
        break;
      case kRules:
        Rule(line);
        break;
      default:
        break;
    }
  }
  Finish();
  return matched_;
}

void CSyntaxReader::Header(const Westring& inner) {
  // Each header resets the escape character, so an escape rule holds only within its section.
  escape_ = 0;
  if (inner.CompareNoCase(L"Colour Classes") == 0) {
    section_ = kColourClasses;
    return;
  }
  section_ = kSkipped;
  Westring name, filter;
  if (!SplitAtColon(inner, name, filter)) {
    Problem(Westring(L"Section header without a file filter: [") + inner + L"]");
    return;
  }
  name.Trim();
  filter.Trim();
  const CExpression expression(filter);
  // An empty filter counts as a syntax error. EvaluateOnName gives a negative value for an error,
  // 0 for no match and more for a match.
  const int result = filter.IsEmpty() ? -1 : expression.EvaluateOnName(fileName_.c_str());
  if (result < 0) {
    Problem(Westring(L"Syntax error in the file filter of section ") + name);
    return;
  }
  if (result == 0) return;
  // Every matching section adds its rules to the same context, and its name is added to the list.
  section_ = kRules;
  matched_ = true;
  Westring& names = context_.sectionNames_;
  if (!names.IsEmpty()) names.Append(L", ");
  names.Append(name);
}

bool CSyntaxReader::ParseNumber(const Westring& text, Attribute& colour) const {
  // The settings' colour syntax: a decimal attribute byte. A foreground
  // alone (0..15) keeps the background of the text around it.
  const wchar_t* s = text.c_str();
  if (!*s) return false;
  long value = 0;
  for (; *s; ++s) {
    if (*s < L'0' || *s > L'9') return false;
    value = value * 10 + (*s - L'0');
    // Stopping above 255 rejects long digit strings before the value can overflow.
    if (value > 255) return false;
  }
  // With a default of 0x17, "4" becomes 0x14, keeping the background. "30" is 30 (0x1E) as it
  // stands.
  colour = value < 16 ? Attribute((context_.defaultColour_ & 0xF0) | value) : Attribute(value);
  return true;
}

bool CSyntaxReader::ParseColour(const Westring& text, Attribute& colour) const {
  if (text.IsEmpty()) {
    colour = context_.defaultColour_;
    return true;
  }
  // Class names are looked up before numbers, so a class named "12" takes the place of the number
  // 12.
  auto found = classes_.find(text);
  if (found != classes_.end()) {
    colour = found->second;
    return true;
  }
  return ParseNumber(text, colour);
}

void CSyntaxReader::ColourClass(const Westring& line) {
  Westring name, colourText;
  // Lines without a colon, and names that are empty, are ignored without a problem.
  if (!SplitAtColon(line, name, colourText)) return;
  name.Trim();
  colourText.Trim();
  if (name.IsEmpty()) return;
  Attribute colour = 0;
  if (!ParseNumber(colourText, colour)) {
    Problem(Westring(L"Colour class ") + name + L": not a colour number: " + colourText);
    return;
  }
  // A later definition replaces an earlier one. Colours are resolved in Finish, so the last
  // definition holds for every use, earlier rules included.
  classes_[name] = colour;
}

void CSyntaxReader::Colour(Attribute* target, const Westring& text) {
  *target = context_.defaultColour_;
  pending_.push_back(TPendingColour{target, Trimmed(text), lineFile_, lineNumber_});
}

template <class Element>
Element* CSyntaxReader::AddElement(std::unique_ptr<Element> element, const Westring& states, const Westring& colour,
                                   bool endsAtLineEnd, bool endsAtNonWord) {
  Element* raw = element.get();
  raw->states_.Parse(states);
  raw->endsAtLineEnd_ = endsAtLineEnd;
  raw->endsAtNonWord_ = endsAtNonWord;
  Colour(&raw->colour_, colour);
  // elements_ keeps the order of the rules, which is the order ColourFrom tries them in.
  context_.elements_.push_back(std::move(element));
  return raw;
}

void CSyntaxReader::Rule(const Westring& line) {
  Westring head, rest;
  // Lines without a keyword and a colon are notes for the reader.
  if (!SplitAtColon(line, head, rest)) return;
  head.Trim();

  // keyword, optional "(states)", optional "/options".
  int cut = 0;
  while (cut < head.Length() && head[cut] != L'(' && head[cut] != L'/') ++cut;
  Westring keyword = Trimmed(head.Left(cut)), states, options;
  if (cut == 0) keyword.Clear();
  // Lowering before the exact match makes keywords case-insensitive.
  keyword.ToLower();

  struct TKeyword {
    const wchar_t* name;
    const wchar_t* options;  // the option letters it takes
  };
  // Option letters each keyword accepts: i compares without regard to case, l ends the element at
  // the line's end, w ends it at a non-word character.
  static const TKeyword kKeywords[] = {
      {L"wordchars", L""}, {L"words", L"i"},   {L"symbols", L""}, {L"linecomment", L"i"}, {L"blockcomment", L"ilw"},
      {L"string", L""},    {L"number", L""},   {L"escape", L""},  {L"state", L"ilw"},     {L"statechange", L"i"},
  };
  const TKeyword* known = nullptr;
  for (const TKeyword& k : kKeywords)
    if (keyword.EqualsExact(k.name)) known = &k;
  // Lines that fit no keyword are ignored: they serve as comments.
  if (!known) return;

  Westring after = cut < head.Length() ? head.Mid(cut) : Westring();
  if (!after.IsEmpty() && after[0] == L'(') {
    // The first ")" closes the list, and anything after it must start with "/".
    const int close = after.FindFirst(L')');
    if (close < 0) {
      Problem(keyword + L": missing \")\" after the state list");
      return;
    }
    states = close > 1 ? after.Mid(1, close - 1) : Westring();
    after = close + 1 < after.Length() ? Trimmed(after.Mid(close + 1)) : Westring();
  }
  if (!after.IsEmpty()) {
    if (after[0] != L'/') {
      Problem(keyword + L": unexpected text before the colon: " + after);
      return;
    }
    options = after.Length() > 1 ? after.Mid(1) : Westring();
  }
  bool noCase = false, lineEnd = false, nonWord = false;
  // Option letters are case-insensitive and blanks are skipped. An unknown letter is reported, but
  // the letters after it still count.
  for (const wchar_t* o = options.c_str(); *o; ++o) {
    const wchar_t letter = CaseToLower(*o);
    if (IsBlank(letter)) continue;
    if (!wcschr(known->options, letter)) {
      Problem(Westring(L"Unknown option \"") + Westring(o, 1) + L"\" for " + keyword);
      continue;
    }
    if (letter == L'i') noCase = true;
    if (letter == L'l') lineEnd = true;
    if (letter == L'w') nonWord = true;
  }

  // rest is not split at a colon, so ":" itself can be a word character. Each rule with a state
  // list adds a new table, even when the states repeat.
  if (keyword.EqualsExact(L"wordchars")) {
    const Westring characters = Trimmed(rest);
    CSyntaxStateSet set;
    set.Parse(states);
    // Without a state list, the characters go into the default table.
    CSyntaxContext::TWordChars* table = context_.wordChars_[0].get();
    if (!Trimmed(states).IsEmpty()) {
      context_.wordChars_.push_back(std::make_unique<CSyntaxContext::TWordChars>());
      table = context_.wordChars_.back().get();
      table->states = set;
    }
    for (const wchar_t* c = characters.c_str(); *c; ++c) table->Add(*c);
    return;
  }
  if (keyword.EqualsExact(L"escape")) {
    Westring field = rest, ignored;
    SplitAtColon(rest, field, ignored);
    field.Trim();
    // Only the first character of the field before any further colon is used; it applies to the
    // string rules that follow in this section.
    escape_ = field.IsEmpty() ? 0 : field[0];
    return;
  }

  Westring colour, value;
  if (!SplitAtColon(rest, colour, value)) {
    // Only number may leave out the value. Its colour is then the whole rest, and with a colon the
    // value is ignored.
    if (!keyword.EqualsExact(L"number")) {
      Problem(keyword + L": expected a colour, a colon and a value");
      return;
    }
    colour = rest;
  }
  colour.Trim();
  value.Trim();

  if (keyword.EqualsExact(L"words")) {
    auto list = std::make_unique<CSyntaxContext::TWordList>();
    list->states.Parse(states);
    list->caseSensitive = !noCase;
    Colour(&list->colour, colour);
    const wchar_t* s = value.c_str();
    // Words are separated by blanks.
    while (*s) {
      while (*s && IsBlank(*s)) ++s;
      const wchar_t* start = s;
      while (*s && !IsBlank(*s)) ++s;
      if (s > start) list->Add(Westring(start, int(s - start)));
    }
    context_.wordLists_.push_back(std::move(list));
  } else if (keyword.EqualsExact(L"symbols")) {
    auto list = std::make_unique<CSyntaxContext::TSymbolList>();
    list->states.Parse(states);
    Colour(&list->colour, colour);
    for (const wchar_t* c = value.c_str(); *c; ++c) list->Add(*c);
    context_.symbolLists_.push_back(std::move(list));
  } else if (keyword.EqualsExact(L"number")) {
    auto number = std::make_unique<CSyntaxContext::TNumber>();
    number->states.Parse(states);
    Colour(&number->colour, colour);
    context_.numbers_.push_back(std::move(number));
  } else if (keyword.EqualsExact(L"linecomment")) {
    if (value.IsEmpty()) {
      Problem(Westring(L"linecomment: empty start text"));
      return;
    }
    // A line comment always ends at the line's end and never at a non-word character.
    AddElement(std::make_unique<CSyntaxLineComment>(value, noCase), states, colour, true, false);
  } else if (keyword.EqualsExact(L"blockcomment")) {
    Westring start, end;
    // The start text must not be empty; the end text may be.
    if (!SplitAtColon(value, start, end) || Trimmed(start).IsEmpty()) {
      Problem(Westring(L"blockcomment: expected a start text, a colon and an end text"));
      return;
    }
    AddElement(std::make_unique<CSyntaxBlock>(Westring(L"blockcomment"), Trimmed(start), Trimmed(end), noCase), states,
               colour, lineEnd, nonWord);
  } else if (keyword.EqualsExact(L"string")) {
    Westring open, more, close, escape;
    if (!SplitAtColon(value, open, more)) {
      Problem(Westring(L"string: expected an opening character, a colon and a closing character"));
      return;
    }
    // The fields are open:close with an optional :escape, and only the first character of each is
    // used. "string: 12: \": \": \\" opens and closes on a double quote and escapes with a
    // backslash.
    if (!SplitAtColon(more, close, escape)) close = more;
    open.Trim();
    close.Trim();
    escape.Trim();
    if (open.IsEmpty() || close.IsEmpty()) {
      Problem(Westring(L"string: expected an opening character, a colon and a closing character"));
      return;
    }
    const wchar_t escapeChar = escape.IsEmpty() ? escape_ : escape[0];
    AddElement(std::make_unique<CSyntaxLiteralString>(open[0], close[0], escapeChar), states, colour, false, false);
  } else if (keyword.EqualsExact(L"state")) {
    Westring name, more, start, end;
    // The fields are name:start:end. Without the second colon, everything after the name is the
    // start text and the end is empty.
    if (!SplitAtColon(value, name, more) || !SplitAtColon(more, start, end)) start = more;
    name.Trim();
    start.Trim();
    end.Trim();
    if (name.IsEmpty() || start.IsEmpty()) {
      Problem(Westring(L"state: expected a name, a colon, a start text, a colon and an end text"));
      return;
    }
    AddElement(std::make_unique<CSyntaxBlock>(name, start, end, noCase), states, colour, lineEnd, nonWord);
  } else if (keyword.EqualsExact(L"statechange")) {
    // SplitEscaped lets a trigger hold colons. "statechange(code): 5: \:\:: push: scope" gives the
    // trigger "::", the action push and the target "scope".
    const std::vector<Westring> fields = SplitEscaped(value);
    Westring action = fields.size() > 1 ? fields[1] : Westring();
    action.ToLower();
    if (fields[0].IsEmpty() || action.IsEmpty()) {
      Problem(Westring(L"statechange: expected a trigger text, a colon and an action"));
      return;
    }
    auto change = std::make_unique<CSyntaxContext::TStateChange>();
    change->states.Parse(states);
    change->noCase = noCase;
    change->trigger = fields[0];
    // A trigger for the i option is stored lowered, and its noCase flag travels with it to the
    // match.
    if (noCase) change->trigger.ToLower();
    // Any action other than pop or push, a misspelt one included, is taken as a switch.
    change->action = action.EqualsExact(L"pop")    ? CSyntaxContext::TStateChange::kPop
                     : action.EqualsExact(L"push") ? CSyntaxContext::TStateChange::kPush
                                                   : CSyntaxContext::TStateChange::kSwitch;
    if (fields.size() > 2) change->targetName = fields[2];
    if (change->action != CSyntaxContext::TStateChange::kPop && change->targetName.IsEmpty()) {
      Problem(Westring(L"statechange: no target state"));
      return;
    }
    Colour(&change->colour, colour);
    changes_.push_back({change.get(), {lineFile_, lineNumber_}});
    context_.stateChanges_.push_back(std::move(change));
  }
}

void CSyntaxReader::Finish() {
  // Colour classes may be defined anywhere in the file, so colours are
  // resolved once everything was read.
  for (const TPendingColour& p : pending_) {
    if (!ParseColour(p.text, *p.target)) {
      ProblemAt(p.file, p.line, Westring(L"Unknown colour class or colour number: ") + p.text);
      *p.target = context_.defaultColour_;
    }
  }
  // The target is the first block element whose name is equal. Block comments are block elements
  // too, named "blockcomment".
  for (auto& [change, where] : changes_) {
    if (change->action == CSyntaxContext::TStateChange::kPop) continue;
    for (const auto& element : context_.elements_) {
      if (element->GetKind() == CSyntaxElement::kBlock && element->Name() == change->targetName) {
        change->target = element.get();
        break;
      }
    }
    if (!change->target)
      ProblemAt(where.first, where.second, Westring(L"statechange: no state named ") + change->targetName);
  }
  // For a text read with the i option, both the upper and the lower case of its first character
  // are marked, so MayStart lets either case through.
  auto mark = [this](wchar_t c, bool noCase) {
    if (unsigned(c) < 256) context_.startChars_[c] = true;
    if (noCase) {
      const wchar_t upper = CaseToUpper(c), lower = CaseToLower(c);
      if (unsigned(upper) < 256) context_.startChars_[upper] = true;
      if (unsigned(lower) < 256) context_.startChars_[lower] = true;
    }
  };
  for (const auto& element : context_.elements_) {
    switch (element->GetKind()) {
      case CSyntaxElement::kLineComment: {
        const auto* comment = static_cast<const CSyntaxLineComment*>(element.get());
        // The start texts were checked to be non-empty when read, so [0] is a real character.
        mark(comment->StartText()[0], comment->NoCase());
        break;
      }
      case CSyntaxElement::kBlock: {
        const auto* block = static_cast<const CSyntaxBlock*>(element.get());
        mark(block->StartText()[0], block->NoCase());
        break;
      }
      case CSyntaxElement::kString:
        mark(static_cast<const CSyntaxLiteralString*>(element.get())->Open(), false);
        break;
    }
  }
  // A trigger is never empty: statechange rules with an empty first field were rejected.
  for (const auto& change : context_.stateChanges_) mark(change->trigger[0], change->noCase);
}

bool CSyntaxContext::Load(const Westring& definitionFile, const Westring& fileName,
                          std::vector<TSyntaxProblem>* problems) {
  Clear();
  // The "File Viewer" colour is read again on every Load, and ParseNumber and unresolved colours
  // are based on it.
  defaultColour_ = ::Colour(kColourFileViewer);
  CSyntaxReader reader(*this, fileName, problems);
  loaded_ = reader.Read(definitionFile);
  // Without a matching section the partly read rules are dropped, so an unloaded context holds no
  // rules.
  if (!loaded_) Clear();
  return loaded_;
}
