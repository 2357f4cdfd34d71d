/*
 * Builds the fixed-width text of each panel column for one entry, and the headings and whole entry
 * lines made from them. Each column function pads or cuts its text to the width asked, so
 * EntryLineText can simply join the columns. Owner and group names come from two process-wide
 * caches filled by the reentrant passwd and group lookups. ColumnText picks the function for a
 * column kind and reads the display settings from g_settings.
 */
#include "panels/column_text.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "core/time.h"
#include "core/utf8.h"
#include "panels/date_format.h"
#include "settings/settings.h"

namespace {

// Width zero or below gives an empty text; a longer text is cut before it is justified, so the
// result is never wider than width.
Westring Padded(Westring text, int width) {
  if (width <= 0) return Westring();
  if (text.Length() > width) text.Truncate(width);
  return text.JustifyLeft(width);
}

// A text too long keeps its first width characters, so a size too wide for its column shows its
// leading digits.
Westring RightAligned(const Westring& text, int width) {
  if (width <= 0) return Westring();
  if (text.Length() >= width) return text.Left(width);
  return Westring(L' ', width - text.Length()) + text;
}

// 24 cells hold the 20 digits of the largest 64-bit value and the terminating nul.
Westring Decimal(uint64_t value) {
  wchar_t digits[24];
  std::swprintf(digits, 24, L"%llu", static_cast<unsigned long long>(value));
  return Westring(digits);
}

bool IsDirectory(const entry& e) { return (e.attributes & kAttrDirectory) != 0; }

// Names and numbers of users and groups; the databases may sit behind a
// network service, and a panel asks for the same few ids on every line.
class CIdNames {
 public:
  explicit CIdNames(bool groups) : groups_(groups) {}

  // A lookup runs only on a miss; past 4096 cached ids the whole cache is emptied before the new
  // id is added, which bounds its size.
  const Westring& Name(uint32_t id) {
    auto found = names_.find(id);
    if (found != names_.end()) return found->second;
    if (names_.size() > 4096) names_.clear();
    return names_.emplace(id, Lookup(id)).first->second;
  }

 private:
  Westring Lookup(uint32_t id) const {
    // The reentrant calls fail with ERANGE when the buffer is too small; it then doubles from 4096
    // bytes, and the search stops after a 1 MiB buffer has been tried. An unknown id, another
    // error or a record still too large gives the decimal id.
    std::vector<char> buffer(4096);
    for (;;) {
      int error = 0;
      const char* name = nullptr;
      if (groups_) {
        group record{};
        group* result = nullptr;
        error = getgrgid_r(static_cast<gid_t>(id), &record, buffer.data(), buffer.size(), &result);
        if (error == 0 && result != nullptr) name = result->gr_name;
        if (name != nullptr) return FromUtf8(Estring(name));
      } else {
        passwd record{};
        passwd* result = nullptr;
        error = getpwuid_r(static_cast<uid_t>(id), &record, buffer.data(), buffer.size(), &result);
        if (error == 0 && result != nullptr) name = result->pw_name;
        if (name != nullptr) return FromUtf8(Estring(name));
      }
      if (error != ERANGE || buffer.size() >= (1u << 20)) break;
      buffer.resize(buffer.size() * 2);
    }
    return Decimal(id);
  }

  bool groups_;
  std::unordered_map<uint32_t, Westring> names_;
};

// Each cache is a function-local static, built on first use and shared by every later call.
CIdNames& UserNames() {
  static CIdNames names(false);
  return names;
}

CIdNames& GroupNames() {
  static CIdNames names(true);
  return names;
}

}  // namespace

