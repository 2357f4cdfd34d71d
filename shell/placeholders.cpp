/*
 * Expands the placeholders of a command text, each one a marker character followed by a code,
 * against the two panels. Run copies ordinary characters into literal_. At each placeholder it
 * first passes that pending literal text through environment-reference expansion into out_, so
 * names put in by placeholders are never expanded. Placeholder appends each piece, quoted for the
 * shell unless the command is one the program runs itself. A name inside an archive is extracted
 * once per side and name through g_extractMemberHook and cached in extracted_. The result tells
 * whether the text was cancelled, expanded, or is to run once per file.
 */
#include "shell/placeholders.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <utility>

#include "core/utf8.h"
#include "core/write_all.h"
#include "fileops/panel_command.h"
#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/program_lookup.h"
#include "shell/shell_quote.h"
#include "ui/dialog.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kMaxTypedText = 512;
constexpr int kMinPromptWidth = 20;

// Commands the program runs itself rather than the shell take the names
// as they are: "$view" and "$edit" a file name, "cd" a path, "set" a value.
bool IsInternalCommand(const Westring& text) {
  Westring start = text;
  start.TrimLeft();
  for (const wchar_t* word : {L"$view", L"$edit", L"set"}) {
    const int length = int(wcslen(word));
    // A word counts only with white space after it, so "settings" is no set command. "cd" also
    // accepts a dot next, as in "cd..", but "cd" alone does not count.
    if (start.Left(length).CompareNoCase(word) == 0 && start.Length() > length && iswspace(wint_t(start[length])))
      return true;
  }
  const wchar_t after = start.Length() > 2 ? start[2] : 0;
  return start.Left(2).CompareNoCase(L"cd") == 0 && (after == L' ' || after == L'.');
}

// The text before the extension of the last component, when it has one
// (a leading dot starts no extension).
Westring WithoutExtension(const Westring& path) {
  const int slash = path.FindLast(L'/');
  const int dot = path.FindLast(L'.');
  // The dot must stand after the first character of the last component: "a/x.tar.gz" gives
  // "a/x.tar", while "a/.profile" and "b.d/x" stay whole.
  if (dot > slash + 1) return path.Left(dot);
  return path;
}

// Mid with a count of 0 would give the rest of the text.
Westring Slice(const Westring& text, int start, int count) {
  return count > 0 ? text.Mid(start, count) : Westring();
}

// A name that begins with "-" would be read as an option: as "./-name" it
// is the same file and no option.
Westring NoOption(const Westring& name) {
  if (!name.IsEmpty() && name[0] == L'-') return Westring(L"./") + name;
  return name;
}

bool HasLineBreak(const Westring& text) { return text.FindFirst(L'\n') >= 0 || text.FindFirst(L'\r') >= 0; }

class Expander {
 public:
  Expander(Panel& left, Panel& right, int active, const Westring* file, int mode, TPlaceholderReport* report)
      : active_(active), file_(file), mode_(mode), report_(report) {
    panels_[0] = &left;
    panels_[1] = &right;
  }

  int Run(Westring& text);

 private:
  // What a placeholder names in one panel: the name (or an absolute path
  // given by the caller) and the entry behind it, when listed.
  struct Named {
    Westring name;
    Westring full;
    const entry* record = nullptr;
  };

  Westring Quote(const Westring& text) const { return raw_ ? text : ShellQuote(text); }
  bool Examining() const { return mode_ == kPlaceholderExamine; }
  Named Current(int side) const;
  Named OfEntry(int side, const entry& e) const;
  // The name or full path to put in: inside an archive, the extracted
  // copy's full path. False when the extraction failed.
  bool FileText(int side, const Named& named, bool full, Westring& out);
  bool TaggedList(int side, bool full, int restLength, Westring& out);
  bool WriteListFile(int side, Westring& out);
  void FlushLiteral();
  bool IsCode(wchar_t c) const;
  // Handles the placeholder at text[i] (after the marker and any side
  // mark); returns false to cancel.
  bool Placeholder(const Westring& text, int& i, int side);

