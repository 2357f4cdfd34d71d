/*
 * Draws the Info view: a framed panel whose upper lines describe another panel's directory and
 * file system, and whose lower part shows the start of that directory's dirinfo file. DrawInfoView
 * draws the frame first, then fills six fact lines from FileSystemFactsOf and from the described
 * panel's last-read counts, then asks ReadDirinfo for as many lines as fit between InfoDirinfoLine
 * and the status line. FileSystemFactsOf takes the sizes from statvfs and prefers the panel's own
 * type and mount point, consulting the mount table only for what is still empty.
 */
#include "panels/info_view.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/utf8.h"
#include "panels/column_text.h"
#include "panels/date_format.h"
#include "panels/mount_info.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "settings/settings.h"

namespace {

// Lines of the upper part, from line 1; the separator follows them.
constexpr int kFactLines = 6;
// Caps the bytes read from dirinfo at 16 KiB, however large the file, since only a screenful of
// lines is ever used.
constexpr int kDirinfoReadLimit = 16384;

// Up to limit bytes of a file; false when it cannot be opened.
bool ReadSmallFile(const char* path, int limit, std::string& out) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buffer[4096];
  while (static_cast<int>(out.size()) < limit) {
    // Each read asks for no more than what is left under limit, so out never grows past limit; a
    // longer file is simply cut there.
    const ssize_t n = read(fd, buffer, std::min<size_t>(sizeof buffer, size_t(limit) - out.size()));
    // An interrupted read is retried; any other error or end of file ends the loop, keeping what
    // was read and still returning true.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

// Cuts the text to width and pads it to width, so every written line covers the whole inside of
// the frame; e.g. width 5 turns "abcdefg" into "abcde" and "ab" into "ab   ".
Westring Line(const Westring& text, int width) {
  Westring line(text);
  if (line.Length() > width) line.Truncate(width);
  return line.JustifyLeft(width);
}

}  // namespace

TFileSystemFacts FileSystemFactsOf(const Panel& described) {
  TFileSystemFacts facts;
  const Estring path = ToUtf8(described.directory);
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) == 0) {
    facts.known = true;
    // Blocks times fragment size, widened to 64 bits before multiplying; free space uses f_bavail,
    // the blocks open to unprivileged users, rather than f_bfree.
    facts.totalBytes = uint64_t(info.f_blocks) * info.f_frsize;
    facts.freeBytes = uint64_t(info.f_bavail) * info.f_frsize;
  }
  facts.type = described.fileSystemType;
  facts.mountPoint = described.mountPoint;
  TMountInfo mount;
  // The mount table is read only when one of the two is missing, and it fills only the empty one.
  if ((facts.type.IsEmpty() || facts.mountPoint.IsEmpty()) && FindMount(described.directory, mount)) {
    if (facts.type.IsEmpty()) facts.type = mount.fileSystemType;
    if (facts.mountPoint.IsEmpty()) facts.mountPoint = mount.mountPoint;
  }
  return facts;
}

// The title line, the six fact lines and the separator come first: 1 + 6 + 1 = 8, whatever the
// layout.
int InfoDirinfoLine(const TPanelLayout& layout) noexcept { return 1 + kFactLines + 1; }

std::vector<Westring> ReadDirinfo(const Westring& directory, int maxLines) {
  std::vector<Westring> lines;
  Westring path(directory);
  path.AddTrailingSlash();
  path += L"dirinfo";
  std::string bytes;
  // A zero or negative budget returns empty without opening the file, as does a file that cannot
  // be opened.
  if (maxLines <= 0 || !ReadSmallFile(ToUtf8(path).c_str(), kDirinfoReadLimit, bytes)) return lines;
  size_t start = 0;
  // Splits on '\n' and drops one '\r' before it; a final line without a newline is kept, and a
  // trailing newline adds no empty line.
  while (start < bytes.size() && int(lines.size()) < maxLines) {
    size_t stop = bytes.find('\n', start);
    if (stop == std::string::npos) stop = bytes.size();
    size_t length = stop - start;
    if (length > 0 && bytes[start + length - 1] == '\r') --length;
    Estring line(bytes.data() + start, int(length));
    line.ExpandTabs(8);
    lines.push_back(FromUtf8(line));
    start = stop + 1;
  }
  return lines;
}

