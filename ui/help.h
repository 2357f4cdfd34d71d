#pragma once
// The help viewer: topics of the program's help text in a scrolling window.
//
// The help text (share/vk/vk.hlp) is plain UTF-8. A line "@Name" starts
// the topic Name; "@Name|Other|..." gives it further names, so that one
// topic serves several dialogs. A dialog's F1 shows the topic named by the
// start of its title (case and doubled blanks aside); an unknown title
// shows the topic "Dialogs". In the viewer Enter on a line that names a
// topic opens it, F1 shows "Contents" and Esc closes.

#include "core/string_store.h"
#include "core/westring.h"

// The numbered topics of the commands that ask for help themselves.
enum HelpTopic {
  kHelpPanels = 0,
  kHelpViewer = 2,
  kHelpEditor = 3,
  kHelpMenuFile = 4,
  kHelpAttributes = 8,
  kHelpHistory = 11,
  kHelpCompare = 12,
  kHelpConfiguration = 30,
  kHelpMenus = 100,  // 100 + the menu's index
};

// Where the help text is (share/vk/vk.hlp); set at start-up.
void SetHelpFile(const Westring& path);

// The name of a numbered topic.
Westring HelpTopicName(int topic);

// The lines of the topic called name (or one of its names) in the help
// text, title line left out; false when the text or the topic is missing.
bool HelpTopicLines(const Westring& name, WestringStore& lines, Westring* title = nullptr);

// The topic that a dialog's title asks for: the first one of whose names
// the title starts with, else "Dialogs".
Westring HelpTopicForTitle(const Westring& title);

// A dialog's F1: the topic its title asks for; nothing when the help text
// is not installed (a dialog does not answer F1 with an error).
void ShowHelpForTitle(const Westring& title);

// Shows a topic by number or by name.
void ShowHelpTopic(int topic);
void ShowHelp(const Westring& name);
