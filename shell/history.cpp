#include "shell/history.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/estring.h"
#include "core/replace_file.h"
#include "core/std_file.h"
#include "core/utf8.h"

namespace {

// Rewrites the history file whole; a failure leaves the old one.
int RewriteFile(const Westring& file, const std::function<void(StdFile&)>& write) {
  ReplaceFileOptions options;
  // The history is private: a new file is readable by its owner only.
  options.newFileMode = 0600;
  return ReplaceFile(file, write, options);
}

// The text of a file line for text: a line break inside it would make two
// lines of one entry.
Westring LineText(const Westring& text) {
  Westring line = text;
  for (int i = 0; i < line.Length(); ++i)
    if (line[i] == L'\r' || line[i] == L'\n') line.SetAt(i, L' ');
  return line;
}

Estring LineBytes(const Westring& text) {
  Estring bytes = ToUtf8(LineText(text));
  bytes.Append("\r\n");
  return bytes;
}

// The file line of a command. One whose first 0x19 stands at position 1 or
// 2 would be read as a field line (or, after anything but digits, dropped);
// blanks in front, which the reader removes from commands, push it to
// position 3 and keep it a command.
Westring CommandLine(const Westring& command) {
  for (int i = 0; i < command.Length() && i <= 2; ++i)
    if (command[i] == wchar_t(kFieldSeparator)) return i == 0 ? command : Westring(L"  " + (i - 1)) + command;
  return command;
}

Westring FieldLine(int kind, const Westring& text) {
  Westring line(Estring::FromLong(kind));
  line.Append(wchar_t(kFieldSeparator));
  line.Append(text);
  return line;
}

// What one line of the file holds.
struct TParsedLine {
  enum Kind { kCommand, kField, kIgnored } kind = kCommand;
  int list = 0;
  Westring text;
};

// A carriage return inside a line does not end it, and neither does a line
// feed written in an overlong UTF-8 form (C0 8A), which the decoder lets
// through; the writer turns both into blanks (LineBytes). Read them as those
// blanks, so that what the history holds is what a rewrite of the file
// keeps, and a command removed from the history finds its lines in the file.
void LineBreaksToBlanks(Westring& text) { text = LineText(text); }

TParsedLine ParseLine(const char* line, int length) {
  TParsedLine parsed;
  const void* separator = memchr(line, kFieldSeparator, size_t(length));
  const int at = separator ? int(static_cast<const char*>(separator) - line) : -1;
  if (at == 1 || at == 2) {
    parsed.kind = TParsedLine::kField;
    for (int i = 0; i < at; ++i) {
      // A number that is no number names no list.
      if (line[i] < '0' || line[i] > '9') {
        parsed.kind = TParsedLine::kIgnored;
        return parsed;
      }
      parsed.list = parsed.list * 10 + (line[i] - '0');
    }
    if (parsed.list >= kFieldHistoryCount) parsed.kind = TParsedLine::kIgnored;
    Utf8Decode(line + at + 1, length - at - 1, parsed.text);
    LineBreaksToBlanks(parsed.text);
    return parsed;
  }
  Utf8Decode(line, length, parsed.text);
  LineBreaksToBlanks(parsed.text);
  return parsed;
}

// Calls take(line, length) for each line of file, read as the history is
// read. 0 at the end of the file, or the errno.
int ReadLines(const Westring& file, const std::function<void(const char*, int)>& take) {
  StdFile in;
  int error = in.Open(file, StdFile::kRead);
  if (error != 0) return error;
  char buffer[kHistoryLineBuffer];
  while ((error = in.ReadLine(buffer, sizeof buffer)) == 0) take(buffer, int(strlen(buffer)));
  in.Close();
  return error == -1 ? 0 : error;
}

int RemoveIndexWhere(WestringStore& store, const std::function<bool(const Westring&)>& match) {
  for (int i = store.Count() - 1; i >= 0; --i) {
    if (match(*store.At(i))) {
      store.Seek(i);
      store.DeleteCurrent();
      return i;
    }
  }
  return -1;
}

void DropOldest(WestringStore& store, int keep) {
  while (store.Count() > keep) {
    store.Seek(0);
    store.DeleteCurrent();
  }
}

}  // namespace

bool CommandCollection::Add(const Westring& command) {
  int index = 0;
  if (Search(*command.c_str(), index) == 0) return false;
  wchar_t* item = new wchar_t[size_t(command.Length()) + 1];
  std::copy(command.c_str(), command.c_str() + command.Length() + 1, item);
  if (Insert(item) != 0) {
    delete[] item;
    return false;
  }
  return true;
}

int CommandCollection::CompareKeys(const wchar_t& a, const wchar_t& b) const {
  // Any total order does; unsigned keeps the characters that stand for
  // NUL bytes (0xFFFFFFFF) from comparing below ordinary ones.
  const wchar_t* p = &a;
  const wchar_t* q = &b;
  while (*p && *p == *q) ++p, ++q;
  const uint32_t x = uint32_t(*p), y = uint32_t(*q);
  return x < y ? -1 : x > y ? 1 : 0;
}

