/*
 * Reads the help text and shows its topics in a list-box dialog. ReadTopics parses the whole file
 * into topics on every lookup. FindTopic and HelpTopicForTitle compare names after Normalised
 * folds case and blanks. ShowHelp loops with one dialog per topic shown, moving to Contents on F1
 * or to a topic named on the chosen line.
 */
#include "ui/help.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace {

// A function-local static gives the path one shared instance, which SetHelpFile overwrites.
Westring& HelpFile() {
  static Westring path;
  return path;
}

struct TTopic {
  std::vector<Westring> names;
  std::vector<Westring> lines;
};

// The whole help text, read each time: it is small, and an edited file
// shows at once.
bool ReadTopics(std::vector<TTopic>& topics) {
  StdFile file;
  if (HelpFile().IsEmpty() || file.Open(HelpFile(), StdFile::kRead) != 0) return false;
  Estring line;
  while (file.ReadLine(line) == 0) {
    Westring text = FromUtf8(line);
    text.TrimRight();
    // A lone '@' is no header; it falls to the branch below as an ordinary line.
    if (text.Length() > 1 && text.c_str()[0] == L'@') {
      TTopic topic;
      Westring names = text.Mid(1);
      // Splits on '|' and drops blank names, so "@A||B|" yields A and B.
      for (;;) {
        const int bar = names.FindFirst(L'|');
        Westring name = bar < 0 ? names : names.Left(bar);
        name.Trim();
        if (!name.IsEmpty()) topic.names.push_back(name);
        if (bar < 0) break;
        names = names.Mid(bar + 1);
        if (names.IsEmpty()) break;
      }
      // A header of only blanks and bars still makes a topic, but one with no names, which no
      // lookup can match.
      topics.push_back(topic);
    } else if (!topics.empty()) {
      topics.back().lines.push_back(text);
    }
  }
  // Blank lines at a topic's end are only spacing in the file.
  for (TTopic& topic : topics)
    while (!topic.lines.empty() && topic.lines.back().IsEmpty()) topic.lines.pop_back();
  return true;
}

// Lower case with runs of blanks made one, for comparing titles.
Westring Normalised(const Westring& text) {
  Westring out;
  bool blank = false;
  for (int i = 0; i < text.Length(); ++i) {
    wchar_t c = text.c_str()[i];
    if (c == L' ' || c == L'\t') {
      // Leading blanks are skipped while out is empty; each inner run gives one space.
      if (!blank && !out.IsEmpty()) out.Append(L' ');
      blank = true;
      continue;
    }
    blank = false;
    // Only ASCII letters are folded: "Directory  HISTORY" becomes "directory history".
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    out.Append(c);
  }
  // Removes the single space that a trailing run of blanks left.
  out.TrimRight();
  return out;
}

const TTopic* FindTopic(const std::vector<TTopic>& topics, const Westring& name) {
  const Westring wanted = Normalised(name);
  for (const TTopic& topic : topics)
    for (const Westring& n : topic.names)
      if (Normalised(n).EqualsExact(wanted.c_str())) return &topic;
  return nullptr;
}

constexpr int kShowContents = 1000;

}  // namespace

void SetHelpFile(const Westring& path) { HelpFile() = path; }

Westring HelpTopicName(int topic) {
  switch (topic) {
    case kHelpViewer: return Westring(L"Viewer");
    case kHelpEditor: return Westring(L"Editor");
    case kHelpMenuFile: return Westring(L"User Menu");
    case kHelpAttributes: return Westring(L"File Attributes");
    case kHelpHistory: return Westring(L"History");
    case kHelpCompare: return Westring(L"Directory Compare");
    case kHelpConfiguration: return Westring(L"Configuration");
    default:
      // Menu topics 100 to 104 share one name. Any other number, kHelpPanels included, gives
      // Panels.
      if (topic >= kHelpMenus && topic < kHelpMenus + 5) return Westring(L"Menus");
      return Westring(L"Panels");
  }
}

