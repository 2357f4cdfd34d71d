// The filter and selection expression parser on any text: parsing must end
// without a crash, a deep recursion or an evaluation stack overrun; a valid
// expression gives 0 or 1 for every entry and an invalid one -1, and the
// one-shot checks agree with the parsed expression. The first byte picks
// the date format's order and separator; the rest is the expression as
// UTF-8 (invalid bytes decode as the program decodes them).

#include <cstddef>
#include <cstdint>

#include "core/utf8.h"
#include "panels/date_format.h"
#include "panels/entry.h"
#include "panels/expression.h"

namespace {

// Entries that differ in every field a test reads.
void MakeEntries(EntryStore& entries) {
  auto add = [&entries](const wchar_t* name, uint64_t size, uint16_t attributes, uint16_t mode, uint32_t id,
                        Timestamp mtime) {
    entry* e = NewEntry(name);
    e->size = size;
    e->attributes = attributes;
    e->mode = mode;
    e->uid = e->gid = id;
    e->mtime = mtime;
    entries.Append(e);
  };
  add(L"readme.txt", 1234, 0, 0100644, 0, Timestamp{0, 1700000000});
  add(L"Sub Dir", 0, kAttrDirectory | kAttrHidden, 040755, 1000, Timestamp{5, 0});
  add(L"..", 0, kAttrDirectory, 040700, 65534, kUnknownTime);
  add(L"big.iso", uint64_t(1) << 40, kAttrReadOnly | kAttrSystem | kAttrArchive, 0100400, 4294967295u,
      Timestamp{999999999, 4102444800});
  add(L"", 0, 0, 0, 0, Timestamp{0, -86400});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EntryStore entries;
  if (entries.Count() == 0) MakeEntries(entries);
  if (size == 0) return 0;
  static const wchar_t kSeparators[] = L"/.-:";
  DateFormat format;
  format.order = data[0] % 3;
  format.separator = kSeparators[(data[0] >> 2) % 4];
  SetDateFormat(format);
  Westring text;
  Utf8Decode(reinterpret_cast<const char*>(data + 1), int(size - 1), text);

  const CExpression expression(text);
  const int expected = expression.IsValid() ? 0 : -1;
  if (IsValidExpression(text) != expression.IsValid()) __builtin_trap();
  for (int i = 0; i < entries.Count(); ++i) {
    const entry* e = entries.At(i);
    const int result = expression.Evaluate(*e, Timestamp{0, 1800000000});
    if (expected < 0 ? result != -1 : result != 0 && result != 1) __builtin_trap();
    if (EvaluateExpressionOnName(text, e->name) != expression.EvaluateOnName(e->name)) __builtin_trap();
  }
  return 0;
}