void CHistory::Clear() {
  file_.Clear();
  commands_.FreeAll();
  for (WestringStore& field : fields_) field.FreeAll();
  maxCommands_ = kDefaultMaxCommands;
  maxFieldEntries_ = kDefaultMaxFieldEntries;
  commandLinesRead_ = 0;
  loadRewrite_ = -1;
}

WestringStore* CHistory::Field(int kind) noexcept {
  return kind >= 0 && kind < kFieldHistoryCount ? &fields_[kind] : nullptr;
}

void CHistory::Load(const Westring& file, int maxCommands, int maxFieldEntries) {
  Clear();
  maxCommands_ = std::max(0, maxCommands);
  maxFieldEntries_ = std::max(0, maxFieldEntries);
  CommandCollection seen;
  // A file that cannot be read leaves what could be read, and none is no
  // error: the history starts empty.
  ReadLines(file, [&](const char* line, int length) {
    TParsedLine parsed = ParseLine(line, length);
    if (parsed.kind == TParsedLine::kField) {
      AddFieldEntry(parsed.text, parsed.list, true);
    } else if (parsed.kind == TParsedLine::kCommand) {
      parsed.text.TrimLeft();
      if (parsed.text.IsEmpty()) return;
      AddCommand(parsed.text, true, &seen);
      ++commandLinesRead_;
    }
  });
  file_ = file;
  bool over = commandLinesRead_ > maxCommands_;
  for (const WestringStore& field : fields_) over = over || field.Count() > maxFieldEntries_;
  if (!over) return;
  TrimToLimits();
  loadRewrite_ = WriteFile();
}

void CHistory::TrimToLimits() {
  DropOldest(commands_, maxCommands_);
  for (WestringStore& field : fields_) DropOldest(field, maxFieldEntries_);
}

void CHistory::AddCommand(const Westring& text, bool loading, CommandCollection* lookup) {
  Westring command = text;
  command.TrimLeft();
  if (command.IsEmpty()) return;
  // A command new to the set has no earlier copy to look for.
  if (!lookup || !lookup->Add(command))
    RemoveIndexWhere(commands_, [&](const Westring& c) { return c.EqualsExact(command); });
  commands_.Append(command);
  if (loading) return;
  DropOldest(commands_, maxCommands_);
  AppendToFile(CommandLine(command));
}

void CHistory::AddFieldEntry(const Westring& text, int kind, bool loading) {
  WestringStore* field = Field(kind);
  if (!field || text.IsEmpty()) return;
  RemoveIndexWhere(*field, [&](const Westring& e) { return e.CompareNoCase(text.c_str()) == 0; });
  field->Append(text);
  if (loading) return;
  DropOldest(*field, maxFieldEntries_);
  AppendToFile(FieldLine(kind, text));
}

int CHistory::RemoveCommand(const Westring& text) {
  RemoveIndexWhere(commands_, [&](const Westring& c) { return c.EqualsExact(text); });
  if (file_.IsEmpty()) return 0;
  // Its lines hold it as it was written: line breaks as blanks.
  Westring written = LineText(text);
  written.TrimLeft();
  // The other lines are copied byte for byte, so that what could not be
  // decoded, and entries beyond the limits, stay as they were.
  Estring kept;
  bool found = false;
  const int readError = ReadLines(file_, [&](const char* line, int length) {
    TParsedLine parsed = ParseLine(line, length);
    if (parsed.kind == TParsedLine::kCommand && parsed.text.TrimLeft().EqualsExact(written)) {
      found = true;
      return;
    }
    kept.Append(line, length);
    kept.Append("\r\n");
  });
  if (readError == ENOENT) return 0;
  if (readError != 0) return readError;
  if (!found) return 0;
  return RewriteFile(file_, [&](StdFile& out) { out.Write(kept.c_str(), kept.Length()); });
}

void CHistory::AppendToFile(const Westring& line) {
  if (file_.IsEmpty()) return;
  StdFile out;
  // A failed append loses one line of the file, never the history.
  if (out.Open(file_, StdFile::kWrite | StdFile::kCreate | StdFile::kAppend) != 0) return;
  const Estring bytes = LineBytes(line);
  out.Write(bytes.c_str(), bytes.Length());
  out.Close();
}

int CHistory::WriteFile() {
  return RewriteFile(file_, [this](StdFile& out) {
    for (int i = 0; i < commands_.Count(); ++i) {
      const Estring bytes = LineBytes(CommandLine(*commands_.At(i)));
      out.Write(bytes.c_str(), bytes.Length());
    }
    for (int kind = 0; kind < kFieldHistoryCount; ++kind) {
      for (int i = 0; i < fields_[kind].Count(); ++i) {
        const Estring bytes = LineBytes(FieldLine(kind, *fields_[kind].At(i)));
        out.Write(bytes.c_str(), bytes.Length());
      }
    }
  });
}

CHistory& History() {
  static CHistory history;
  return history;
}