void DrawInfoView(Panel& panel, const TPanelLayout& layout, const Panel& described, bool active) {
  const Attribute attr = Colour(kColourPanel);
  const int inside = layout.InsideWidth();
  const int last = layout.StatusLine();
  const int separator = 1 + kFactLines;

  DrawFrameLine(layout, TPanelLayout::kTitleLine, kFrameTopLeft, kFrameHorizontal, kFrameTopRight, attr);
  // Every line down to the status line gets its side borders and a blank interior, clearing what
  // the file list drew there; only the separator line differs.
  for (int line = 1; line <= last; ++line) {
    if (line == separator) {
      DrawFrameLine(layout, line, kFrameLeftTee, kFrameThinLine, kFrameRightTee, attr);
    } else {
      DrawFrameLine(layout, line, kFrameVertical, L' ', kFrameVertical, attr);
    }
  }
  DrawFrameTitle(layout, L"Info", Colour(active ? kColourHighlight : kColourPanel));

  const TFileSystemFacts facts = FileSystemFactsOf(described);
  const wchar_t sep = CurrentDateFormat().thousandsSeparator;
  Westring lines[kFactLines];
  // Two cells are held back from the shortened path, one of them for the leading blank; lines[1]
  // stays empty as a gap.
  lines[0] = Westring(L" ") + ShortenPathStart(described.directory, inside - 2);
  if (facts.known) {
    Westring total = GroupedDigits(facts.totalBytes, sep), free = GroupedDigits(facts.freeBytes, sep);
    // Both numbers are right-aligned to the longer one so their digits line up; e.g. 1,234,567 and
    // 89,012 give width 9, the second padded with three blanks.
    const int digits = std::max(total.Length(), free.Length());
    lines[2] = Westring(L" ") + total.JustifyRight(digits) + L" bytes total";
    lines[3] = Westring(L" ") + free.JustifyRight(digits) + L" bytes free";
  } else {
    lines[2] = L" No file system information";
  }
  if (!facts.type.IsEmpty() || !facts.mountPoint.IsEmpty()) {
    const Westring type = facts.type.IsEmpty() ? Westring(L"?") : facts.type;
    // The mount point gives up five cells, for the leading blank and " on "; an unknown type shows
    // as "?".
    lines[4] = Westring(L" ") + type + L" on " + ShortenPathStart(facts.mountPoint, inside - type.Length() - 5);
  }
  lines[5] = Westring(L" ") + std::to_wstring(described.directoryFiles).c_str() +
              (described.directoryFiles == 1 ? L" file, " : L" files, ") + GroupedDigits(described.directoryBytes, sep) +
              L" bytes";
  // The bound on last stops the facts at the status line on a short screen.
  for (int i = 0; i < kFactLines && 1 + i < separator && 1 + i <= last; ++i)
    g_console->WriteText(layout.InsideLeft(), 1 + i, Line(lines[i], inside), attr);

  const int first = InfoDirinfoLine(layout);
  const int room = last - first + 1;
  // Nothing is drawn below when the status line is above the first dirinfo line.
  if (room <= 0) return;
  const std::vector<Westring> dirinfo = ReadDirinfo(described.directory, room);
  // An unreadable file and an empty one both give no lines and so the hint.
  if (dirinfo.empty()) {
    g_console->WriteText(layout.InsideLeft(), first, Line(L" No dirinfo file (F4 writes one)", inside), attr);
    return;
  }
  for (int i = 0; i < int(dirinfo.size()); ++i)
    g_console->WriteText(layout.InsideLeft(), first + i, Line(Westring(L" ") + dirinfo[size_t(i)], inside), attr);
}
