// 7ZIP: the archive database is read with libarchive's 7z reader over the
// archive's file; members are listed without extracting them. libarchive's
// own messages (an encrypted header, a damaged database) are shown as the
// archive's damage message.

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "archive/archive_reader.h"
#include "core/error_text.h"
#include "core/utf8.h"

namespace {

const unsigned char kSignature[] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};

struct Source {
  CRandomFile* file;
  unsigned char buffer[CRandomFile::kWindowSize];
};

// Hands libarchive up to one window of bytes from the file's current position, which SeekSource
// and SkipSource move; the Source's buffer stays untouched until the next call, so libarchive can
// go on using the returned pointer. At the end of the file the result is 0. A failed read puts the
// file's errno and its text into the archive's error and returns -1.
la_ssize_t ReadSource(struct archive* archive, void* data, const void** out) {
  auto* source = static_cast<Source*>(data);
  const int64_t got = source->file->Read(source->buffer, sizeof source->buffer);
  if (got < 0) {
    archive_set_error(archive, source->file->LastError(), "%s", ErrorText(source->file->LastError()).c_str());
    return -1;
  }
  *out = source->buffer;
  return la_ssize_t(got);
}

// SEEK_SET keeps base at 0. A sum that would fall below 0 or pass INT64_MAX is refused before
// Seek: with SEEK_CUR at 100 and offset -200, base 100 is less than 200, so the result is
// ARCHIVE_FATAL. Positions past the end are allowed, since Seek accepts any position.
la_int64_t SeekSource(struct archive*, void* data, la_int64_t offset, int whence) {
  CRandomFile& file = *static_cast<Source*>(data)->file;
  int64_t base = 0;
  if (whence == SEEK_CUR) base = int64_t(file.Position());
  else if (whence == SEEK_END) base = int64_t(file.Size());
  if ((offset < 0 && base < -offset) || (offset > 0 && base > INT64_MAX - offset)) return ARCHIVE_FATAL;
  file.Seek(uint64_t(base + offset));
  return la_int64_t(file.Position());
}

// The skip is clamped to the bytes left and the true count is returned. At position 900 of a
// 1000-byte file, a request for 500 skips 100 and returns 100. From a position past the end it
// skips 0.
la_int64_t SkipSource(struct archive*, void* data, la_int64_t request) {
  CRandomFile& file = *static_cast<Source*>(data)->file;
  if (request <= 0) return 0;
  const uint64_t left = file.Position() < file.Size() ? file.Size() - file.Position() : 0;
  const uint64_t skipped = std::min<uint64_t>(uint64_t(request), left);
  file.Seek(file.Position() + skipped);
  return la_int64_t(skipped);
}

struct ArchiveCloser {
  void operator()(struct archive* archive) const { archive_read_free(archive); }
};

// Switches LC_CTYPE for the calling thread only (uselocale) and restores the previous locale on
// destruction. If newlocale fails, nothing is switched and the thread keeps its locale.
class ThreadUtf8Locale {
 public:
  ThreadUtf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0))) {
    if (locale_ != locale_t(0)) previous_ = uselocale(locale_);
  }
  ~ThreadUtf8Locale() {
    if (locale_ == locale_t(0)) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  ThreadUtf8Locale(const ThreadUtf8Locale&) = delete;
  ThreadUtf8Locale& operator=(const ThreadUtf8Locale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = locale_t(0);
};

// libarchive may leave no message, so fixed text stands in.
Westring ErrorOf(struct archive* archive) {
  const char* text = archive_error_string(archive);
  return FromUtf8(Estring(text ? text : "Damaged 7-Zip archive"));
}

}  // namespace

ReaderResult Read7ZipArchive(CArchiveReadContext& context) {
  CRandomFile& file = context.file;
  unsigned char head[sizeof kSignature];
  if (!file.ReadExactAt(0, head, sizeof head) || std::memcmp(head, kSignature, sizeof head) != 0)
    return ReaderResult::kNotMine;

  // libarchive turns the stored UTF-16 names into the character set of the
  // thread's locale and drops those it cannot convert (every non-ASCII name
  // in the C locale): the read runs in a UTF-8 locale.
  const ThreadUtf8Locale utf8;
  std::unique_ptr<struct archive, ArchiveCloser> archive(archive_read_new());
  std::unique_ptr<Source> source(new Source);
  if (!archive || !source) return ReaderResult::kFailed;
  source->file = &file;
  // The read callback starts at the file's current position, and other code may have moved it, so
  // the database read must begin at offset 0.
  file.Seek(0);
  struct archive* a = archive.get();
  archive_read_support_format_7zip(a);
  archive_read_set_read_callback(a, ReadSource);
  archive_read_set_seek_callback(a, SeekSource);
  archive_read_set_skip_callback(a, SkipSource);
  archive_read_set_callback_data(a, source.get());
  if (archive_read_open1(a) != ARCHIVE_OK) {
    context.Report(ErrorOf(a));
    return ReaderResult::kFailed;
  }
  context.total = file.Size();
  for (;;) {
    if (context.Cancelled()) return ReaderResult::kFailed;
    struct archive_entry* entry = nullptr;
    const int result = archive_read_next_header(a, &entry);
    if (result == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still lists the entry; only the codes below it end the read.
    if (result < ARCHIVE_WARN || entry == nullptr) {
      context.Report(ErrorOf(a));
      return ReaderResult::kFailed;
    }
    // Clamped because a seek may leave the position past the end of the file.
    context.done = std::min<uint64_t>(file.Position(), file.Size());
    TArchiveMember member;
    if (const char* name = archive_entry_pathname(entry))
      member.path = CArchiveNameDecoder::DecodeUtf8(name, int(std::strlen(name)));
    const unsigned type = archive_entry_filetype(entry);
    member.directory = type == AE_IFDIR;
    if (type == AE_IFLNK) {
      member.attributes = kArchiveAttrSymlink;
      if (const char* target = archive_entry_symlink(entry))
        member.linkTarget = CArchiveNameDecoder::DecodeUtf8(target, int(std::strlen(target)));
    }
    // A non-zero value that is not always 1.
    member.size = archive_entry_size_is_set(entry) != 0 ? uint64_t(archive_entry_size(entry)) : kUnknownArchiveSize;
    if (member.directory) member.size = 0;
    member.packedSize = kUnknownArchiveSize;
    // Without a stored time, the member takes the archive file's own modification time.
    if (archive_entry_mtime_is_set(entry) != 0)
      member.mtime = Timestamp{int32_t(archive_entry_mtime_nsec(entry)), int64_t(archive_entry_mtime(entry))};
    else
      member.mtime = file.ModificationTime();
    member.mode = uint16_t(archive_entry_mode(entry));
    // A refused member ends the listing as a failure.
    if (!context.store.AddMember(member)) return ReaderResult::kFailed;
  }
  context.done = context.total.load();
  return ReaderResult::kAccepted;
}
