// The system's text for an errno value, as shown in message boxes.
#pragma once

#include "core/estring.h"

// strerror text without trailing white space.
Estring ErrorText(int errnum);
