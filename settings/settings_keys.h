#pragma once
// The directives of [General Options]: each key, the kind of its value, the
// setting it fills and its default, in the order they are written.

#include "core/estring.h"
#include "settings/settings.h"

enum class ValueKind {
  kSwitch,      // on / off
  kInteger,     // decimal
  kChar,        // the first character
  kText,        // narrow text as written
  kWide,        // UTF-8 text of a wide string
  kHourMode,    // 12 or 24
  kSort,        // word list
  kStyle,       // word list
  kPanelType,   // word list
  kPanelWidth,  // word list
  kColours,     // 19 numbers
  kIgnored,     // accepted, never written
};

struct SettingKey {
  const char* key;
  ValueKind kind;
  void* (*field)(Settings&);  // null for kIgnored
  const char* defaultText;
};

int SettingKeyCount();
const SettingKey& SettingKeyAt(int index);
// Looked up without regard to case; null when unknown.
const SettingKey* FindSettingKey(const char* key);

// Converts text by the key's kind and stores it. Text that does not fit the
// kind never fails: numbers take the leading digits, words fall back.
void StoreSettingValue(const SettingKey& key, Settings& settings, const Estring& text);
// The value as the settings file writes it.
Estring SettingValueText(const SettingKey& key, Settings& settings);

// Leading optional sign and digits, base 10; 0 when there are none. Values
// beyond the 32-bit range are clamped rather than wrapped.
int ParseSettingInteger(const char* text);
