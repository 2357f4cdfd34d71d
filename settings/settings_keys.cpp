/*
 * Maps each directive of [General Options] to a Settings member through a table of accessor
 * lambdas, and converts between the directive's text and the member's value by its ValueKind.
 * FindSettingKey or SettingKeyAt picks a table entry; StoreSettingValue parses text into the
 * member that entry points at, and SettingValueText turns the member back into the text the
 * settings file writes. Word-list kinds store the position of the word in a list, and unknown
 * words or out-of-range positions fall back to a fixed entry instead of failing.
 */
#include "settings/settings_keys.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>

#include "core/utf8.h"

namespace {

// A member name cannot stand in parentheses.
#define FIELD(member) [](Settings& s) -> void* { return &s.member; }  // NOLINT(bugprone-macro-parentheses)

// Each entry's lambda captures nothing, so it converts to the plain function pointer of SettingKey
// and returns the address of its member in whichever Settings it is given. Manual and Use132 have
// no member: their values are read and dropped, and they yield empty text.
const SettingKey kKeys[] = {
    {"AutoIndent", ValueKind::kSwitch, FIELD(autoIndent), "off"},
    {"AutoSave", ValueKind::kSwitch, FIELD(autoSave), "off"},
    {"Background", ValueKind::kWide, FIELD(background), "gnome-terminal -x ! &"},
    {"BriefWordRight", ValueKind::kSwitch, FIELD(briefWordRight), "on"},
    {"CaseFilter", ValueKind::kWide, FIELD(caseFilter), ""},
    {"CaseMod", ValueKind::kText, FIELD(caseMod), "ll"},
    {"CaseModRecurse", ValueKind::kSwitch, FIELD(caseModRecurse), "off"},
    {"CaseModDirs", ValueKind::kSwitch, FIELD(caseModDirs), "on"},
    {"CaseModFiles", ValueKind::kSwitch, FIELD(caseModFiles), "on"},
    {"Clock", ValueKind::kSwitch, FIELD(clock), "off"},
    {"CmdChar", ValueKind::kChar, FIELD(cmdChar), "!"},
    {"CMPContents", ValueKind::kSwitch, FIELD(cmpContents), "off"},
    {"CMPMask", ValueKind::kWide, FIELD(cmpMask), "*"},
    {"CMPSize", ValueKind::kInteger, FIELD(cmpSize), "0"},
    {"CMPTime", ValueKind::kInteger, FIELD(cmpTime), "1"},
    {"CMPUnmatched", ValueKind::kSwitch, FIELD(cmpUnmatched), "on"},
    {"CodePage", ValueKind::kInteger, FIELD(codePage), "0"},
    {"Confirmations", ValueKind::kInteger, FIELD(confirmations), "0"},
    {"ConnectRemote", ValueKind::kWide, FIELD(connectRemote), "ssh %h vo-dovozo"},
    {"ConsoleScrollback", ValueKind::kSwitch, FIELD(consoleScrollback), "on"},
    {"CtrlRDriveChng", ValueKind::kSwitch, FIELD(ctrlRDriveChng), "off"},
    {"DisableInvert", ValueKind::kSwitch, FIELD(disableInvert), "off"},
    {"Editor", ValueKind::kWide, FIELD(editor), ""},
    {"Editor2", ValueKind::kWide, FIELD(editor2), "editor"},
    {"EscPanelSwitch", ValueKind::kSwitch, FIELD(escPanelSwitch), "off"},
    {"ExpandedTrees", ValueKind::kSwitch, FIELD(expandedTrees), "on"},
    {"FFRootSearch", ValueKind::kSwitch, FIELD(ffRootSearch), "on"},
    {"FFRecurse", ValueKind::kSwitch, FIELD(ffRecurse), "on"},
    {"FFCase", ValueKind::kSwitch, FIELD(ffCase), "off"},
    {"FFWholeWord", ValueKind::kSwitch, FIELD(ffWholeWord), "off"},
    {"FFMultiDrive", ValueKind::kSwitch, FIELD(ffMultiDrive), "off"},
    {"FFDriveList", ValueKind::kText, FIELD(ffDriveList), ""},
    {"FFFollowLinks", ValueKind::kSwitch, FIELD(ffFollowLinks), "off"},
    {"FontFamily", ValueKind::kText, FIELD(fontFamily), "DejaVu Sans Mono"},
    {"FontSize", ValueKind::kInteger, FIELD(fontSize), "12"},
    {"FullScreen", ValueKind::kSwitch, FIELD(fullScreen), "on"},
    {"Manual", ValueKind::kIgnored, nullptr, ""},
    {"Hidden", ValueKind::kSwitch, FIELD(hidden), "off"},
    {"IndentWidth", ValueKind::kInteger, FIELD(indentWidth), "1"},
    {"KeepExtVisible", ValueKind::kSwitch, FIELD(keepExtVisible), "on"},
    {"Left", ValueKind::kWide, FIELD(left), ""},
    {"Right", ValueKind::kWide, FIELD(right), ""},
    {"LeftFilter", ValueKind::kWide, FIELD(leftFilter), "*"},
    {"RightFilter", ValueKind::kWide, FIELD(rightFilter), "*"},
    {"LeftSort", ValueKind::kSort, FIELD(leftSort), "name"},
    {"RightSort", ValueKind::kSort, FIELD(rightSort), "name"},
    {"LeftStyle", ValueKind::kStyle, FIELD(leftStyle), "full"},
    {"RightStyle", ValueKind::kStyle, FIELD(rightStyle), "full"},
    {"LeftShowing", ValueKind::kSwitch, FIELD(leftShowing), "on"},
    {"RightShowing", ValueKind::kSwitch, FIELD(rightShowing), "on"},
    {"LeftType", ValueKind::kPanelType, FIELD(leftType), "files"},
    {"RightType", ValueKind::kPanelType, FIELD(rightType), "files"},
    {"LeftWidth", ValueKind::kPanelWidth, FIELD(leftWidth), "half"},
    {"RightWidth", ValueKind::kPanelWidth, FIELD(rightWidth), "half"},
    {"Lines", ValueKind::kInteger, FIELD(lines), "0"},
    {"Columns", ValueKind::kInteger, FIELD(columns), "0"},
    {"MaxHist", ValueKind::kInteger, FIELD(maxHist), "500"},
    {"MaxFieldHist", ValueKind::kInteger, FIELD(maxFieldHist), "20"},
    {"MouSpeed", ValueKind::kInteger, FIELD(mouSpeed), "8"},
    {"NumLock", ValueKind::kSwitch, FIELD(numLock), "off"},
    {"OverStrike", ValueKind::kSwitch, FIELD(overStrike), "off"},
    {"PathAppend", ValueKind::kWide, FIELD(pathAppend), ""},
    {"PathPrompt", ValueKind::kSwitch, FIELD(pathPrompt), "on"},
    {"PMClip", ValueKind::kSwitch, FIELD(pmClip), "on"},
    {"RelativeLinks", ValueKind::kSwitch, FIELD(relativeLinks), "off"},
    {"RetainCount", ValueKind::kSwitch, FIELD(retainCount), "off"},
    {"Saver", ValueKind::kInteger, FIELD(saver), "0"},
    {"ScrollDelay", ValueKind::kInteger, FIELD(scrollDelay), "10"},
    {"Shadows", ValueKind::kSwitch, FIELD(shadows), "on"},
    {"SizeCountPause", ValueKind::kSwitch, FIELD(sizeCountPause), "off"},
    {"StartupSide", ValueKind::kChar, FIELD(startupSide), "L"},
    {"StickyAlt", ValueKind::kSwitch, FIELD(stickyAlt), "on"},
    {"SyncCopyMissing", ValueKind::kSwitch, FIELD(syncCopyMissing), "on"},
    {"SyncUpdateOlder", ValueKind::kSwitch, FIELD(syncUpdateOlder), "on"},
    {"SyncDeleteExtra", ValueKind::kSwitch, FIELD(syncDeleteExtra), "off"},
    {"SyncDirFilter", ValueKind::kWide, FIELD(syncDirFilter), "*"},
    {"SyncFilter", ValueKind::kWide, FIELD(syncFilter), "*"},
    {"TabWidth", ValueKind::kInteger, FIELD(tabWidth), "8"},
    {"TagDirs", ValueKind::kSwitch, FIELD(tagDirs), "off"},
    {"TextCodePage", ValueKind::kInteger, FIELD(textCodePage), "0"},
    {"TimeMode", ValueKind::kHourMode, FIELD(timeMode), "12"},
    {"ThousandSep", ValueKind::kSwitch, FIELD(thousandSep), "off"},
    {"TranslateCP", ValueKind::kText, FIELD(translateCP), ""},
    {"TreeDir", ValueKind::kWide, FIELD(treeDir), ""},
    {"Use132", ValueKind::kIgnored, nullptr, ""},
    {"Viewer", ValueKind::kWide, FIELD(viewer), ""},
    {"Viewer2", ValueKind::kWide, FIELD(viewer2), "pager"},
    {"ViewerWrap", ValueKind::kSwitch, FIELD(viewerWrap), "on"},
    {"WaitDOS", ValueKind::kSwitch, FIELD(waitDOS), "off"},
    {"Colours", ValueKind::kColours, FIELD(colours), "27 48 30 62 26 32 7 112 79 48 3 63 48 15 14 7 27 48 62 "},
};

#undef FIELD

// The position of each word is the value stored, so this list must stay in the order of SortMode,
// and the three lists below in the order of PanelStyle, PanelType and PanelWidth.
const char* const kSortWords[] = {"name", "extension", "time", "size", "unsorted",
                                  "rname", "rextension", "rtime", "rsize"};
const char* const kStyleWords[] = {"brief", "full", "wide", "briefwide", "unix"};
const char* const kPanelTypeWords[] = {"files", "info"};
const char* const kPanelWidthWords[] = {"half", "forcedhalf", "full"};

// Compares text with each word without regard to case and returns the first match's position, or
// unknown when none matches; with the sort words, "RTime" gives 7 and "date" gives the caller's
// kSortName.
template <size_t N>
int WordIndex(const char* const (&words)[N], const Estring& text, int unknown) {
  for (size_t i = 0; i < N; ++i)
    if (strcasecmp(words[i], text.c_str()) == 0) return int(i);
  return unknown;
}

// The reverse of WordIndex: an index outside 0..N-1 is replaced by fallback, which is not checked
// and so must itself be a valid position; a style of 7 is written as "full".
template <size_t N>
const char* WordAt(const char* const (&words)[N], int index, int fallback) {
  return words[index >= 0 && size_t(index) < N ? size_t(index) : size_t(fallback)];
}

// Entries past the last number keep their old values, and numbers past the 19th are ignored. Each
// value is cut to eight bits, so 300 is stored as 44. Only a space separates numbers: " 27 48  30"
// stores 27, 48 and 30, the doubled blank being removed by the trim, but with a tab only the first
// number is stored, because no blank is found after it.
void StoreColours(uint8_t* colours, const Estring& text) {
  // One number from the left, then the text after the next blank, trimmed,
  // until the text is used up.
  Estring rest = text;
  rest.Trim();
  for (int i = 0; i < kColourCount && !rest.IsEmpty(); ++i) {
    colours[i] = uint8_t(ParseSettingInteger(rest.c_str()));
    const int blank = rest.FindFirst(' ');
    if (blank < 0) break;
    rest = rest.Mid(blank + 1);
    rest.Trim();
  }
}

}  // namespace