// The marker takes the last cell, leaving width - 1 for the name. With keepExtVisible,
// "verylongname.txt" in 12 cells has dot 12 and extension 4 (at most 6), so "verylong" is kept
// with its last character replaced by the cut marker, then ".txt". A last '.' at index 0
// (".bashrc") means no extension. With a marker and width 1, only the marker shows.
Westring NameText(const entry& e, int width, bool keepExtVisible) {
  if (width <= 0) return Westring();
  wchar_t marker = 0;
  if ((e.attributes & kAttrSymlink) && !IsDirectory(e)) {
    marker = kLinkMarker;
  } else if (e.attributes & (kAttrHidden | kAttrSystem)) {
    marker = kHiddenMarker;
  }
  const int space = width - (marker != 0 ? 1 : 0);
  const Westring name(e.name);
  Westring text;
  if (name.Length() <= space) {
    text = name;
    text.JustifyLeft(space);
  } else if (space > 0) {
    const int dot = name.FindLast(L'.');
    const int extension = dot > 0 ? name.Length() - dot : 0;
    if (keepExtVisible && extension > 0 && extension <= space / 2 && space - extension >= 1) {
      text = name.Left(space - extension);
      text.SetAt(text.Length() - 1, kCutMarker);
      text += name.Mid(dot);
    } else {
      text = name.Left(space);
      text.SetAt(space - 1, kCutMarker);
    }
  }
  if (marker != 0) text += marker;
  return text;
}

// A separator goes before each digit whose count of remaining digits is a multiple of three:
// 1234567 gives 1,234,567.
Westring GroupedDigits(uint64_t value, wchar_t separator) {
  const Westring digits = Decimal(value);
  Westring text;
  const int n = digits.Length();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  return text;
}

Westring SizeText(uint64_t size, int width, bool thousandSep) {
  static const wchar_t kUnits[] = {0, L'K', L'M', L'G', L'T', L'P', L'E'};
  const wchar_t separator = CurrentDateFormat().thousandsSeparator;
  Westring text;
  // The grouped pass tries every unit before plain digits are tried: 123456789 in 7 cells gives
  // "117M" with separators, although plain "120563K" would fit.
  for (int pass = thousandSep ? 0 : 1; pass < 2; ++pass) {
    for (int level = 0; level < 7; ++level) {
      const uint64_t value = size >> (10 * level);
      text = pass == 0 ? GroupedDigits(value, separator) : Decimal(value);
      if (kUnits[level] != 0) text += kUnits[level];
      if (text.Length() <= width) return RightAligned(text, width);
    }
  }
  // Not even the largest unit fits: a column this narrow shows the start.
  return RightAligned(text, width);
}

Westring SizeColumnText(const entry& e, int width, bool thousandSep) {
  // Files and sized directories return here, so LINK below is only ever shown for a link to a
  // directory.
  if (!IsDirectory(e) || e.sizeKnown) return SizeText(e.size, width, thousandSep);
  const wchar_t* word = L"SUBDIR";
  if (std::wcscmp(e.name, L"..") == 0) {
    word = L"UP-DIR";
  } else if (e.attributes & kAttrSymlink) {
    word = L"LINK";
  }
  Westring text;
  text += kRightTriangle;
  // The triangles and SUBDIR make 8 cells; in 7 cells that is too long and plain "SUBDIR" is
  // right-aligned instead.
  if (width >= 10) text += L' ';
  text += word;
  if (width >= 10) text += L' ';
  text += kLeftTriangle;
  if (text.Length() > width) text = word;
  return RightAligned(text, width);
}

Westring DateColumnText(const entry& e) {
  // Eight blanks match FormatDate's two-digit fields and two separators, so an unknown time keeps
  // the column as wide as a known one.
  if (IsUnknownTime(e.mtime)) return Westring(L' ', 8);
  return FormatDate(e.mtime);
}

// In 12-hour mode 13:05 shows as " 1:05p"; both modes give six cells.
Westring TimeText(int hour, int minute, int timeMode) {
  wchar_t text[16];
  if (timeMode == 12) {
    const wchar_t half = hour < 12 ? L'a' : L'p';
    int shown = hour % 12;
    if (shown == 0) shown = 12;
    std::swprintf(text, 16, L"%2d:%02d%lc", shown, minute, static_cast<wint_t>(half));
  } else {
    std::swprintf(text, 16, L"%3d:%02d", hour, minute);
  }
  return Westring(text);
}

