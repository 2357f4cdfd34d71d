#pragma once
// The environment variables the program passes to the programs it starts:
// filled from its own environment at start-up, from the settings file and
// by the set command.

#include <vector>

#include "core/estring.h"
#include "core/sorted_collection.h"

struct KeyedValue {
  Estring name;
  Estring value;
};

// Name/value pairs kept in name order. Names compare with case: on this
// system PATH and Path are two variables.
class KeyedValueSet : public TSortedCollection<KeyedValue, Estring> {
 public:
  // Sets or replaces a value.
  void Set(const Estring& name, const Estring& value);
  // The value, or null when the name is not set.
  const Estring* Get(const Estring& name);
  void Remove(const Estring& name);

 protected:
  const Estring& KeyOf(const KeyedValue* item) const override { return item->name; }
  int CompareKeys(const Estring& a, const Estring& b) const override { return a.CompareExact(b.c_str()); }
};

class Environment : public KeyedValueSet {
 public:
  // Takes every variable of the process environment.
  void FillFromProcess();
  // "NAME=value" strings of the variables with a value, for a child.
  std::vector<Estring> Block() const;
};

// The program's environment.
Environment& ProcessEnvironment();

// Expands a leading "~/" to the home directory and $NAME references to the
// variables' values in env (nothing when unset). When a variable has a value
// and its name is directly followed by "$", that "$" goes too. A "$" without
// a name stays.
Estring ExpandPath(const Estring& text, Environment& env);