  Panel* panels_[2];
  int active_;
  const Westring* file_;
  int mode_;
  TPlaceholderReport* report_;
  bool raw_ = false;
  // Set by the t code; Run then reports that the command runs once per file.
  bool perFile_ = false;
  wchar_t marker_ = L'!';
  Westring out_;
  Westring literal_;
  // Extracted copies keyed by panel side and member name, so a member named twice in one command
  // is extracted once.
  std::map<std::pair<int, std::wstring>, Westring> extracted_;
};

Expander::Named Expander::OfEntry(int side, const entry& e) const {
  Named named;
  named.name = Westring(e.name);
  named.full = JoinDirectory(panels_[side]->directory, named.name);
  named.record = &e;
  return named;
}

Expander::Named Expander::Current(int side) const {
  const Panel& panel = *panels_[side];
  if (side == active_ && file_) {
    Named named;
    // An absolute file_ is taken as the full path, with no entry behind it, so it is never
    // extracted.
    if (!file_->IsEmpty() && (*file_)[0] == L'/') {
      named.full = *file_;
      named.name = LastComponent(*file_);
      return named;
    }
    named.name = *file_;
    named.full = JoinDirectory(panel.directory, named.name);
    const int index = FindEntryExact(panel, file_->c_str());
    if (index >= 0) named.record = panel.entries.At(index);
    return named;
  }
  // With no current entry the name stays empty and the full path is the panel's directory.
  if (const entry* e = panel.Current()) return OfEntry(side, *e);
  Named none;
  none.full = panel.directory;
  return none;
}

bool Expander::FileText(int side, const Named& named, bool full, Westring& out) {
  const Panel& panel = *panels_[side];
  // Outside an archive, when only examining, or for a name with no listed entry or the parent
  // entry, the names are used as they are; only the short name gets the NoOption guard.
  if (!panel.archive || Examining() || !named.record || IsParentEntry(*named.record)) {
    out = full ? named.full : NoOption(named.name);
    return true;
  }
  const auto key = std::make_pair(side, std::wstring(named.name.c_str()));
  auto found = extracted_.find(key);
  if (found == extracted_.end()) {
    TExtractedMember member;
    // Without a hook, or when it fails, the caller cancels the whole command.
    if (!g_extractMemberHook || !g_extractMemberHook(panel, *named.record, member)) return false;
    // A command started in the background may still read it.
    KeepUntilExit(member.directory);
    found = extracted_.emplace(key, member.file).first;
    if (report_) report_->extracted.push_back(member);
  }
  out = found->second;
  return true;
}

bool Expander::TaggedList(int side, bool full, int restLength, Westring& out) {
  Panel& panel = *panels_[side];
  // Room left for the list: the limit less what is already expanded, the literal text pending, and
  // the rest of the command as written.
  const int budget = kPlaceholderCommandLimit - out_.Length() - literal_.Length() - restLength;
  for (int index = 0; index < panel.entries.Count(); ++index) {
    entry* e = panel.entries.At(index);
    if (!e->tagged || IsParentEntry(*e)) continue;
    Westring text;
    if (!FileText(side, OfEntry(side, *e), full, text)) return false;
    const Westring item = Quote(text);
    // The first always goes, so that a caller running the command again
    // for the rest gets on.
    if (!out.IsEmpty() && out.Length() + 1 + item.Length() > budget) {
      if (report_) report_->listCut = true;
      break;
    }
    if (!out.IsEmpty()) out.Append(L' ');
    out += item;
    // An entry that goes in is untagged, so the tags left afterwards are exactly the entries the
    // cut left out.
    SetEntryTag(panel, index, false);
    e->tagMark = 1;
    if (report_) report_->listTookTags = true;
  }
  return true;
}

