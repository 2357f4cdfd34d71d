#pragma once
// User menu files: named entries, each a key, a title and command lines,
// optionally with a submenu.
//
//   // a comment (the first two characters of the line)
//   !include other.mnu       (relative to the including file)
//   KEY: Title               a header; KEY may be "KEY@expression"
//       command line         (indented: a command of the last header)
//   {                        a submenu for the last header, which then
//   ...                      has no command lines of its own
//   }
//
// Keys: one character (upper-cased), F1..F12, and CF/SF/AF followed by a
// number for Ctrl, Shift and Alt with a function key (capitals as
// written). An entry with another key text is dropped without a message,
// and so is an entry whose expression does not hold for the file under the
// panel cursor, each with its command lines and its block. A header line
// without a key before its colon is dropped the same way. Empty lines
// change nothing.

#include <functional>
#include <memory>

#include "console/key_codes.h"
#include "core/object_store.h"
#include "core/string_store.h"
#include "core/westring.h"

struct entry;
class MenuStore;

struct MenuEntry {
  KeyCode key = KC_NONE;
  Westring keyText;  // as written, without an "@" expression, trimmed
  Westring title;
  WestringStore commands;  // in file order
  std::unique_ptr<MenuStore> submenu;  // null unless a block followed
};

class MenuStore : public TObjectStore<MenuEntry> {
 public:
  // The longest key text among the entries.
  int LongestKeyText() const noexcept { return longestKeyText_; }
  // Takes entry; keeps the longest key text.
  void Add(MenuEntry* item);

 private:
  int longestKeyText_ = 0;
};

// The key of a key text; KC_NONE when the text names none.
KeyCode MenuKeyFromText(const Westring& keyText);

// Where a menu file's problems go (an included file that cannot be
// opened): the message and the file's name. Null: a message box.
using MenuReporter = std::function<void(const Westring& message, const Westring& file)>;

// Reads the menu file at path. current is the entry under the panel cursor
// (may be null) for the "@" expressions. Null when the file cannot be
// opened.
std::unique_ptr<MenuStore> ReadMenuFile(const Westring& path, const entry* current,
                                        const MenuReporter& reporter = MenuReporter());
