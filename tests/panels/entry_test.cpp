#include "panels/entry.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VKL_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VKL_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef VKL_SANITIZER_ALLOCATOR
// The sanitizers' allocator interface (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The heap's bytes in use. A sanitizer's allocator replaces malloc, and
// glibc's statistics then stay at 0: ask the allocator that is in use.
size_t HeapBytesInUse() {
#ifdef VKL_SANITIZER_ALLOCATOR
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

using EntryPtr = std::unique_ptr<entry, decltype(&FreeEntry)>;

void ExpectPresetBytes(const entry& e) {
  for (uint8_t b : e.preset) EXPECT_EQ(b, 0xFF);
}

TEST(Entry, NewEntryCarriesOnlyTheName) {
  EntryPtr e(NewEntry(L"Grüße, 世界.txt"), FreeEntry);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, L"Grüße, 世界.txt");
  EXPECT_EQ(e->size, 0u);
  EXPECT_EQ(e->attributes, 0);
  EXPECT_EQ(e->mode, 0);
  EXPECT_EQ(e->uid, 0u);
  EXPECT_EQ(e->gid, 0u);
  EXPECT_EQ(e->mtime, (Timestamp{0, 0}));
  EXPECT_EQ(e->tagged, 0);
  EXPECT_EQ(e->tagMark, 0);
  EXPECT_EQ(e->sizeKnown, 0);
  EXPECT_EQ(e->treeNode, nullptr);
  EXPECT_EQ(e->sortClass, 0);
  ExpectPresetBytes(*e);
}

TEST(Entry, NameLengthAndEmptyNames) {
  EntryPtr cut(NewEntry(L"abcdef", 3), FreeEntry);
  EXPECT_STREQ(cut->name, L"abc");
  EntryPtr empty(NewEntry(L""), FreeEntry);
  EXPECT_STREQ(empty->name, L"");
  EntryPtr fromNull(NewEntry(nullptr), FreeEntry);
  EXPECT_STREQ(fromNull->name, L"");
  Westring text(L"from a Westring");
  EntryPtr fromString(NewEntry(text), FreeEntry);
  EXPECT_STREQ(fromString->name, text.c_str());
}

TEST(Entry, ParentEntryIsADirectoryOfUnknownTime) {
  EntryPtr e(NewParentEntry(), FreeEntry);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, L"..");
  EXPECT_EQ(e->attributes, kAttrDirectory);
  EXPECT_EQ(e->sortClass, '1');
  EXPECT_TRUE(IsUnknownTime(e->mtime));
  EXPECT_EQ(e->mtime.seconds, -1);
  EXPECT_EQ(e->mtime.nanoseconds, -1);
  EXPECT_EQ(e->size, 0u);
  ExpectPresetBytes(*e);
}

TEST(Entry, IdsAboveSixteenBitsAreKept) {
  EntryPtr e(NewEntry(L"x"), FreeEntry);
  e->uid = 70000;
  e->gid = 4000000000u;
  EXPECT_EQ(e->uid, 70000u);
  EXPECT_EQ(e->gid, 4000000000u);
}

TEST(Entry, CloneCopiesFieldsAndName) {
  EntryPtr e(NewEntry(L"long enough name to leave the inline bytes"), FreeEntry);
  e->size = 1234567890123ull;
  e->attributes = kAttrSymlink | kAttrDanglingLink;
  e->mode = 0120777;
  e->uid = 1001;
  e->gid = 100;
  e->mtime = Timestamp{5, 1700000000};
  e->tagged = 1;
  e->preset[3] = 7;
  e->sortClass = 'C';
  EntryPtr copy(CloneEntry(*e), FreeEntry);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), e.get());
  EXPECT_STREQ(copy->name, e->name);
  EXPECT_EQ(copy->size, e->size);
  EXPECT_EQ(copy->attributes, e->attributes);
  EXPECT_EQ(copy->mode, e->mode);
  EXPECT_EQ(copy->uid, e->uid);
  EXPECT_EQ(copy->gid, e->gid);
  EXPECT_EQ(copy->mtime, e->mtime);
  EXPECT_EQ(copy->tagged, 1);
  EXPECT_EQ(copy->preset[3], 7);
  EXPECT_EQ(copy->sortClass, 'C');
}

// The heap's bytes in use return to where they were once the store is gone:
// every record, appended or deleted through the cursor, went back through
// FreeEntry. A first round lets the allocator's caches settle (it keeps the
// store's outgrown arrays), so the measured round can be compared closely.
TEST(EntryStore, ReleasesItsRecords) {
  const Westring longName(L'n', 500);
  auto round = [&longName](size_t& peak) {
    EntryStore store;
    for (int i = 0; i < 1000; ++i) store.Append(NewEntry(longName));
    peak = HeapBytesInUse();
    store.Seek(10);
    store.DeleteCurrent();
    return store.Count();
  };
  size_t peak = 0;
  round(peak);
  const size_t before = HeapBytesInUse();
  EXPECT_EQ(round(peak), 999);
  const size_t after = HeapBytesInUse();
  EXPECT_GE(peak, before + 1000 * 500 * sizeof(wchar_t));
  EXPECT_EQ(after, before);
}

}  // namespace
