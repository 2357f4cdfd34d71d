#pragma once
// Reading vk.ini: sections, directives and their values.

#include "app/settings.h"
#include "core/westring.h"

// Sets the defaults, then reads the file at path. A missing file is not an
// error. Returns 0 or the errno of a file that exists but cannot be read.
int LoadSettings(const Westring& path, Settings& settings);
