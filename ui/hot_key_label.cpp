/*
 * Parses '_'-marked labels into the text, the mark's position and the lower-case key. It also
 * picks a highlight attribute that contrasts with a label's background.
 */
#include "ui/hot_key_label.h"

#include "core/case_table.h"

HotKeyLabel ParseHotKeyLabel(const Westring& label) {
  HotKeyLabel result;
  // Only the first '_' counts; any later one stays in the text.
  const int underscore = label.FindFirst(L'_');
  if (underscore < 0) {
    result.text = label;
    return result;
  }
  result.text = label;
  result.text.Remove(underscore, 1);
  // A trailing '_' leaves mark and key unset. "UTF-1_6" gives the text "UTF-16", mark 5 and key
  // '6'.
  if (underscore < result.text.Length()) {
    result.mark = underscore;
    result.key = CaseToLower(result.text[underscore]);
  }
  return result;
}

Attribute HotKeyAttribute(Attribute attr) {
  const int background = attr >> 4, foreground = attr & 0x0F;
  // Green, cyan, brown, light grey and every bright background count as light.
  const bool light = background == 2 || background == 3 || background == 6 || background >= 7;
  int hot = light ? 0x04 : 0x0E;
  // A clash with the foreground or background flips 0x08: 0x0E on a 0x0E foreground becomes 0x06.
  if (hot == foreground || hot == background) hot ^= 0x08;
  return Attribute((attr & 0xF0) | hot);
}