bool HelpTopicLines(const Westring& name, WestringStore& lines, Westring* title) {
  std::vector<TTopic> topics;
  if (!ReadTopics(topics)) return false;
  const TTopic* topic = FindTopic(topics, name);
  if (!topic) return false;
  // lines is emptied only once the topic is found, so a failed lookup leaves it as it was.
  lines.FreeAll();
  for (const Westring& line : topic->lines) lines.Append(new Westring(line));
  // A topic's first name serves as its title.
  if (title) *title = topic->names.front();
  return true;
}

Westring HelpTopicForTitle(const Westring& title) {
  std::vector<TTopic> topics;
  // A missing file leaves topics empty, so the result is Dialogs.
  ReadTopics(topics);
  const Westring wanted = Normalised(title);
  const TTopic* best = nullptr;
  int bestLength = 0;
  // The longest name that starts the title: "Directory History" before
  // "Directory".
  for (const TTopic& topic : topics)
    for (const Westring& n : topic.names) {
      const Westring name = Normalised(n);
      // The match must end at a blank, a quote or the end of the title: for "Copy files", "copy"
      // matches but "cop" does not. The strict > keeps the first of equally long names.
      if (name.Length() > bestLength && wanted.Left(name.Length()).EqualsExact(name.c_str()) &&
          (wanted.Length() == name.Length() || wanted.c_str()[name.Length()] == L' ' ||
           wanted.c_str()[name.Length()] == L'"')) {
        best = &topic;
        bestLength = name.Length();
      }
    }
  return best ? best->names.front() : Westring(L"Dialogs");
}

void ShowHelpTopic(int topic) { ShowHelp(HelpTopicName(topic)); }

void ShowHelpForTitle(const Westring& title) {
  std::vector<TTopic> topics;
  // The text is checked first so that a dialog's F1 stays silent when it is missing; ShowHelp
  // itself reports a missing text.
  if (!ReadTopics(topics)) return;
  ShowHelp(HelpTopicForTitle(title));
}

void ShowHelp(const Westring& name) {
  // Help from inside help only moves the viewer: one window at a time.
  static bool showing = false;
  // A call made while a help window is open returns at once.
  if (showing) return;
  showing = true;
  Westring current = name;
  for (;;) {
    WestringStore lines;
    Westring title;
    // An unknown topic falls back to Contents. The message appears only when that fails too.
    if (!HelpTopicLines(current, lines, &title) && !HelpTopicLines(Westring(L"Contents"), lines, &title)) {
      MessageBox(Westring(L"Help"), Westring(L"The help text is not installed"), HelpFile(), kAnswersOk);
      break;
    }
    CConsole& console = *g_console;
    const int width = std::min(78, console.Columns() - 2);
    // Height is the lines plus two frame rows, kept between 8 and the screen height less 4. For
    // example, 30 lines on a 25-line screen give 21.
    const int height = std::max(8, std::min(std::max(lines.Count(), 1) + 2, console.Lines() - 4));
    Dialog dialog(width, height, Colour(kColourMessages), Westring(L" Help: ") + title + L" ");
    int selected = 0;
    // With this mode Enter is left to the dialog rather than handled by the list, and the cursor
    // line is kept in selected.
    dialog.Add<ListBoxWestring>(0, 0, kNewGroup, width - 2, height - 2, &lines, &selected, kListBoxEnterToDialog);
    dialog.AddExitKey(KC_F1);
    const int result = dialog.Run();
    // F1 inside help switches to Contents in a fresh dialog.
    if (result == int(KC_F1)) {
      current = Westring(L"Contents");
      continue;
    }
    if (result == 13 && selected >= 0 && selected < lines.Count()) {
      // A line naming a topic (the Contents list, "See also" lines) leads
      // there.
      Westring line = *lines.At(selected);
      line.Trim();
      // A scratch store, used only to test whether the line names a topic; the next round reads
      // the lines for real.
      WestringStore probe;
      if (!line.IsEmpty() && HelpTopicLines(line, probe)) {
        current = line;
        continue;
      }
    }
    break;
  }
  // Cleared after the loop, which every path leaves through break.
  showing = false;
}
