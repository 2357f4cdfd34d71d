// Owning lists of strings in insertion order (histories, clipboard lines,
// list boxes, path components).
#pragma once

#include "core/estring.h"
#include "core/object_store.h"
#include "core/westring.h"

class EstringStore : public TObjectStore<Estring> {
 public:
  using TObjectStore<Estring>::Append;
  // Appends a copy; returns its index.
  int Append(const Estring& text) { return Append(new Estring(text)); }
};

class WestringStore : public TObjectStore<Westring> {
 public:
  using TObjectStore<Westring>::Append;
  // Appends a copy; returns its index.
  int Append(const Westring& text) { return Append(new Westring(text)); }
};
