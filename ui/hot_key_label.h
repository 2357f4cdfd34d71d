#pragma once
// Control labels with a hot key: one '_' marks the character after it.

#include "console/cell.h"
#include "core/westring.h"

struct HotKeyLabel {
  Westring text;     // the label without the '_'
  int mark = -1;     // index of the marked character in text, -1 for none
  wchar_t key = 0;   // the marked character in lower case, 0 for none
};

// A '_' at the very end marks nothing and is dropped.
HotKeyLabel ParseHotKeyLabel(const Westring& label);

// The attribute the marked character is drawn in: it must stand out on the
// label's background in every colour scheme, so it depends on that
// background (red on light ones, yellow on dark ones).
Attribute HotKeyAttribute(Attribute attr);
