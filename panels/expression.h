// The file-selection expression language of filters, group selection, file
// find, compare and synchronize, associations, the user menu and syntax
// definitions.
//
//   expression = term { '|' term }          or
//   term       = factor { '&' factor }      and
//   factor     = '!' factor | '(' expression ')' | '%' test | pattern
//
// Blanks (space, tab) between items are skipped.
//
// A pattern runs up to an unquoted '&', '|' or ')'. Double quotes toggle
// quoting and are dropped, so "a&b" (with its quotes) is one pattern and a
// quote left open simply runs to the end. Unquoted trailing blanks are
// dropped; quoted ones stay. An empty pattern is a syntax error. A pattern
// is true when MatchWildcard (wide, ignoring case) matches the entry's name.
//
// A test is '%', a keyword (letters, case ignored), optional blanks, an
// operator, optional blanks, and a value of ASCII letters, digits and the
// date separator of the date format (owner and group values may also hold
// '_', '-' and '.', which common user names need; nothing else could follow
// a value there, so no valid expression changes meaning).
//
// Operators: '=', "!=", '<' (the entry's value below the given one), '>'
// (above it), and also "<=" and ">=" as their natural combinations, except
// for attrib where no order exists and they are syntax errors.
//
//   size    bytes; the value is a decimal number optionally followed by k,
//           m or g (either case: ×1024, ×1048576, ×1073741824).
//   date    the local calendar day of the modification time, compared as
//           whole days: "%date=05/31/24" is true all that day. The value is
//           three numbers in the date format's order joined by its
//           separator; a year of one or two digits means 1970..2069, a
//           longer one is taken as written. Month and day must exist.
//   age     now minus the modification time in seconds; the value is a
//           number followed by d, h or m (either case), plain seconds
//           without a unit.
//   attrib  the given letters A (0x20) D (0x10) H (0x02) R (0x01) S (0x04)
//           form a set: '=' all of them are set, "!=" not all, '>' at least
//           one, '<' none.
//   owner   the entry's uid against the user named (getpwnam); a decimal
//           number that names no user is taken as the uid itself.
//   group   the same with the gid and getgrnam.
//   perm    the given letters r (4), w (2), x (1), summed; the entry's value
//           is the access the process has restricted to those bits: the
//           owner bits when the entry's owner is the effective user, else the
//           group bits when its group is the effective group or a
//           supplementary one, else the other bits. Root gets no exception:
//           the rule asks about the mode bits, not about what root could do.
//           The values compare as numbers, so '=' means all given access is
//           granted, "!=" and '<' that some is missing, '>' is never true.
//
// An entry whose time is unknown (both fields -1, the synthesised "..")
// fails every date and age test, "!=" included.
//
// Syntax errors: an empty pattern, a missing ')', anything left over after
// the expression (a stray ')' for example), an unknown keyword or operator,
// an empty or malformed value, a number out of range, a user or group that
// does not exist (so that a typing mistake in a filter is reported rather
// than silently selecting nothing), and nesting of '(' and '!' deeper than
// 64 levels.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "core/time.h"
#include "core/westring.h"
#include "panels/entry.h"

// An expression parsed once, for evaluating against many entries (a panel's
// filter over a whole directory). It holds no shared mutable state, so
// expressions may be parsed and evaluated on any thread; the date format
// (panels/date_format.h) is read when parsing.
class CExpression {
 public:
  explicit CExpression(const Westring& text);

  bool IsValid() const noexcept { return valid_; }
  // A valid expression without '%' tests: its result depends on the name
  // alone.
  bool NamesOnly() const noexcept { return valid_ && tests_.empty(); }
  // 1 true, 0 false, -1 when the expression has a syntax error. Age tests
  // measure from now; the first form reads the clock itself.
  int Evaluate(const entry& e) const;
  int Evaluate(const entry& e, Timestamp now) const;
  // Against a zeroed entry carrying only the name.
  int EvaluateOnName(const wchar_t* name) const;

 private:
  class Parser;

  enum class StepKind : uint8_t { kPattern, kTest, kNot, kAnd, kOr };
  struct Step {
    StepKind kind;
    int index;  // into patterns_ or tests_
  };
  enum class Keyword : uint8_t { kSize, kDate, kAge, kAttrib, kOwner, kGroup, kPerm };
  enum class Operator : uint8_t { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual };
  struct Test {
    Keyword keyword;
    Operator op;
    // size: bytes; date: year * 10000 + month * 100 + day; age: seconds;
    // attrib, perm: the bit set; owner, group: the id.
    uint64_t value;
  };

  // Room for the operands of any expression within the nesting limit.
  static constexpr int kMaxStack = 256;

  int Run(const entry& fields, const wchar_t* name, Timestamp now) const;
  bool RunTest(const Test& test, const entry& fields, Timestamp now) const;
  int ProcessAccess(const entry& fields) const noexcept;

  // The program in postfix order: operands push, operators pop.
  std::vector<Step> program_;
  std::vector<Westring> patterns_;
  std::vector<Test> tests_;
  // The process's identity, taken while parsing a perm test.
  uid_t euid_ = 0;
  gid_t egid_ = 0;
  std::vector<gid_t> groups_;
  bool valid_ = false;
};

// 1, 0, or -1 for a syntax error; age tests measure from the current time.
int EvaluateExpression(const Westring& expression, const entry& e);
// Against a zeroed entry carrying only the name.
int EvaluateExpressionOnName(const Westring& expression, const wchar_t* name);
// Whether evaluating against the bare name "test" gives no syntax error: the
// check before a filter or selection expression is accepted.
bool IsValidExpression(const Westring& expression);
