/*
 * Keeps environment variables as a set sorted by name, fills it once from the process, turns it
 * back into NAME=value strings for child programs, and expands "~/" and $NAME in paths from it.
 * ProcessEnvironment builds the shared set on its first call and keeps it for the rest of the
 * process.
 */
#include "settings/environment.h"

#include <ctype.h>
#include <stdlib.h>

extern char** environ;  // NOLINT(readability-identifier-naming): the C library's name

void KeyedValueSet::Set(const Estring& name, const Estring& value) {
  // Replacing the value in place keeps each name in the set once.
  if (KeyedValue* existing = Find(name)) {
    existing->value = value;
    return;
  }
  Insert(new KeyedValue{name, value});
}

const Estring* KeyedValueSet::Get(const Estring& name) {
  KeyedValue* item = Find(name);
  return item ? &item->value : nullptr;
}

void KeyedValueSet::Remove(const Estring& name) {
  // A name that is not set leaves the set unchanged.
  if (Find(name)) DeleteCurrent();
}

void Environment::FillFromProcess() {
  for (char** e = environ; e && *e; ++e) {
    const Estring entry(*e);
    const int equals = entry.FindFirst('=');
    // Entries with no '=', or with '=' first, are skipped; the value is everything after the first
    // '=', so "A=b=c" gives A with "b=c".
    if (equals > 0) Set(entry.Left(equals), entry.Mid(equals + 1));
  }
}

std::vector<Estring> Environment::Block() const {
  std::vector<Estring> block;
  for (int i = 0; i < Count(); ++i) {
    const KeyedValue* item = At(i);
    // A variable set to nothing is not passed on.
    if (!item->value.IsEmpty()) block.push_back(item->name + "=" + item->value);
  }
  return block;
}

Environment& ProcessEnvironment() {
  // The lambda runs only on the first call, and the set is never deleted.
  static Environment* environment = [] {
    Environment* env = new Environment;
    env->FillFromProcess();
    return env;
  }();
  return *environment;
}

namespace {

bool IsNameCharacter(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

Estring ExpandPath(const Estring& text, Environment& env) {
  Estring input = text;
  // HOME from env wins over the process's HOME; with neither set, "~/x" becomes "/x".
  if (input.Left(2).EqualsExact("~/")) {
    const char* home = getenv("HOME");
    const Estring* fromEnv = env.Get(Estring("HOME"));
    Estring replaced(fromEnv ? fromEnv->c_str() : home ? home : "");
    replaced.Append('/');
    replaced.Append(input.Mid(2));
    input = replaced;
  }
  Estring out;
  const char* s = input.c_str();
  for (int i = 0; s[i];) {
    // A '$' not followed by a letter, digit or '_' is copied as it is, so "a$-b" stays unchanged.
    if (s[i] != '$' || !IsNameCharacter(s[i + 1])) {
      out.Append(s[i++]);
      continue;
    }
    int end = i + 1;
    while (IsNameCharacter(s[end])) ++end;
    const Estring name(s + i + 1, end - i - 1);
    const Estring* value = env.Get(name);
    // An unset or empty variable drops the whole reference. With X=ab, "$X$.txt" gives "ab.txt",
    // because the '$' after a set name is consumed.
    if (value && !value->IsEmpty()) {
      out.Append(*value);
      if (s[end] == '$') ++end;
    }
    i = end;
  }
  return out;
}
