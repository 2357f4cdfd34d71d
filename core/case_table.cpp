#include "core/case_table.h"

#include <cstdint>
#include <memory>

namespace {

#include "core/case_table_data.inc"

// Pages of 256 characters over U+0000..U+104FF. Only pages that hold a
// listed character are allocated; the others map everything to itself.
constexpr int kPageCount = 261;
constexpr uint32_t kTableEnd = kPageCount * 256;

struct Page {
  uint16_t lower[256];
  uint16_t upper[256];
};

class PagedTable {
 public:
  PagedTable() {
    Add(kCaseMappingsBmp, sizeof(kCaseMappingsBmp) / sizeof(kCaseMappingsBmp[0]), 0);
    Add(kCaseMappingsPlane1, sizeof(kCaseMappingsPlane1) / sizeof(kCaseMappingsPlane1[0]), 0x10000);
  }

  // The plane bits of c stay; the table supplies the low 16 bits.
  wchar_t Lower(wchar_t c) const noexcept { return Look(c, &Page::lower); }
  wchar_t Upper(wchar_t c) const noexcept { return Look(c, &Page::upper); }

 private:
  void Add(const uint16_t (*triples)[3], size_t count, uint32_t base) {
    for (size_t i = 0; i < count; ++i) {
      uint32_t code = triples[i][0] + base;
      if (code >= kTableEnd) continue;
      Page& page = PageFor(code);
      int slot = code & 0xFF;
      // 0 means the character itself, which the page already holds.
      if (triples[i][1]) page.lower[slot] = triples[i][1];
      if (triples[i][2]) page.upper[slot] = triples[i][2];
    }
  }

  Page& PageFor(uint32_t code) {
    std::unique_ptr<Page>& page = pages_[code >> 8];
    if (!page) {
      page.reset(new Page);
      uint16_t first = static_cast<uint16_t>(code & 0xFF00);
      for (int i = 0; i < 256; ++i) page->lower[i] = page->upper[i] = static_cast<uint16_t>(first + i);
    }
    return *page;
  }

  wchar_t Look(wchar_t c, uint16_t (Page::*which)[256]) const noexcept {
    uint32_t code = static_cast<uint32_t>(c);
    if (code >= kTableEnd) return c;
    const Page* page = pages_[code >> 8].get();
    if (!page) return c;
    return static_cast<wchar_t>((code & 0xF0000) | (page->*which)[code & 0xFF]);
  }

  std::unique_ptr<Page> pages_[kPageCount];
};

const PagedTable& Table() {
  static const PagedTable table;  // built on first use, thread-safe
  return table;
}

}  // namespace

wchar_t CaseTable::ToUpper(wchar_t c) noexcept {
  return Table().Upper(c);
}

wchar_t CaseTable::ToLower(wchar_t c) noexcept {
  return Table().Lower(c);
}
