/*
 * Parses user menu files into a tree of MenuStore entries. MenuReader reads one file line by line,
 * recursing into ReadBlock for each "{" block and into ReadFile for each "!include", and keeps the
 * resolved paths of the files being read so that an include of an open file is refused. Headers
 * with an unknown key or a failing "@" condition are still parsed but held aside, so their command
 * lines and block are consumed and then thrown away.
 */
#include "usermenu/menu_file.h"

#include <limits.h>
#include <stdlib.h>
#include <wctype.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "encoding/text_file.h"
#include "panels/expression.h"
#include "ui/message_box.h"

namespace {

// Includes nested deeper than this are taken for a loop.
constexpr int kMaxIncludeDepth = 16;

constexpr KeyCode kFunctionKeys[4][12] = {
    // plain, Ctrl, Shift, Alt
    {0x1003B, 0x1003C, 0x1003D, 0x1003E, 0x1003F, 0x10040, 0x10041, 0x10042, 0x10043, 0x10044, 0x10085, 0x10086},
    {0x1005E, 0x1005F, 0x10060, 0x10061, 0x10062, 0x10063, 0x10064, 0x10065, 0x10066, 0x10067, 0x10089, 0x1008A},
    {0x30054, 0x30055, 0x30056, 0x30057, 0x30058, 0x30059, 0x3005A, 0x3005B, 0x3005C, 0x3005D, 0x30087, 0x30088},
    {0x10068, 0x10069, 0x1006A, 0x1006B, 0x1006C, 0x1006D, 0x1006E, 0x1006F, 0x10070, 0x10071, 0x1008B, 0x1008C},
};

// 1..12 from the digits at text[from..], or 0.
int FunctionNumber(const Westring& text, int from) {
  if (from >= text.Length()) return 0;
  int number = 0;
  for (int i = from; i < text.Length(); ++i) {
    // Every character from from to the end must be a digit, so "F1x" gives 0.
    if (text[i] < L'0' || text[i] > L'9') return 0;
    number = number * 10 + int(text[i] - L'0');
  }
  return number >= 1 && number <= 12 ? number : 0;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

class MenuReader {
 public:
  MenuReader(const entry* current, const MenuReporter& reporter) : current_(current), reporter_(reporter) {}

  bool ReadFile(const Westring& path, MenuStore& store, int depth) {
    TextFile file;
    if (file.Open(path) != 0) return false;
    char resolved[PATH_MAX];
    // The resolved path, or the path as given when it cannot be resolved, identifies the file for
    // the loop check in Include.
    const std::string identity = realpath(ToUtf8(path).c_str(), resolved) ? resolved : ToUtf8(path).c_str();
    open_.push_back(identity);
    ReadBlock(file, path, store, depth);
    open_.pop_back();
    return true;
  }

 private:
  void Report(const Westring& message, const Westring& file) const {
    if (reporter_) {
      reporter_(message, file);
      return;
    }
    MessageBox(Westring(L"Error"), message, file, kAnswersOk, kMessageError);
  }

  void Include(const Westring& line, const Westring& path, MenuStore& store, int depth) {
    Westring name = line.Mid(9);
    name.Trim();
    if (!name.IsEmpty() && name[0] != L'/') {
      const int slash = path.FindLast(L'/');
      if (slash >= 0) name = path.Left(slash + 1) + name;
    }
    char resolved[PATH_MAX];
    const std::string identity = realpath(ToUtf8(name).c_str(), resolved) ? resolved : ToUtf8(name).c_str();
    // The root file is read at depth 0, so included files are read down to depth 16 and an include
    // inside a file at depth 16 is refused.
    const bool loop = depth >= kMaxIncludeDepth || std::find(open_.begin(), open_.end(), identity) != open_.end();
    if (name.IsEmpty() || loop || !ReadFile(name, store, depth + 1))
      Report(Westring(L"Unable to open included menu"), name);
  }

  // The entry a header line makes; keep tells whether it joins the menu.
  std::unique_ptr<MenuEntry> Header(const Westring& line, bool& keep) const {
    auto item = std::make_unique<MenuEntry>();
    keep = false;
    const int colon = line.FindFirst(L':');
    // No colon, or one at position 0, means no key; the item is returned but not kept.
    if (colon <= 0) return item;
    Westring keyText = line.Left(colon);
    // The title is everything after the first colon, so a title may hold colons but a key text
    // cannot.
    item->title = line.Mid(colon + 1);
    item->title.Trim();
    const int at = keyText.FindFirst(L'@');
    Westring condition;
    if (at >= 0) {
      condition = keyText.Mid(at + 1);
      condition.Trim();
      keyText = keyText.Left(at);
    }
    keyText.Trim();
    item->keyText = keyText;
    item->key = MenuKeyFromText(keyText);
    if (item->key == KC_NONE) return item;
    // With no entry under the cursor any condition counts as failing.
    if (at >= 0 && (!current_ || EvaluateExpression(condition, *current_) != 1)) return item;
    keep = true;
    return item;
  }

  // Lines up to a "}" line or the end of the file.
  void ReadBlock(TextFile& file, const Westring& path, MenuStore& store, int depth) {
    MenuEntry* last = nullptr;             // where command lines and a block go
    std::unique_ptr<MenuEntry> dropped;    // the last header, when it was dropped
    int count = 0;
    while (const wchar_t* text = file.ReadLine(0, count)) {
      const Westring line(text, count);
      // Only "//" at the very start of a line is a comment; an indented "//" line becomes a
      // command line.
      if (line.Length() >= 2 && line[0] == L'/' && line[1] == L'/') continue;
      if (line.Left(9).CompareNoCase(L"!include ") == 0) {
        Include(line, path, store, depth);
        // Lines after an include belong to no header, so indented lines and a block there are
        // ignored until the next header.
        last = nullptr;
        continue;
      }
      Westring trimmed = line;
      trimmed.Trim();
      if (trimmed.EqualsExact(L"{")) {
        auto submenu = std::make_unique<MenuStore>();
        ReadBlock(file, path, *submenu, depth);
        // The block is read in any case, so its lines never leak outward; it is kept only for a
        // header with no command lines and no submenu yet, and a dropped header's block is freed
        // with it.
        if (last && last->commands.Count() == 0 && !last->submenu) last->submenu = std::move(submenu);
        continue;
      }
      // A "}" outside any block ends the reading of the current file; an including file goes on
      // after its include line.
      if (trimmed.EqualsExact(L"}")) return;
      if (line.IsEmpty()) continue;
      if (IsBlank(line[0]) || iswspace(wint_t(line[0]))) {
        if (last && !trimmed.IsEmpty()) last->commands.Append(trimmed);
        continue;
      }
      bool keep = false;
      std::unique_ptr<MenuEntry> item = Header(line, keep);
      // The previously dropped header is freed only now, because last may point into it until a
      // new header arrives.
      dropped.reset();
      if (keep) {
        last = item.get();
        store.Add(item.release());
      } else {
        dropped = std::move(item);
        last = dropped.get();
      }
    }
  }

  const entry* current_;
  const MenuReporter& reporter_;
  std::vector<std::string> open_;  // the files being read, to refuse loops
};

}  // namespace

void MenuStore::Add(MenuEntry* item) {
  longestKeyText_ = std::max(longestKeyText_, item->keyText.Length());
  Append(item);
}

KeyCode MenuKeyFromText(const Westring& keyText) {
  const int length = keyText.Length();
  if (length == 1) {
    Westring upper = keyText;
    upper.ToUpper();
    return KeyCode(upper[0]);
  }
  if ((length == 2 || length == 3) && keyText[0] == L'F') {
    const int number = FunctionNumber(keyText, 1);
    return number ? kFunctionKeys[0][number - 1] : KC_NONE;
  }
  // wcschr would also match the terminating null, which the keyText[0] check rules out; "SF3"
  // takes the row one past the position of S in "CSA", column 2.
  if ((length == 3 || length == 4) && keyText[1] == L'F') {
    const wchar_t* const modifiers = L"CSA";
    const wchar_t* which = wcschr(modifiers, keyText[0]);
    const int number = FunctionNumber(keyText, 2);
    if (!which || keyText[0] == 0 || !number) return KC_NONE;
    return kFunctionKeys[1 + (which - modifiers)][number - 1];
  }
  return KC_NONE;
}

std::unique_ptr<MenuStore> ReadMenuFile(const Westring& path, const entry* current, const MenuReporter& reporter) {
  auto store = std::make_unique<MenuStore>();
  MenuReader reader(current, reporter);
  // Only the top file failing to open gives null; includes that fail are reported and skipped.
  if (!reader.ReadFile(path, *store, 0)) return nullptr;
  return store;
}
