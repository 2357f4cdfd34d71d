/*
 * Fills collections with heap copies of byte strings and wide names whose keys compare without
 * regard to case; ReadList adds the fields of a list and ToList joins the entries with commas.
 */
#include "core/string_collection.h"

#include <cwchar>
#include <strings.h>

#include "core/list_field.h"

int StringCollection::Add(const Estring& text) {
  Estring* copy = new Estring(text);
  // Returns 1 and keeps the copy when Insert returns 0; otherwise the copy is freed and 0
  // returned.
  if (Insert(copy) == 0) return 1;
  delete copy;
  return 0;
}

int StringCollection::ReadList(const char* list) {
  int added = 0;
  Estring field;
  while (NextListField(field, list)) added += Add(field);
  return added;
}

Estring StringCollection::ToList() const {
  Estring list;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) list.Append(',');
    list.Append(*At(i));
  }
  return list;
}

int StringCollection::CompareKeys(const Estring& a, const Estring& b) const {
  return strcasecmp(a.c_str(), b.c_str());
}

int FnStringCollection::Add(const Westring& name) {
  Westring* copy = new Westring(name);
  if (Insert(copy) == 0) return 1;
  delete copy;
  return 0;
}

int FnStringCollection::CompareKeys(const Westring& a, const Westring& b) const {
  return wcscasecmp(a.c_str(), b.c_str());
}
