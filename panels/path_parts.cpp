/*
 * Splits paths into components and joins them back. NormalisePath puts a relative path after base,
 * splits the result and rebuilds it on a fresh root, dropping "." and removing the last component
 * for each "..".
 */
#include "panels/path_parts.h"

void CPathParts::Split(const Westring& path) {
  FreeAll();
  const wchar_t* text = path.c_str();
  const int length = path.Length();
  int i = 0;
  if (length > 0 && text[0] == L'/') {
    Append(Westring(L"/"));
    i = 1;
  }
  while (i < length) {
    int end = i;
    while (end < length && text[end] != L'/') ++end;
    if (end > i) Append(Westring(text + i, end - i));
    // Stepping past the '/' means repeated slashes give empty runs, which are skipped.
    i = end + 1;
  }
}

Westring CPathParts::Join(int count) const {
  if (count < 0 || count > Count()) count = Count();
  Westring path;
  for (int i = 0; i < count; ++i) {
    // Only the root component ends with '/'.
    if (!path.IsEmpty() && path[path.Length() - 1] != L'/') path += L'/';
    path += *At(i);
  }
  return path;
}

int CPathParts::CommonCount(const CPathParts& other) const {
  const int limit = Count() < other.Count() ? Count() : other.Count();
  int n = 0;
  while (n < limit && At(n)->EqualsExact(*other.At(n))) ++n;
  return n;
}

Westring NormalisePath(const Westring& base, const Westring& path) {
  Westring joined;
  if (path.Length() > 0 && path[0] == L'/') {
    joined = path;
  } else {
    joined = base;
    joined += L'/';
    joined += path;
  }
  CPathParts parts(joined);
  CPathParts result;
  result.Append(Westring(L"/"));
  // A relative base cannot be made absolute; its components are taken as
  // they come after the root.
  for (int i = parts.IsAbsolute() ? 1 : 0; i < parts.Count(); ++i) {
    const Westring& part = *parts.At(i);
    if (part.EqualsExact(L".")) continue;
    if (part.EqualsExact(L"..")) {
      // The root is never removed, so "/.." gives "/". For base "/a/b" and "../c" the result is
      // "/a/c".
      if (result.Count() > 1) {
        result.Seek(result.Count() - 1);
        result.DeleteCurrent();
      }
      continue;
    }
    result.Append(part);
  }
  return result.Join();
}
