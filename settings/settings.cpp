/*
 * Holds the program's single settings object, whose constructor applies each key's default text
 * and then resets the archivers, associations, environment and bookmarks.
 */
#include "settings/settings.h"

#include "settings/settings_keys.h"

Settings g_settings;

Settings::Settings() { SetDefaults(); }

void Settings::SetDefaults() {
  for (int i = 0; i < SettingKeyCount(); ++i) {
    const SettingKey& key = SettingKeyAt(i);
    StoreSettingValue(key, *this, Estring(key.defaultText));
  }
  SetDefaultArchivers(archivers);
  for (AssociationSet& set : associations) set.clear();
  environment.clear();
  for (Westring& bookmark : bookmarks) bookmark.Clear();
}
