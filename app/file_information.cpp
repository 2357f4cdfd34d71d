/*
 * Gathers lstat data about one path into labelled text lines and shows them in a list box dialog.
 * Each line is a label padded to 11 columns followed by its value. A link's target is checked with
 * a second stat that follows the link.
 */
#include "app/file_information.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/error_text.h"
#include "core/utf8.h"
#include "panels/column_text.h"
#include "settings/settings.h"
#include "console/console.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

constexpr int kLabelWidth = 11;

const wchar_t* TypeName(mode_t mode) {
  if (S_ISREG(mode)) return L"Regular file";
  if (S_ISDIR(mode)) return L"Directory";
  if (S_ISLNK(mode)) return L"Symbolic link";
  if (S_ISCHR(mode)) return L"Character device";
  if (S_ISBLK(mode)) return L"Block device";
  if (S_ISFIFO(mode)) return L"Named pipe";
  if (S_ISSOCK(mode)) return L"Socket";
  return L"Unknown";
}

Westring TimeText(const timespec& t) {
  struct tm local;
  char text[64];
  if (!localtime_r(&t.tv_sec, &local) || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return Westring(L"?");
  return FromUtf8(Estring(text));
}

void AddLine(WestringStore& lines, const wchar_t* label, const Westring& value) {
  Westring line(label);
  // "Mode:" is padded to 11 columns, so every value starts in column 11.
  line.JustifyLeft(kLabelWidth);
  line.Append(value);
  lines.Append(new Westring(line));
}

Westring Number(unsigned long long n) { return FromUtf8(Estring::Printf("%llu", n)); }

}  // namespace

void FileInformationLines(const Westring& path, WestringStore& lines) {
  lines.FreeAll();
  AddLine(lines, L"Name:", path.FileNamePart());
  AddLine(lines, L"Directory:", path.DirectoryPart());
  const Estring bytes = ToUtf8(path);
  struct stat st;
  // lstat describes a link itself, not its target. On failure the lines stop after name, directory
  // and the error.
  if (lstat(bytes.c_str(), &st) != 0) {
    AddLine(lines, L"Error:", FromUtf8(ErrorText(errno)));
    return;
  }
  AddLine(lines, L"Type:", Westring(TypeName(st.st_mode)));
  if (S_ISLNK(st.st_mode)) {
    // The buffer holds one byte more than the reported length, and at least 256 bytes. readlink
    // adds no terminator, so its count n is passed as the length.
    std::vector<char> target(size_t(std::max<off_t>(st.st_size, 255)) + 1);
    const ssize_t n = readlink(bytes.c_str(), target.data(), target.size());
    Westring value = n >= 0 ? PathFromBytes(target.data(), int(n)) : FromUtf8(ErrorText(errno));
    struct stat targetStat;
    // stat follows the link. A failure marks the target missing; otherwise the target's type is
    // added, as in "/tmp/x (Directory)".
    if (n >= 0 && stat(bytes.c_str(), &targetStat) != 0) value.Append(L" (missing)");
    else if (n >= 0) value += Westring(L" (") + TypeName(targetStat.st_mode) + L")";
    AddLine(lines, L"Link to:", value);
  }
  // Devices show their major and minor numbers in place of a size.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    AddLine(lines, L"Device:", FromUtf8(Estring::Printf("%u, %u", major(st.st_rdev), minor(st.st_rdev))));
  else
    AddLine(lines, L"Size:", Number((unsigned long long)st.st_size) + L" bytes");
  // The low 12 mode bits follow in octal, for instance " (0755)".
  AddLine(lines, L"Mode:",
          PermissionsText(st.st_mode) + FromUtf8(Estring::Printf(" (%04o)", unsigned(st.st_mode & 07777))));
  // Names are trimmed before the numeric id is appended, as in "root (0)".
  Westring owner = OwnerText(st.st_uid, 64);
  owner.Trim();
  Westring group = GroupText(st.st_gid, 64);
  group.Trim();
  AddLine(lines, L"Owner:", owner + FromUtf8(Estring::Printf(" (%u)", unsigned(st.st_uid))));
  AddLine(lines, L"Group:", group + FromUtf8(Estring::Printf(" (%u)", unsigned(st.st_gid))));
  AddLine(lines, L"Links:", Number((unsigned long long)st.st_nlink));
  AddLine(lines, L"Modified:", TimeText(st.st_mtim));
  AddLine(lines, L"Accessed:", TimeText(st.st_atim));
  AddLine(lines, L"Changed:", TimeText(st.st_ctim));
}

void ShowFileInformation(const Westring& path) {
  WestringStore lines;
  FileInformationLines(path, lines);
  // A 50-character longest line on 80 columns gives width 54. Lines shorter than 30 still give 34,
  // and the screen width less 4 caps it.
  int longest = 30;
  for (int i = 0; i < lines.Count(); ++i) longest = std::max(longest, lines.At(i)->Length());
  CConsole& console = *g_console;
  const int width = std::min(longest + 4, console.Columns() - 4);
  Dialog dialog(width, lines.Count() + 2, Colour(kColourMessages), Westring(L" File Information "));
  int selected = 0;
  // The list box has one row per line, within a dialog two rows taller than the line count.
  dialog.Add<ListBoxWestring>(1, 0, kNewGroup, width - 4, lines.Count(), &lines, &selected);
  dialog.Run();
}