Westring TimeColumnText(const entry& e, int timeMode) {
  if (IsUnknownTime(e.mtime)) return Westring(L' ', 6);
  const BrokenDownTime local = ToLocalTime(e.mtime);
  return TimeText(local.hour, local.minute, timeMode);
}

// Set-user-ID, set-group-ID and sticky replace their group's execute letter, lower case when that
// execute bit is set: 04755 gives "rwsr-xr-x", 01644 gives "rw-r--r-T".
Westring PermissionsText(unsigned mode) {
  wchar_t text[10] = L"---------";
  const unsigned bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
  const wchar_t letters[4] = L"rwx";
  for (int i = 0; i < 9; ++i)
    if (mode & bits[i]) text[i] = letters[i % 3];
  if (mode & S_ISUID) text[2] = (mode & S_IXUSR) ? L's' : L'S';
  if (mode & S_ISGID) text[5] = (mode & S_IXGRP) ? L's' : L'S';
  if (mode & S_ISVTX) text[8] = (mode & S_IXOTH) ? L't' : L'T';
  return Westring(text, 9);
}

// An owner or group cut to a narrow column ends in "~", so that a cut name
// is never read as another, shorter one.
Westring VisiblyCut(Westring text, int width) {
  // Width 6 makes "administrator" into "admin~"; width 1 leaves only "~".
  if (width > 0 && text.Length() > width) {
    text.Truncate(width - 1);
    text.Append(L'~');
  }
  return Padded(text, width);
}

Westring OwnerText(uint32_t uid, int width) { return VisiblyCut(UserNames().Name(uid), width); }

Westring GroupText(uint32_t gid, int width) { return VisiblyCut(GroupNames().Name(gid), width); }

Westring ColumnText(const entry& e, PanelColumnKind kind, int width) {
  switch (kind) {
    case kColumnName:
      return NameText(e, width, g_settings.keepExtVisible);
    case kColumnSize:
      return SizeColumnText(e, width, g_settings.thousandSep);
    case kColumnDate:
      return Padded(DateColumnText(e), width);
    case kColumnTime:
      return Padded(TimeColumnText(e, g_settings.timeMode), width);
    case kColumnPermissions:
      return Padded(PermissionsText(e.mode), width);
    case kColumnOwner:
      return OwnerText(e.uid, width);
    case kColumnGroup:
      return GroupText(e.gid, width);
  }
  // A kind outside the switch gets blanks of the full width.
  return Westring(L' ', width);
}

Westring ColumnHeading(PanelColumnKind kind, int width) {
  const wchar_t* word = L"";
  switch (kind) {
    case kColumnName: word = L"Name"; break;
    case kColumnSize: word = L"Size"; break;
    case kColumnDate: word = L"Date"; break;
    case kColumnTime: word = L"Time"; break;
    case kColumnPermissions: word = L"Access"; break;
    case kColumnOwner: word = L"Owner"; break;
    case kColumnGroup: word = L"Group"; break;
  }
  Westring text(word);
  // A heading wider than its column is cut: "Access" in 4 cells shows "Acce". Otherwise the odd
  // blank goes to the right: "Size" in 9 cells has 2 blanks before and 3 after.
  if (text.Length() >= width) return Padded(text, width);
  const int before = (width - text.Length()) / 2;
  return Padded(Westring(L' ', before) + text, width);
}

Westring EntryLineText(const entry& e, const TPanelColumn* columns, int count) {
  Westring line;
  for (int i = 0; i < count; ++i) {
    // The line is the sum of the widths plus count - 1 separator cells.
    if (i > 0) line += kColumnSeparator;
    line += ColumnText(e, columns[i].kind, columns[i].width);
  }
  return line;
}
