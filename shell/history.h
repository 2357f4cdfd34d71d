#pragma once
// What the user typed, kept between runs: the command history, the field
// histories of the dialogs' input fields, and the history file that holds
// both (UTF-8, "\r\n" lines).
//
// File lines: a field entry is its list number in decimal, the byte 0x19
// and the text; a line counts as one when its first 0x19 stands at
// position 1 or 2. Every other line is a command.

#include "core/sorted_collection.h"
#include "core/string_store.h"
#include "core/westring.h"

// Field histories are numbered 0..kFieldHistoryCount - 1; a field of kind
// kNoFieldHistory keeps none.
constexpr int kFieldHistoryCount = 12;
constexpr int kNoFieldHistory = 13;

// The byte between the list number and the text of a field line.
constexpr char kFieldSeparator = 0x19;
// The buffer lines are read with: a longer line comes in pieces of 4095
// bytes, each taken as a line of its own.
constexpr int kHistoryLineBuffer = 4096;

// The commands met while the history file is read: a command not in the
// set cannot have an earlier copy in the history, so the history is
// searched only for the repeated ones. Items are zero-terminated wide
// texts; the key of an item is its first character, standing for the text.
class CommandCollection : public TSortedCollection<wchar_t, wchar_t> {
 public:
  ~CommandCollection() override { FreeAll(); }
  // True when command was added, false when it was there already.
  bool Add(const Westring& command);

 protected:
  const wchar_t& KeyOf(const wchar_t* item) const override { return *item; }
  int CompareKeys(const wchar_t& a, const wchar_t& b) const override;
  void FreeItem(wchar_t* item) override { delete[] item; }
};

class CHistory {
 public:
  static constexpr int kDefaultMaxCommands = 500;
  static constexpr int kDefaultMaxFieldEntries = 20;

  // Forgets everything and the file; the limits go back to their defaults.
  void Clear();

  // Clear, then reads file (skipped silently when it cannot be opened) and
  // keeps its name for the appends that follow. When more command lines
  // were read than maxCommands, or a field list holds more than
  // maxFieldEntries, the oldest commands and entries are dropped and the
  // file rewritten. Negative limits count as 0.
  void Load(const Westring& file, int maxCommands, int maxFieldEntries);
  const Westring& FileName() const noexcept { return file_; }
  // Command lines the last Load read, repeats included.
  int CommandLinesRead() const noexcept { return commandLinesRead_; }
  // Whether the last Load rewrote the file (0) or failed to (errno); -1 when
  // it did not need to.
  int LoadRewriteResult() const noexcept { return loadRewrite_; }

  // Leading white space is removed (a blank command is ignored), an earlier
  // equal command (with case) removed, and the command appended as the
  // newest. Unless loading, the oldest goes beyond the limit and the command
  // is appended to the file. lookup is the set Load passes.
  void AddCommand(const Westring& text, bool loading = false, CommandCollection* lookup = nullptr);
  // The same for field list kind, comparing without case; an empty text or
  // a kind out of range is ignored.
  void AddFieldEntry(const Westring& text, int kind, bool loading = false);
  // Removes the command (with case) from the history and rewrites the file
  // without the command lines equal to it. 0, or the errno of the rewrite
  // (the file then stays as it was).
  int RemoveCommand(const Westring& text);

  // Oldest first.
  WestringStore& Commands() noexcept { return commands_; }
  // Null out of range.
  WestringStore* Field(int kind) noexcept;

 private:
  void AppendToFile(const Westring& line);
  // The history as it is now, through a temporary file renamed over the
  // file. 0 or the errno.
  int WriteFile();
  void TrimToLimits();

  Westring file_;
  WestringStore commands_;
  WestringStore fields_[kFieldHistoryCount];
  int maxCommands_ = kDefaultMaxCommands;
  int maxFieldEntries_ = kDefaultMaxFieldEntries;
  int commandLinesRead_ = 0;
  int loadRewrite_ = -1;
};

// The one history of the program.
CHistory& History();
