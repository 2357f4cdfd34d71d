#pragma once
// Options > Configuration: the dialog that edits the most used settings.

#include "settings/settings.h"

// Runs the dialog on settings. OK keeps the edits and returns true; Cancel
// or Esc puts every setting back as it was and returns false.
bool RunConfigurationDialog(Settings& settings);
