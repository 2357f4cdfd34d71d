/*
 * Defines the program-wide g_settings and the defaults each field starts from; the constructor
 * applies them, so g_settings holds defaults before any settings file is read.
 */
#include "app/settings.h"

#include <string.h>

Settings g_settings;

namespace {

// One attribute byte per ColourIndex entry, in that enum's order.
const uint8_t kDefaultColours[kColourCount] = {27, 48, 30, 62, 26, 32, 7, 112, 79, 48,
                                               3,  63, 48, 15, 14, 7,  27, 48, 62};

}  // namespace

Settings::Settings() { SetDefaults(); }

void Settings::SetDefaults() {
  memcpy(colours, kDefaultColours, sizeof(colours));
  confirmations = 0;
  autoSave = false;
  briefWordRight = true;
  clock = false;
  escPanelSwitch = false;
  pathPrompt = true;
  startupSide = 'L';
  left = Westring();
  right = Westring();
  connectRemote = Westring(L"ssh %h vo-dovozo");
  fontFamily = Estring("DejaVu Sans Mono");
  fontSize = 12;
  lines = 0;
  columns = 0;
}
