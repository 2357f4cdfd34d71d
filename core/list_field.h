// Fields of the comma-separated lists in settings values.
#pragma once

#include "core/estring.h"

// Takes one field from the text at cursor into field and moves cursor past
// the field and its comma. Between double quotes a comma is literal and two
// quotes give one; "\" and one to three decimal digits give the byte of that
// value, "\" and any other character give that character; line feeds are
// dropped. Two adjacent commas give an empty field. Returns false (and an
// empty field) when the cursor was already at the end of the text.
bool NextListField(Estring& field, const char*& cursor);
