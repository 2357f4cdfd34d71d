/*
 * Turns a destination text into an absolute path and works out, for each source, the exact path it
 * is copied or moved to. NormaliseDestination is applied to what the user typed. MakeTargetName
 * then takes that path and one source: it uses ApplyRenameMask when the last component is a
 * wildcard mask, and stat calls to tell whether the destination is an existing directory.
 */
#include "fileops/target_name.h"

#include <sys/stat.h>

#include <vector>

#include "fileops/path_util.h"

Westring ApplyRenameMask(const Westring& name, const Westring& mask) {
  Westring out;
  int pos = 0;
  const int length = name.Length();
  for (int i = 0; i < mask.Length(); ++i) {
    const wchar_t m = mask[i];
    if (m == L'*') {
      while (pos < length && name[pos] != L'.') out += name[pos++];
    } else if (m == L'?') {
      if (pos < length) out += name[pos++];
    } else if (m == L'.') {
      while (pos < length && name[pos] != L'.') ++pos;
      out += L'.';
      if (pos < length) ++pos;
    } else {
      out += m;
    }
  }
  return out;
}

bool NormaliseDestination(const Westring& text, const Westring& sourceDirectory, Westring& out) {
  Westring path = text;
  for (int i = 0; i < path.Length(); ++i)
    if (path[i] == L'\\') path.SetAt(i, L'/');
  // This is taken before sourceDirectory is prefixed, so a relative text such as "sub/" still
  // keeps its "into" meaning.
  const bool trailingSlash = !path.IsEmpty() && path[path.Length() - 1] == L'/';
  // An empty text also takes this branch and becomes sourceDirectory itself, without a trailing
  // slash.
  if (path.IsEmpty() || path[0] != L'/') path = sourceDirectory + L"/" + path;

  std::vector<Westring> parts;
  int i = 0;
  while (i < path.Length()) {
    int j = i;
    while (j < path.Length() && path[j] != L'/') ++j;
    // Empty components from doubled or trailing slashes are dropped below.
    const Westring part = j > i ? path.Mid(i, j - i) : Westring();
    bool allDots = !part.IsEmpty();
    for (int k = 0; k < part.Length() && allDots; ++k) allDots = part[k] == L'.';
    // E.g. "..." pops two components. Running out of components means the text climbs above the
    // root, so false is returned with out left untouched.
    if (allDots && part.Length() >= 2) {
      for (int up = 1; up < part.Length(); ++up) {
        if (parts.empty()) return false;
        parts.pop_back();
      }
    } else if (!part.IsEmpty() && !(allDots && part.Length() == 1)) {
      parts.push_back(part);
    }
    i = j + 1;
  }
  out.Clear();
  for (const Westring& part : parts) out += L"/" + part;
  // When every component cancelled out, e.g. "/a/..", the result is "/", which gets no second
  // slash even with trailingSlash.
  if (out.IsEmpty()) {
    out = L"/";
  } else if (trailingSlash) {
    out += L'/';
  }
  return true;
}

Westring MakeTargetName(const Westring& source, const Westring& destination) {
  Westring dest = destination;
  // Requiring a length above 1 keeps the root "/" from being cut to an empty text.
  const bool trailingSlash = dest.Length() > 1 && dest[dest.Length() - 1] == L'/';
  if (trailingSlash) dest.Truncate(dest.Length() - 1);

  const std::string destBytes = fileops::ToBytes(dest);
  const std::string sourceBase = fileops::BaseName(fileops::ToBytes(source));
  const std::string last = fileops::BaseName(destBytes);
  // Only the last component is checked for wildcards. The source's base name is rewritten by it
  // and joined to the mask's directory part.
  if (last.find_first_of("*?") != std::string::npos) {
    const Westring name = ApplyRenameMask(fileops::ToDisplay(sourceBase), fileops::ToDisplay(last));
    return fileops::ToDisplay(fileops::JoinPath(fileops::DirName(destBytes), fileops::ToBytes(name)));
  }
  if (trailingSlash || dest == L"/") return fileops::ToDisplay(fileops::JoinPath(destBytes, sourceBase));

  struct stat st;
  // stat follows links, so a link to a directory counts as a directory. A destination that is
  // missing or not a directory is the new name itself.
  if (stat(destBytes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dest;
  // The namesake rule is for directories: a file keeps going into it.
  struct stat sourceStat;
  const bool sourceIsDirectory =
      stat(fileops::ToBytes(source).c_str(), &sourceStat) == 0 && S_ISDIR(sourceStat.st_mode);
  // E.g. moving directory "/a/src" to an existing "/b/src" returns "/b/src" itself, merging the
  // trees instead of making "/b/src/src".
  if (sourceIsDirectory && (dest.EqualsExact(source) || last == sourceBase)) return dest;
  return fileops::ToDisplay(fileops::JoinPath(destBytes, sourceBase));
}