bool Expander::WriteListFile(int side, Westring& out) {
  const Panel& panel = *panels_[side];
  std::vector<Named> files;
  for (int index = 0; index < panel.entries.Count(); ++index) {
    const entry* e = panel.entries.At(index);
    if (e->tagged && !IsParentEntry(*e)) files.push_back(OfEntry(side, *e));
  }
  // With nothing tagged, the list holds the current file alone.
  if (files.empty()) files.push_back(Current(side));
  Estring lines;
  for (const Named& named : files) {
    Westring text;
    if (!FileText(side, named, false, text)) return false;
    // Each line of the file is one name, so a name with a line break would read as two.
    if (HasLineBreak(text)) {
      ShowCommandError(L"A name with a line break cannot go into a list file; it was left out", text);
      continue;
    }
    lines += ToUtf8(Quote(text));
    lines += "\r\n";
  }
  const Westring path = TemporaryName();
  // O_EXCL makes the open fail rather than reuse an existing file, and mode 0600 keeps the list
  // readable by its owner only.
  const int fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool good = fd >= 0 && WriteAll(fd, lines.c_str(), size_t(lines.Length())) == 0;
  if (fd >= 0 && close(fd) != 0) good = false;
  // Any file that was created is kept until exit, also when writing it failed.
  if (fd >= 0) KeepUntilExit(path);
  if (!good) {
    ShowCommandError(L"Unable to write the list file", path);
    return false;
  }
  out = Quote(path);
  return true;
}

void Expander::FlushLiteral() {
  // Only literal text is searched for $ references; placeholder output goes into out_ directly.
  out_ += ExpandEnvironmentReferences(literal_);
  literal_.Clear();
}

bool Expander::IsCode(wchar_t c) const {
  return c != 0 && wcschr(L"fFpPsSxlL@itn", c) != nullptr;
}

bool Expander::Placeholder(const Westring& text, int& i, int side) {
  const int other = 1 - side;
  // At the end of the text the code is 0, which takes the default case: a marker that closes the
  // text stands for the current name.
  const wchar_t code = i < text.Length() ? text[i] : 0;
  Westring piece;
  switch (code) {
    case L'f':
    case L'F': {
      const int which = code == L'f' ? side : other;
      if (!FileText(which, Current(which), true, piece)) return false;
      out_ += Quote(piece);
      ++i;
      return true;
    }
    case L'p':
    case L'P':
    case L's':
    case L'S': {
      // Lower-case codes take the placeholder's side, upper-case codes the other panel.
      Westring directory = panels_[code == L'p' || code == L's' ? side : other]->directory;
      if (code == L's' || code == L'S') directory.AddTrailingSlash();
      out_ += Quote(directory);
      ++i;
      return true;
    }
    case L'x': {
      if (!FileText(side, Current(side), false, piece)) return false;
      out_ += Quote(WithoutExtension(piece));
      ++i;
      return true;
    }
    case L'l': {
      ++i;
      const bool full = i < text.Length() && text[i] == L'f';
      if (full) ++i;
      // Outside run mode, or with nothing tagged, the current file's name goes in instead, and its
      // full path after "lf".
      if (mode_ == kPlaceholderRun && panels_[side]->taggedCount > 0) {
        if (!TaggedList(side, full, text.Length() - i, piece)) return false;
        out_ += piece;
        return true;
      }
      if (!FileText(side, Current(side), full, piece)) return false;
      out_ += Quote(piece);
      return true;
    }
    case L'L':
      ++i;
      // When not running, or with nothing tagged on the other panel, L puts in nothing.
      if (mode_ == kPlaceholderRun && panels_[other]->taggedCount > 0) {
        if (!TaggedList(other, true, text.Length() - i, piece)) return false;
        out_ += piece;
      }
      return true;
    case L'@':
      ++i;
      if (Examining()) return true;
      if (!WriteListFile(side, piece)) return false;
      out_ += piece;
      return true;
    case L'i': {
      ++i;
      Westring prompt;
      // A prompt may follow in double quotes; without a closing quote it runs to the end of the
      // text.
      if (i < text.Length() && text[i] == L'"') {
        const int start = ++i;
        while (i < text.Length() && text[i] != L'"') ++i;
        prompt = Slice(text, start, i - start);
        if (i < text.Length()) ++i;
      }
      // The prompt is consumed even when examining, so the scan goes on after it.
      if (Examining()) return true;
      if (prompt.IsEmpty()) prompt = Westring(L"?");
      Westring typed;
      if (!AskPlaceholderText(prompt, typed)) return false;
      out_ += Quote(typed);
      return true;
    }
    case L't': {
      ++i;
      // Seen even once, t makes Run report a per-file command. "tf" gives the full path, "tx"
      // drops the extension, and "tfx" does both.
      perFile_ = true;
      const bool full = i < text.Length() && text[i] == L'f';
      if (full) ++i;
      const bool bare = i < text.Length() && text[i] == L'x';
      if (bare) ++i;
      if (!FileText(side, Current(side), full, piece)) return false;
      out_ += Quote(bare ? WithoutExtension(piece) : piece);
      return true;
    }
    case L'n':
      ++i;
      return true;
    default:
      // The character after the marker stays as ordinary text.
      if (!FileText(side, Current(side), false, piece)) return false;
      out_ += Quote(piece);
      return true;
  }
}

