/*
 * Gives each encoding kind its unit width, byte order, byte order mark and display name, and turns
 * stored numbers back into kinds.
 */
#include "encoding/encoding_kind.h"

#include "core/estring.h"
#include "encoding/code_page_text.h"

namespace {

// The UTF-32LE mark begins with the UTF-16LE mark, so a caller matching marks must try the
// four-byte one first.
const uint8_t kUtf32LeBom[] = {0xFF, 0xFE, 0x00, 0x00};
const uint8_t kUtf32BeBom[] = {0x00, 0x00, 0xFE, 0xFF};
const uint8_t kUtf16LeBom[] = {0xFF, 0xFE};
const uint8_t kUtf16BeBom[] = {0xFE, 0xFF};
const uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

}  // namespace

EncodingKind EncodingKindFromInt(int value) noexcept {
  // The range includes Detect itself, so 6 stays Detect while 7 or -1 also become Detect.
  if (value < int(EncodingKind::UTF32LE) || value > int(EncodingKind::Detect)) return EncodingKind::Detect;
  return EncodingKind(value);
}

int UnitSize(EncodingKind kind) noexcept {
  switch (kind) {
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      return 4;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      return 2;
    // CodePage, Detect and any other value read one byte per unit.
    default:
      return 1;
  }
}

bool IsBigEndian(EncodingKind kind) noexcept { return kind == EncodingKind::UTF32BE || kind == EncodingKind::UTF16BE; }

TByteOrderMark ByteOrderMark(EncodingKind kind) noexcept {
  switch (kind) {
    case EncodingKind::UTF32LE:
      return {kUtf32LeBom, 4};
    case EncodingKind::UTF32BE:
      return {kUtf32BeBom, 4};
    case EncodingKind::UTF16LE:
      return {kUtf16LeBom, 2};
    case EncodingKind::UTF16BE:
      return {kUtf16BeBom, 2};
    case EncodingKind::UTF8:
      return {kUtf8Bom, 3};
    default:
      // CodePage and Detect have no mark: a null pointer with length 0.
      return {nullptr, 0};
  }
}

Westring EncodingName(EncodingKind kind, int codePage) {
  switch (kind) {
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      return Westring(L"UTF-32");
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      return Westring(L"UTF-16");
    case EncodingKind::UTF8:
      return Westring(L"UTF-8");
    case EncodingKind::CodePage:
      // Code page 0 shows the code page it resolves to, CP819 when the TextCodePage setting is 0
      // too.
      return Westring(Estring::Printf("CP%d", ResolveCodePage(codePage)));
    default:
      return Westring();
  }
}
