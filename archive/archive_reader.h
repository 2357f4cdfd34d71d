// What the format readers share: the file, the store they fill, the name
// decoder, messages and the progress counters. Internal to archive/.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "archive/archive_entry_store.h"
#include "archive/archive_names.h"
#include "archive/random_file.h"
#include "archive/streams.h"
#include "core/westring.h"

enum class ReaderResult {
  kNotMine,   // the signature does not match; nothing was said
  kAccepted,  // the store holds the members
  kFailed,    // damage after the signature; a message was shown
};

class CArchiveReadContext {
 public:
  CArchiveReadContext(CRandomFile& archiveFile, ArchiveEntryStore& entryStore, const CArchiveNameDecoder& nameDecoder,
                      const Westring& path)
      : file(archiveFile), store(entryStore), names(nameDecoder), archivePath(path) {}

  // The message with the archive's path as its detail line.
  void Report(const Westring& message);
  void Report(const wchar_t* message) { Report(Westring(message)); }
  // A stream's message; nothing when it has none.
  void ReportStream(const StreamError& error);

  // Asked once per member: true when the user asked to stop (checked every
  // few hundred calls, or at once with now). Stays true once it was.
  bool Cancelled(bool now = false);
  bool WasCancelled() const noexcept { return cancelled_; }

  // The file name of the archive, without its directory.
  Westring FileName() const { return archivePath.FileNamePart(); }

  CRandomFile& file;
  ArchiveEntryStore& store;
  const CArchiveNameDecoder& names;
  const Westring& archivePath;
  // Read by the progress window's thread.
  std::atomic<uint64_t> done{0};
  std::atomic<uint64_t> total{0};

 private:
  // A small archive never asks: the question takes a waiting key, and a key
  // typed ahead must reach the panel.
  int untilCheck_ = 256;
  bool cancelled_ = false;
};

using ArchiveReader = ReaderResult (*)(CArchiveReadContext& context);

ReaderResult ReadZipArchive(CArchiveReadContext& context);
ReaderResult ReadRarArchive(CArchiveReadContext& context);
ReaderResult ReadLharcArchive(CArchiveReadContext& context);
ReaderResult ReadArjArchive(CArchiveReadContext& context);
ReaderResult ReadAceArchive(CArchiveReadContext& context);
ReaderResult ReadHaArchive(CArchiveReadContext& context);
ReaderResult ReadTarGzipArchive(CArchiveReadContext& context);
ReaderResult ReadGzipArchive(CArchiveReadContext& context);
ReaderResult ReadTarArchive(CArchiveReadContext& context);
ReaderResult Read7ZipArchive(CArchiveReadContext& context);
ReaderResult ReadTarBzip2Archive(CArchiveReadContext& context);
ReaderResult ReadBzip2Archive(CArchiveReadContext& context);
ReaderResult ReadXzArchive(CArchiveReadContext& context);
ReaderResult ReadTarXzArchive(CArchiveReadContext& context);
ReaderResult ReadTarZstdArchive(CArchiveReadContext& context);
ReaderResult ReadZstdArchive(CArchiveReadContext& context);

// RAR's compressed UTF-16 form of a name (flag 0x200), given the narrow
// name before the NUL and the bytes after it.
Westring DecodeRarUnicodeName(const unsigned char* narrow, size_t narrowLength, const unsigned char* encoded,
                              size_t encodedLength);

// Little-endian numbers in header bytes.
inline uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Le64(const unsigned char* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

// The first offset below limit at which needle (size bytes) starts in the
// file's first limit + size bytes, or -1.
int64_t FindInFileStart(CRandomFile& file, uint64_t from, uint64_t limit, const void* needle, size_t size);
