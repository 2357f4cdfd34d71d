/*
 * Compiles an expression text once into a postfix program of steps, with patterns and tests kept
 * in side tables that the steps index. A recursive-descent Parser builds the program and checks
 * the operand stack it needs; Run then walks it with a fixed bool stack. Evaluation reads the
 * entry's fields and name, the given time for age tests, and the process identity captured at
 * parse time for perm tests. A failed parse leaves every table empty, and every evaluation then
 * returns -1.
 */
#include "panels/expression.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/wildcard.h"
#include "panels/date_format.h"

namespace {

// Recursion of the parser is bounded so that a pasted "((((..." cannot
// exhaust the stack.
constexpr int kMaxNesting = 64;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Reads one or more digits; false without a digit or on overflow.
bool ReadNumber(const wchar_t*& p, const wchar_t* end, uint64_t& out) {
  if (p == end || !IsDigit(*p)) return false;
  uint64_t value = 0;
  for (; p != end && IsDigit(*p); ++p) {
    uint64_t digit = static_cast<uint64_t>(*p - L'0');
    // Checked before multiplying: value*10+digit fits only while value is at most (max - digit) /
    // 10, so with digit 6 the value 1844674407370955160 still fits and 1844674407370955161 is
    // refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// A number with an optional unit letter from units (lower case) whose
// multipliers are given in the same order; nothing may follow.
bool ReadScaled(const wchar_t* p, const wchar_t* end, const char* units, const uint64_t* multipliers,
                uint64_t limit, uint64_t& out) {
  uint64_t value;
  if (!ReadNumber(p, end, value)) return false;
  uint64_t multiplier = 1;
  if (p != end) {
    // Characters at 0x80 and above are refused before the narrowing cast, which could otherwise
    // turn them into a listed letter.
    const char* unit = *p < 0x80 ? std::strchr(units, static_cast<char>(AsciiLower(*p))) : nullptr;
    // strchr also finds the terminating NUL, so a '\0' in the text is refused here rather than
    // indexing multipliers past their end.
    if (unit == nullptr || *unit == '\0') return false;
    // With units "kmg", "12M" lowers to 'm' at index 1, multiplier 1048576, giving 12582912.
    multiplier = multipliers[unit - units];
    ++p;
  }
  // Dividing the limit by the multiplier catches overflow without multiplying; age passes the
  // int64 maximum so RunTest's signed cast keeps the value.
  if (p != end || value > limit / multiplier) return false;
  out = value * multiplier;
  return true;
}

// 2000 is divisible by 400 and is a leap year; 1900 is divisible by 100 only and is not.
bool IsLeapYear(uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date value as year * 10000 + month * 100 + day.
bool ReadDate(const wchar_t* p, const wchar_t* end, uint64_t& out) {
  const DateFormat& format = CurrentDateFormat();
  uint64_t fields[3];
  int digits[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // Exactly one separator must sit between fields, so a doubled or missing one fails.
      if (p == end || *p != format.separator) return false;
      ++p;
    }
    const wchar_t* start = p;
    if (!ReadNumber(p, end, fields[i])) return false;
    // The number of digits typed, not the value, decides the century below: "05" and "0005" are
    // both 5, but only the first becomes 2005.
    digits[i] = static_cast<int>(p - start);
  }
  if (p != end) return false;
  // The defaults are month-day-year: fields[0] month, fields[1] day, fields[2] year.
  int y = 2, m = 0, d = 1;
  if (format.order == kDateOrderDayMonthYear) {
    d = 0, m = 1;
  } else if (format.order == kDateOrderYearMonthDay) {
    y = 0, m = 1, d = 2;
  }
  uint64_t year = fields[y], month = fields[m], day = fields[d];
  // Short years pivot at 70: 69 becomes 2069, 70 becomes 1970.
  if (digits[y] <= 2) year += year < 70 ? 2000 : 1900;
  static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Checked before indexing kDaysInMonth, so month - 1 stays within 0..11.
  if (year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // February gains a day in leap years, so February 29 passes in 2024 and fails in 2023.
  uint64_t lastDay = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > lastDay) return false;
  // This packing makes numeric order equal calendar order: 31 May 2024 becomes 20240531.
  out = year * 10000 + month * 100 + day;
  return true;
}

// Letters of a set, each naming bits; false for any other character.
bool ReadLetterBits(const wchar_t* p, const wchar_t* end, const char* letters, const uint16_t* bits,
                    uint64_t& out) {
  uint64_t value = 0;
  for (; p != end; ++p) {
    const char* letter = *p < 0x80 ? std::strchr(letters, static_cast<char>(AsciiLower(*p))) : nullptr;
    if (letter == nullptr || *letter == '\0') return false;
    // Repeated letters OR the same bit again; for attrib, "hr" finds indexes 2 and 3 and gives
    // 0x02 | 0x01 = 0x03.
    value |= bits[letter - letters];
  }
  out = value;
  return true;
}

// The value characters are ASCII, so the narrow name is the same text.
Estring NarrowName(const wchar_t* p, const wchar_t* end) {
  Estring name;
  for (; p != end; ++p) name.Append(static_cast<char>(*p));
  return name;
}

// A decimal id that names no user or group.
bool ReadId(const wchar_t* p, const wchar_t* end, uint64_t& out) {
  uint64_t id;
  // Ids up to the uint32 maximum are kept, matching the 32-bit uid and gid of entry.
  if (!ReadNumber(p, end, id) || p != end || id > std::numeric_limits<uint32_t>::max()) return false;
  out = id;
  return true;
}

// getpwnam_r / getgrnam_r with a buffer grown until the record fits; the
// reentrant forms keep evaluation free of shared state.
template <class Record, class Lookup>
bool LookUpName(const Estring& name, Lookup lookup, Record& record) {
  // Starts at 1024 bytes and doubles on ERANGE until 16 MiB; past that, or on any other error, the
  // lookup reports no record.
  std::vector<char> buffer(1024);
  for (;;) {
    Record* found = nullptr;
    int error = lookup(name.c_str(), &record, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A zero return with a null result means the name has no record.
    return error == 0 && found != nullptr;
  }
}

}  // namespace

class CExpression::Parser {
 public:
  // p_ and end_ point into text, which the constructor keeps alive for the Parser's whole use.
  Parser(CExpression& out, const Westring& text)
      : out_(out), p_(text.c_str()), end_(text.c_str() + text.Length()) {}

  bool Run() {
    if (!Expression(0)) return false;
    SkipBlanks();
    // Leftover text such as a stray ')' fails here, as does a program whose operands would
    // overflow the evaluator's stack.
    return p_ == end_ && StackFits();
  }

 private:
  // Each operator is emitted after both operands, so "a|b&c" becomes a b c & |; '&' binds tighter
  // because Term consumes it before Expression sees '|'.
  bool Expression(int depth) {
    if (!Term(depth)) return false;
    for (;;) {
      SkipBlanks();
      if (p_ == end_ || *p_ != L'|') return true;
      ++p_;
      if (!Term(depth)) return false;
      Emit(StepKind::kOr);
    }
  }

  bool Term(int depth) {
    if (!Factor(depth)) return false;
    for (;;) {
      SkipBlanks();
      if (p_ == end_ || *p_ != L'&') return true;
      ++p_;
      if (!Factor(depth)) return false;
      Emit(StepKind::kAnd);
    }
  }

  bool Factor(int depth) {
    // depth grows only through '(' and '!', the two ways Factor recurses; 64 nested openings pass
    // and the 65th fails.
    if (depth > kMaxNesting) return false;
    SkipBlanks();
    if (p_ != end_ && *p_ == L'!') {
      ++p_;
      // '!' takes a single factor, so "!a&b" negates a only.
      if (!Factor(depth + 1)) return false;
      Emit(StepKind::kNot);
      return true;
    }
    if (p_ != end_ && *p_ == L'(') {
      ++p_;
      if (!Expression(depth + 1)) return false;
      SkipBlanks();
      if (p_ == end_ || *p_ != L')') return false;
      ++p_;
      return true;
    }
    if (p_ != end_ && *p_ == L'%') {
      ++p_;
      return ParseTest();
    }
    // Anything else, a stray '&' at the start included, goes to ParsePattern, which then finds an
    // empty pattern and fails.
    return ParsePattern();
  }

  bool ParsePattern() {
    Westring pattern;
    bool quoted = false;
    int keep = 0;  // length without the unquoted trailing blanks
    for (; p_ != end_; ++p_) {
      wchar_t c = *p_;
      if (c == L'"') {
        // Quotes are not copied; quoting lets '&', '|', ')' and trailing blanks into the pattern.
        quoted = !quoted;
        continue;
      }
      if (!quoted && (c == L'&' || c == L'|' || c == L')')) break;
      pattern.Append(c);
      // After "a" and two unquoted blanks keep stays 1 and Truncate drops them; a quoted blank
      // advances keep and stays.
      if (quoted || !IsBlank(c)) keep = pattern.Length();
    }
    pattern.Truncate(keep);
    if (pattern.IsEmpty()) return false;
    out_.patterns_.push_back(pattern);
    // The step stores an index rather than the text, so patterns_ alone owns the strings.
    out_.program_.push_back(Step{StepKind::kPattern, static_cast<int>(out_.patterns_.size() - 1)});
    return true;
  }

  bool ParseTest() {
    Estring word;
    // The keyword is lowered ASCII letters only, so %SIZE equals %size, and "%size2" stops at the
    // '2' and then needs an operator.
    for (; p_ != end_ && IsAsciiLetter(*p_); ++p_) word.Append(static_cast<char>(AsciiLower(*p_)));
    static const struct {
      const char* word;
      Keyword keyword;
    } kKeywords[] = {{"size", Keyword::kSize},     {"date", Keyword::kDate},   {"age", Keyword::kAge},
                     {"attrib", Keyword::kAttrib}, {"owner", Keyword::kOwner}, {"group", Keyword::kGroup},
                     {"perm", Keyword::kPerm}};
    const auto* known = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                     [&](const auto& k) { return word.EqualsExact(k.word); });
    // An unknown word, or none at all after '%', is a syntax error.
    if (known == std::end(kKeywords)) return false;
    Test test{known->keyword, Operator::kEqual, 0};

    SkipBlanks();
    if (!ReadOperator(test.op)) return false;
    SkipBlanks();

    const bool nameValue = test.keyword == Keyword::kOwner || test.keyword == Keyword::kGroup;
    // The date separator is accepted in every value; for the other keywords their value reader
    // then rejects it, as in "%size=10/5".
    const wchar_t separator = CurrentDateFormat().separator;
    const wchar_t* value = p_;
    // The value stops at the first character outside its set, and the grammar then needs '&', '|',
    // ')' or the end, so "%size>10 x" fails in Run.
    while (p_ != end_ && (IsAsciiLetter(*p_) || IsDigit(*p_) || *p_ == separator ||
                          (nameValue && (*p_ == L'_' || *p_ == L'-' || *p_ == L'.')))) {
      ++p_;
    }
    // An empty value, as in "%size>", fails before ReadValue.
    if (value == p_ || !ReadValue(test, value, p_)) return false;
    out_.tests_.push_back(test);
    out_.program_.push_back(Step{StepKind::kTest, static_cast<int>(out_.tests_.size() - 1)});
    return true;
  }

  bool ReadOperator(Operator& op) {
    if (p_ == end_) return false;
    wchar_t c = *p_;
    bool equalFollows = p_ + 1 != end_ && p_[1] == L'=';
    if (c == L'=') {
      op = Operator::kEqual;
    } else if (c == L'!' && equalFollows) {
      op = Operator::kNotEqual;
    } else if (c == L'<') {
      op = equalFollows ? Operator::kLessEqual : Operator::kLess;
    } else if (c == L'>') {
      op = equalFollows ? Operator::kGreaterEqual : Operator::kGreater;
    } else {
      return false;
    }
    // Consumes two characters for "!=", "<=" and ">=", one otherwise; in "==" the second '=' is no
    // value character, so the value is empty and fails.
    p_ += (c == L'!' || ((c == L'<' || c == L'>') && equalFollows)) ? 2 : 1;
    return true;
  }

  bool ReadValue(Test& test, const wchar_t* p, const wchar_t* end) {
    // These arrays line up by position with the letter strings below: "kmg", "dhm" (86400, 3600,
    // 60 seconds), "adhrs" and "rwx".
    static const uint64_t kSizeUnits[] = {1ull << 10, 1ull << 20, 1ull << 30};
    static const uint64_t kAgeUnits[] = {86400, 3600, 60};
    static const uint16_t kAttribBits[] = {0x20, 0x10, 0x02, 0x01, 0x04};
    static const uint16_t kPermBits[] = {4, 2, 1};
    switch (test.keyword) {
      case Keyword::kSize:
        return ReadScaled(p, end, "kmg", kSizeUnits, std::numeric_limits<uint64_t>::max(), test.value);
      case Keyword::kAge:
        // "2d" gives 172800 seconds; a plain "90" stays 90.
        return ReadScaled(p, end, "dhm", kAgeUnits, std::numeric_limits<int64_t>::max(), test.value);
      case Keyword::kDate:
        return ReadDate(p, end, test.value);
      case Keyword::kAttrib:
        // attrib compares sets, which have no order, so "<=" and ">=" are refused.
        if (test.op == Operator::kLessEqual || test.op == Operator::kGreaterEqual) return false;
        return ReadLetterBits(p, end, "adhrs", kAttribBits, test.value);
      case Keyword::kPerm:
        if (!ReadLetterBits(p, end, "rwx", kPermBits, test.value)) return false;
        // Captured at parse time, so perm tests compare against the identity the process had then.
        TakeProcessIdentity();
        return true;
      case Keyword::kOwner: {
        passwd record;
        // The name lookup comes first, so a user literally named "1000" wins over uid 1000; only a
        // failed lookup falls back to the number.
        if (LookUpName(NarrowName(p, end), getpwnam_r, record)) {
          test.value = record.pw_uid;
          return true;
        }
        return ReadId(p, end, test.value);
      }
      case Keyword::kGroup: {
        group record;
        if (LookUpName(NarrowName(p, end), getgrnam_r, record)) {
          test.value = record.gr_gid;
          return true;
        }
        return ReadId(p, end, test.value);
      }
    }
    return false;
  }

  void TakeProcessIdentity() {
    // Once filled, groups_ holds at least the effective gid, so a second perm test skips the
    // system calls.
    if (!out_.groups_.empty()) return;
    out_.euid_ = geteuid();
    out_.egid_ = getegid();
    // The first call returns the count only; the second may return fewer, or -1, which empties the
    // list before the effective gid is added.
    int count = getgroups(0, nullptr);
    if (count > 0) {
      out_.groups_.resize(static_cast<size_t>(count));
      count = getgroups(count, out_.groups_.data());
      out_.groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
    }
    // The effective group also marks the identity as taken.
    out_.groups_.push_back(out_.egid_);
  }

  // Checks that the postfix program never needs more operands than the
  // evaluator's fixed stack holds.
  bool StackFits() const {
    // Operands add one, '&' and '|' remove one, '!' leaves the depth: "a&b|!c" is a b & c ! | with
    // depths 1, 2, 1, 2, 2, 1.
    int depth = 0;
    for (const Step& step : out_.program_) {
      if (step.kind == StepKind::kPattern || step.kind == StepKind::kTest) {
        // Checked at each push, which bounds Run's writes into its stack of kMaxStack.
        if (++depth > kMaxStack) return false;
      } else if (step.kind != StepKind::kNot) {
        --depth;
      }
    }
    return depth == 1;
  }

  void SkipBlanks() {
    while (p_ != end_ && IsBlank(*p_)) ++p_;
  }

  void Emit(StepKind kind) { out_.program_.push_back(Step{kind, 0}); }

  CExpression& out_;
  const wchar_t* p_;
  const wchar_t* end_;
};

CExpression::CExpression(const Westring& text) {
  // On failure the partial tables are cleared, and Run answers -1 from valid_ alone.
  valid_ = Parser(*this, text).Run();
  if (!valid_) {
    program_.clear();
    patterns_.clear();
    tests_.clear();
  }
}

// Reads the clock on each call; a loop over a directory can read it once and use the second form.
int CExpression::Evaluate(const entry& e) const { return Run(e, e.name, CurrentTime()); }

int CExpression::Evaluate(const entry& e, Timestamp now) const { return Run(e, e.name, now); }

int CExpression::EvaluateOnName(const wchar_t* name) const {
  // A value-initialised record shared by every call; the name comes separately.
  static const entry kZeroed{};
  // Only tests read the clock; a search tests names by the hundred thousand.
  return Run(kZeroed, name != nullptr ? name : L"", tests_.empty() ? Timestamp{} : CurrentTime());
}

int CExpression::Run(const entry& fields, const wchar_t* name, Timestamp now) const {
  if (!valid_) return -1;
  // Left uninitialised: StackFits accepted only programs where each slot is pushed before it is
  // read.
  bool stack[kMaxStack];
  int top = 0;
  for (const Step& step : program_) {
    switch (step.kind) {
      case StepKind::kPattern:
        stack[top++] = MatchWildcard(patterns_[step.index].c_str(), name);
        break;
      case StepKind::kTest:
        stack[top++] = RunTest(tests_[step.index], fields, now);
        break;
      case StepKind::kNot:
        // '!' flips the top in place without popping.
        stack[top - 1] = !stack[top - 1];
        break;
      case StepKind::kAnd:
        // Pops the right operand into the left one; both sides were already evaluated, so nothing
        // short-circuits.
        --top;
        stack[top - 1] = stack[top - 1] && stack[top];
        break;
      case StepKind::kOr:
        --top;
        stack[top - 1] = stack[top - 1] || stack[top];
        break;
    }
  }
  // stack[0] holds the single value left, as StackFits required a final depth of 1.
  return stack[0] ? 1 : 0;
}

bool CExpression::RunTest(const Test& test, const entry& fields, Timestamp now) const {
  // decltype makes given the same type as the entry's value, so neither comparison side is
  // converted implicitly.
  auto compare = [&test](auto entryValue, decltype(entryValue) given) {
    switch (test.op) {
      case Operator::kEqual: return entryValue == given;
      case Operator::kNotEqual: return entryValue != given;
      case Operator::kLess: return entryValue < given;
      case Operator::kGreater: return entryValue > given;
      case Operator::kLessEqual: return entryValue <= given;
      case Operator::kGreaterEqual: return entryValue >= given;
    }
    return false;
  };
  switch (test.keyword) {
    case Keyword::kSize:
      return compare(fields.size, test.value);
    case Keyword::kDate: {
      if (IsUnknownTime(fields.mtime)) return false;
      BrokenDownTime local = ToLocalTime(fields.mtime);
      // Packed in the shape ReadDate gives the value, so the comparison is in whole days.
      int64_t day = static_cast<int64_t>(local.year) * 10000 + local.month * 100 + local.day;
      return compare(day, static_cast<int64_t>(test.value));
    }
    case Keyword::kAge:
      if (IsUnknownTime(fields.mtime)) return false;
      // "%age<1d" on a file written 3600 seconds ago compares 3600 < 86400, true.
      return compare(now.seconds - fields.mtime.seconds, static_cast<int64_t>(test.value));
    case Keyword::kAttrib: {
      // Only the given bits count: value 0x03 ("hr") against attributes 0x12 leaves 0x02, so '='
      // fails and '>' holds.
      uint64_t present = fields.attributes & test.value;
      switch (test.op) {
        case Operator::kEqual: return present == test.value;
        case Operator::kNotEqual: return present != test.value;
        case Operator::kGreater: return present != 0;
        // Covers '<' alone, since ReadValue refused "<=" and ">=" for attrib.
        default: return present == 0;
      }
    }
    case Keyword::kOwner:
      return compare(uint64_t{fields.uid}, test.value);
    case Keyword::kGroup:
      return compare(uint64_t{fields.gid}, test.value);
    case Keyword::kPerm:
      // Masking limits access to the asked bits: for "rw" (6) and access 5, 5 & 6 is 4, so '='
      // fails and '<' holds.
      return compare(static_cast<uint64_t>(ProcessAccess(fields)) & test.value, test.value);
  }
  return false;
}

int CExpression::ProcessAccess(const entry& fields) const noexcept {
  // Only one class of bits applies, owner first: an owner lacking write is refused even if group
  // or other bits grant it.
  if (fields.uid == euid_) return (fields.mode >> 6) & 7;
  for (gid_t g : groups_) {
    if (fields.gid == g) return (fields.mode >> 3) & 7;
  }
  return fields.mode & 7;
}

// Parses anew on each call; for many entries a CExpression built once avoids that.
int EvaluateExpression(const Westring& expression, const entry& e) { return CExpression(expression).Evaluate(e); }

int EvaluateExpressionOnName(const Westring& expression, const wchar_t* name) {
  return CExpression(expression).EvaluateOnName(name);
}

// Any name serves here, since -1 comes only from a failed parse.
bool IsValidExpression(const Westring& expression) { return EvaluateExpressionOnName(expression, L"test") != -1; }
