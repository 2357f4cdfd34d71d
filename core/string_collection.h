// Sorted sets of names that compare without regard to case.
#pragma once

#include "core/estring.h"
#include "core/sorted_collection.h"
#include "core/westring.h"

// Narrow texts, compared with strcasecmp.
class StringCollection : public TSortedCollection<Estring, Estring> {
 public:
  // Inserts a copy: 1 when added, 0 when an equal entry (ignoring case)
  // was already there.
  int Add(const Estring& text);
  // Adds every field of a comma-separated list (see NextListField);
  // returns how many were added.
  int ReadList(const char* list);
  // The entries in order, joined by ','.
  Estring ToList() const;

 protected:
  const Estring& KeyOf(const Estring* item) const override { return *item; }
  int CompareKeys(const Estring& a, const Estring& b) const override;
};

// File names, compared with wcscasecmp.
class FnStringCollection : public TSortedCollection<Westring, Westring> {
 public:
  // Inserts a copy: 1 when added, 0 when an equal entry (ignoring case)
  // was already there.
  int Add(const Westring& name);

 protected:
  const Westring& KeyOf(const Westring* item) const override { return *item; }
  int CompareKeys(const Westring& a, const Westring& b) const override;
};