// strtol skips leading white space, reads an optional sign and decimal digits and stops at the
// first other character, so "12px" gives 12 and "abc" gives 0. It saturates at the range of long,
// and the checks narrow that to int, so "99999999999" gives INT_MAX rather than a wrapped value.
int ParseSettingInteger(const char* text) {
  errno = 0;
  const long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

// Derived from the table, so it follows any entry added or removed.
int SettingKeyCount() { return int(sizeof(kKeys) / sizeof(kKeys[0])); }

// No bounds check: index must lie in 0..SettingKeyCount()-1.
const SettingKey& SettingKeyAt(int index) { return kKeys[index]; }

// A linear search returning the first key equal to the given one in any case, so "cmpmask" finds
// CMPMask.
const SettingKey* FindSettingKey(const char* key) {
  for (const SettingKey& k : kKeys)
    if (strcasecmp(k.key, key) == 0) return &k;
  return nullptr;
}

// An entry without a member, as the ignored keys are, returns before its accessor would be called.
// For a switch only "on", in any case, counts as true; "yes" or "1" store false.
void StoreSettingValue(const SettingKey& key, Settings& settings, const Estring& text) {
  if (!key.field) return;
  void* field = key.field(settings);
  switch (key.kind) {
    case ValueKind::kSwitch:
      *static_cast<bool*>(field) = strcasecmp(text.c_str(), "on") == 0;
      break;
    case ValueKind::kInteger:
      *static_cast<int*>(field) = ParseSettingInteger(text.c_str());
      break;
    case ValueKind::kChar:
      *static_cast<char*>(field) = text.c_str()[0];
      break;
    case ValueKind::kText:
      *static_cast<Estring*>(field) = text;
      break;
    case ValueKind::kWide:
      *static_cast<Westring*>(field) = FromUtf8(text);
      break;
    // Compared exactly, so any text but "24", even " 24", selects 12 hours.
    case ValueKind::kHourMode:
      *static_cast<int*>(field) = text.EqualsExact("24") ? 24 : 12;
      break;
    case ValueKind::kSort:
      *static_cast<int*>(field) = WordIndex(kSortWords, text, kSortName);
      break;
    case ValueKind::kStyle:
      *static_cast<int*>(field) = WordIndex(kStyleWords, text, kStyleFull);
      break;
    case ValueKind::kPanelType:
      *static_cast<int*>(field) = WordIndex(kPanelTypeWords, text, kPanelFiles);
      break;
    case ValueKind::kPanelWidth:
      *static_cast<int*>(field) = WordIndex(kPanelWidthWords, text, kWidthHalf);
      break;
    case ValueKind::kColours:
      StoreColours(static_cast<uint8_t*>(field), text);
      break;
    case ValueKind::kIgnored:
      break;
  }
}

// Mirrors StoreSettingValue so that the text reads back into the same value: a switch becomes on
// or off, a wide string is encoded to UTF-8 again and a word kind becomes its word. Ignored keys
// give empty text.
Estring SettingValueText(const SettingKey& key, Settings& settings) {
  if (!key.field) return Estring();
  void* field = key.field(settings);
  switch (key.kind) {
    case ValueKind::kSwitch:
      return Estring(*static_cast<bool*>(field) ? "on" : "off");
    case ValueKind::kInteger:
    case ValueKind::kHourMode:
      return Estring::FromLong(*static_cast<int*>(field));
    case ValueKind::kChar: {
      const char c = *static_cast<char*>(field);
      // A zero character is written as empty text rather than as a zero byte.
      return c ? Estring(c, 1) : Estring();
    }
    case ValueKind::kText:
      return *static_cast<Estring*>(field);
    case ValueKind::kWide:
      return ToUtf8(*static_cast<Westring*>(field));
    case ValueKind::kSort:
      // The reading side knows "unsorted" for both unsorted modes.
      return Estring(WordAt(kSortWords, *static_cast<int*>(field) == 9 ? 4 : *static_cast<int*>(field), 0));
    case ValueKind::kStyle:
      return Estring(WordAt(kStyleWords, *static_cast<int*>(field), kStyleFull));
    case ValueKind::kPanelType:
      return Estring(WordAt(kPanelTypeWords, *static_cast<int*>(field), 0));
    case ValueKind::kPanelWidth:
      return Estring(WordAt(kPanelWidthWords, *static_cast<int*>(field), 0));
    // Every colour is followed by a blank, the last one included, in the same form as the default
    // text of Colours.
    case ValueKind::kColours: {
      Estring text;
      const uint8_t* colours = static_cast<uint8_t*>(field);
      for (int i = 0; i < kColourCount; ++i) {
        text.Append(Estring::FromLong(colours[i]));
        text.Append(' ');
      }
      return text;
    }
    case ValueKind::kIgnored:
      break;
  }
  return Estring();
}