int Expander::Run(Westring& text) {
  // A zero setting falls back to '!'.
  marker_ = wchar_t(static_cast<unsigned char>(g_settings.cmdChar ? g_settings.cmdChar : '!'));
  // A text with no marker gets a blank and a marker appended. That final marker takes the default
  // case, so the current file's name ends the command.
  if (mode_ == kPlaceholderAppendFile && text.FindFirst(marker_) < 0) {
    text.Append(L' ');
    text.Append(marker_);
  }
  raw_ = IsInternalCommand(text);
  int i = 0;
  while (i < text.Length()) {
    const wchar_t c = text[i];
    if (c != marker_) {
      literal_.Append(c);
      ++i;
      continue;
    }
    ++i;
    // A doubled marker stands for one marker in the text.
    if (i < text.Length() && text[i] == marker_) {
      literal_.Append(marker_);
      ++i;
      continue;
    }
    FlushLiteral();
    int side = active_;
    // < or > picks the left or right panel only when a code follows. Otherwise the current name
    // goes in and the < or > stays as text after it.
    if (i + 1 < text.Length() && (text[i] == L'<' || text[i] == L'>') && IsCode(text[i + 1])) {
      side = text[i] == L'<' ? 0 : 1;
      ++i;
    }
    if (!Placeholder(text, i, side)) return kPlaceholdersCancelled;
  }
  FlushLiteral();
  text = out_;
  return perFile_ ? kPlaceholdersPerFile : kPlaceholdersExpanded;
}

}  // namespace

int ExpandPlaceholders(Westring& text, const Westring* file, Panel& left, Panel& right, int activeSide, int mode,
                       TPlaceholderReport* report) {
  Expander expander(left, right, activeSide == 1 ? 1 : 0, file, mode, report);
  return expander.Run(text);
}

Westring ExpandEnvironmentReferences(const Westring& text) {
  Westring result;
  int i = 0;
  while (i < text.Length()) {
    if (text[i] != L'$') {
      result.Append(text[i++]);
      continue;
    }
    // A name runs up to the next $, / or white space. With HOME set, "$HOME/x" gives its value
    // then "/x"; "$A$B" gives A's value then "B", and the $ that closes the name is dropped.
    int end = i + 1;
    while (end < text.Length() && text[end] != L'$' && text[end] != L'/' && !iswspace(wint_t(text[end]))) ++end;
    const Westring name = Slice(text, i + 1, end - i - 1);
    const Estring* value = name.IsEmpty() ? nullptr : ProcessEnvironment().Get(ToUtf8(name));
    // An unset or empty name keeps the text as written, so a "$" before a blank and unknown names
    // pass through.
    if (!value) {
      result.Append(L'$');
      result += name;
      i = end;
      continue;
    }
    result += PathFromBytes(*value);
    i = end < text.Length() && text[end] == L'$' ? end + 1 : end;
  }
  return result;
}

bool AskPlaceholderText(const Westring& prompt, Westring& text) {
  // A 30-character prompt makes the dialog 34 wide with a 30-column field; shorter prompts get
  // room for 20.
  const int width = std::max(prompt.Length(), kMinPromptWidth) + 4;
  Dialog dialog(width, 5, Colour(kColourMessages), Westring());
  dialog.Add<StaticText>(1, 0, prompt);
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, width - 4, kMaxTypedText);
  dialog.SetFocus(field->Index());
  // Only the result 13 commits the field into text and reports success.
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  return true;
}
