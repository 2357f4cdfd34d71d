/*
 * Builds and queries an archive's listing. Open tries each reader in kReaders on the file until
 * one accepts it. Readers add entries through AddMember, which normalises each path and interns
 * the directory, name and link strings in a memory pool shared by the whole store. After loading,
 * the entries are sorted by directory and then by name, and Find, IsDirectory and Exists search
 * that order with LowerBound. Readers report errors and poll for cancellation through
 * CArchiveReadContext, which defers to the hooks installed with SetArchiveHooks.
 */
#include "archive/archive_entry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "archive/archive_reader.h"
#include "console/console.h"
#include "console/input.h"
#include "console/operation_state.h"
#include "core/utf8.h"
#include "panels/path_parts.h"
#include "ui/message_box.h"

namespace {

// Everything here runs on the engine thread.
TArchiveHooks g_hooks;

// Cancelled consults the slower sources only once every 256 calls unless asked to check at once.
constexpr int kCancelCheckInterval = 256;  // as CArchiveReadContext's first wait

// The readers in the order they are tried, with the format each decides.
struct ReaderSlot {
  ArchiveReader read;
  int format;
};
// The first reader that accepts decides the format, so each combined tar reader is tried before
// the reader for the same plain compression.
const ReaderSlot kReaders[] = {
    {ReadZipArchive, kArchiveZip},         {ReadRarArchive, kArchiveRar},
    {ReadLharcArchive, kArchiveLharc},     {ReadArjArchive, kArchiveArj},
    {ReadAceArchive, kArchiveAce},         {ReadHaArchive, kArchiveHa},
    {ReadTarGzipArchive, kArchiveTarGzip}, {ReadGzipArchive, kArchiveGzip},
    {ReadTarArchive, kArchiveTar},         {Read7ZipArchive, kArchive7Zip},
    {ReadTarBzip2Archive, kArchiveTarBzip2}, {ReadTarXzArchive, kArchiveTarXz},
    {ReadTarZstdArchive, kArchiveTarZstd}, {ReadBzip2Archive, kArchiveBzip2},
    {ReadXzArchive, kArchiveXz},           {ReadZstdArchive, kArchiveZstd},
};

// The buffer doubles from 4096 bytes while getcwd reports ERANGE. The last attempt is at 2 MiB,
// because after 1 MiB fails the size is still not above the limit. Any other error gives "/".
Westring WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return Westring(L"/");
    buffer.resize(buffer.size() * 2);
  }
  return PathFromBytes(buffer.data());
}

bool SameDirectory(const TArchiveEntry* a, const wchar_t* directory) {
  // Interned strings are shared, so equal directories are usually the same pointer and the string
  // compare is rarely needed.
  return a->directory == directory || std::wcscmp(a->directory, directory) == 0;
}

// Whether path is a strict descendant of directory ("" holds everything).
bool IsBelow(const wchar_t* path, const wchar_t* directory, size_t directoryLength) {
  // With directory "a" of length 1, "a/b" is below it, while "ab" and "a" are not.
  if (directoryLength == 0) return path[0] != 0;
  return std::wcsncmp(path, directory, directoryLength) == 0 && path[directoryLength] == L'/';
}

}  // namespace

// The previous hooks are returned so that the caller can put them back.
TArchiveHooks SetArchiveHooks(TArchiveHooks hooks) {
  TArchiveHooks previous = std::move(g_hooks);
  g_hooks = std::move(hooks);
  return previous;
}

// The hook takes precedence. Without one, a message box is shown only when a console exists;
// otherwise the message is dropped.
void CArchiveReadContext::Report(const Westring& message) {
  if (g_hooks.report) {
    g_hooks.report(message, archivePath);
    return;
  }
  if (g_console) MessageBox(Westring(L"Error"), message, archivePath, kAnswersOk, kMessageError);
}

void CArchiveReadContext::ReportStream(const StreamError& error) {
  if (error.IsSet() && !error.message.IsEmpty()) Report(FromUtf8(error.message));
}

// Once cancelled, the answer stays true. Otherwise the operation state is checked first, then the
// break hook, and then the Escape key.
bool CArchiveReadContext::Cancelled(bool now) {
  if (cancelled_) return true;
  if (--untilCheck_ > 0 && !now) return false;
  untilCheck_ = kCancelCheckInterval;
  if (g_operationState.load() == kOperationCancel)
    cancelled_ = true;
  else if (g_hooks.breakRequested)
    cancelled_ = g_hooks.breakRequested();
  else
    cancelled_ = g_console && KeyPressed() && CheckEscape();
  return cancelled_;
}

int64_t FindInFileStart(CRandomFile& file, uint64_t from, uint64_t limit, const void* needle, size_t size) {
  if (size == 0 || limit <= from) return -1;
  // The buffer has size extra bytes so that a match that starts at limit can still be compared
  // whole. With from 100, limit 110 and size 4, 14 bytes are read and matches starting at 100
  // through 110 are found.
  std::vector<unsigned char> buffer(size_t(limit - from) + size);
  const int64_t got = file.ReadAt(from, buffer.data(), buffer.size());
  if (got < int64_t(size)) return -1;
  const auto* first = static_cast<const unsigned char*>(needle);
  const unsigned char* end = buffer.data() + got - size + 1;
  for (const unsigned char* p = buffer.data(); p < end; ++p) {
    // memchr jumps to the next occurrence of the first byte, and only there is the whole needle
    // compared.
    p = static_cast<const unsigned char*>(std::memchr(p, first[0], size_t(end - p)));
    if (p == nullptr) break;
    if (std::memcmp(p, first, size) == 0) return int64_t(from) + (p - buffer.data());
  }
  return -1;
}

ArchiveEntryStore::ArchiveEntryStore() : pool_(new MemoryPool) {}

ArchiveEntryStore::~ArchiveEntryStore() { FreeAll(); }

// The intern set holds views into the pool, so it must be emptied before the pool is reset.
void ArchiveEntryStore::Clear() {
  FreeAll();
  strings_.clear();
  pool_->Reset();
}

void* ArchiveEntryStore::Allocate(size_t bytes) {
  // Every piece a multiple of 8, so that every piece stays aligned.
  return pool_->Allocate((bytes + 7) & ~size_t(7));
}

// Equal text always gives the same pointer, which SameDirectory relies on. The result is nullptr
// when the pool cannot allocate.
const wchar_t* ArchiveEntryStore::Intern(const wchar_t* text, size_t length) {
  if (length == 0) return L"";
  const std::wstring_view key(text, length);
  auto found = strings_.find(key);
  if (found != strings_.end()) return found->data();
  auto* copy = static_cast<wchar_t*>(Allocate((length + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length * sizeof(wchar_t));
  copy[length] = 0;
  strings_.insert(std::wstring_view(copy, length));
  return copy;
}

// Splits on '/' and '\\' and drops empty, "." and ".." parts. climbsOut is set by a leading
// separator or any "..". For "./x/../y/", this leaves the joined path "x/y" and sets climbsOut,
// dotSlash, and directory through the trailing separator.
bool ArchiveEntryStore::AddMember(const TArchiveMember& member) {
  const wchar_t* p = member.path.c_str();
  const int length = member.path.Length();
  bool directory = member.directory;
  const bool dotSlash = (length >= 2 && p[0] == L'.' && (p[1] == L'/' || p[1] == L'\\')) ||
                        (length == 1 && p[0] == L'.');
  // The components that stay, joined with '/'; the last one is remembered.
  bool climbsOut = length > 0 && (p[0] == L'/' || p[0] == L'\\');
  std::wstring joined;
  joined.reserve(size_t(length));
  size_t lastStart = 0;
  for (int i = 0; i < length;) {
    int j = i;
    while (j < length && p[j] != L'/' && p[j] != L'\\') ++j;
    const int n = j - i;
    const bool parent = n == 2 && p[i] == L'.' && p[i + 1] == L'.';
    if (parent) climbsOut = true;
    const bool skip = n == 0 || (n == 1 && p[i] == L'.') || parent;
    if (!skip) {
      if (!joined.empty()) joined.push_back(L'/');
      lastStart = joined.size();
      joined.append(p + i, size_t(n));
    }
    if (j == length) break;
    if (j == length - 1) directory = true;  // a trailing separator
    i = j + 1;
  }
  const wchar_t* directoryPath;
  const wchar_t* name;
  if (directory) {
    directoryPath = Intern(joined.data(), joined.size());
    name = L"";
  } else {
    // A file whose path leaves nothing, such as "." or "/", is dropped while the reader goes on.
    if (joined.empty()) return true;
    // For "x/y/z", lastStart is 4, so the directory is "x/y" and the name is "z".
    const size_t directoryLength = lastStart > 0 ? lastStart - 1 : 0;
    directoryPath = Intern(joined.data(), directoryLength);
    name = Intern(joined.data() + lastStart, joined.size() - lastStart);
  }
  Westring target = member.linkTarget;
  target.ReplaceAll(Westring(L"\\"), Westring(L"/"));
  const wchar_t* linkTarget = Intern(target.c_str(), size_t(target.Length()));
  auto* entry = static_cast<TArchiveEntry*>(Allocate(sizeof(TArchiveEntry)));
  // A false result makes readers such as the ACE one give up the whole archive.
  if (directoryPath == nullptr || name == nullptr || linkTarget == nullptr || entry == nullptr) return false;
  entry->directory = directoryPath;
  entry->name = name;
  entry->linkTarget = linkTarget;
  entry->size = member.size;
  entry->packedSize = member.packedSize;
  entry->mtime = member.mtime;
  entry->owner = member.owner;
  entry->group = member.group;
  entry->attributes = uint16_t(member.attributes | (directory ? kArchiveAttrDirectory : 0));
  entry->mode = member.mode;
  entry->leadingDotSlash = dotSlash ? 1 : 0;
  entry->climbsOut = climbsOut ? 1 : 0;
  Append(entry);
  return true;
}

void ArchiveEntryStore::SortEntries() {
  // LowerBound searches with the same key and the same CompareArchivePaths, so the two must stay
  // in step.
  Sort([](const TArchiveEntry* a, const TArchiveEntry* b) {
    if (a->directory != b->directory) {
      const int c = CompareArchivePaths(a->directory, b->directory);
      if (c != 0) return c < 0;
    }
    return std::wcscmp(a->name, b->name) < 0;
  });
}

// The path is made absolute against the working directory. Each reader starts with an empty store,
// the file at offset 0 and zero progress.
bool ArchiveEntryStore::Open(const Westring& path, int codePage) {
  Clear();
  format_ = kNotAnArchive;
  codePage_ = codePage;
  fileSize_ = 0;
  fileTime_ = Timestamp{0, 0};
  path_ = NormalisePath(path[0] == L'/' ? Westring(L"/") : WorkingDirectory(), path);

  CRandomFile file;
  if (file.Open(path_) != 0) return false;
  const CArchiveNameDecoder names(codePage);
  CArchiveReadContext context(file, *this, names, path_);
  context.total = file.Size();
  FileReadProgress progress(g_hooks.progressWait);
  progress.Start(&context.done, &context.total, Westring(L"Reading Archive"));
  for (const ReaderSlot& slot : kReaders) {
    Clear();
    file.Seek(0);
    context.done = 0;
    const ReaderResult result = slot.read(context);
    if (result == ReaderResult::kAccepted) {
      format_ = slot.format;
      break;
    }
    // The user asked to stop: no further reader gets the file.
    if (context.WasCancelled()) break;
  }
  progress.Stop();
  // When no reader accepts the file, the store is left empty with kNotAnArchive.
  if (format_ == kNotAnArchive) {
    Clear();
    return false;
  }
  SortEntries();
  // The size and time the listing belongs to: taken when the file was
  // opened, so that a change while it was read counts as a change too.
  fileSize_ = file.Size();
  fileTime_ = file.ModificationTime();
  return true;
}

// Size and modification time must match to the nanosecond; a file that has gone counts as changed.
bool ArchiveEntryStore::HasChanged(bool* exists) const {
  struct stat status;
  const bool there = stat(ToUtf8(path_).c_str(), &status) == 0;
  if (exists) *exists = there;
  if (!there) return true;
  return uint64_t(status.st_size) != fileSize_ || status.st_mtim.tv_sec != fileTime_.seconds ||
         status.st_mtim.tv_nsec != fileTime_.nanoseconds;
}

// Gives the first index whose (directory, name) is not less than the key, or Count() when there is
// none.
int ArchiveEntryStore::LowerBound(const wchar_t* directory, const wchar_t* name) const {
  int low = 0, high = Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const TArchiveEntry* e = At(middle);
    int c = CompareArchivePaths(e->directory, directory);
    if (c == 0) c = std::wcscmp(e->name, name);
    if (c < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

const TArchiveEntry* ArchiveEntryStore::Find(const Westring& directory, const Westring& name) const {
  const TArchiveEntry* e = At(LowerBound(directory.c_str(), name.c_str()));
  // A position past the last entry, or a neighbour with another directory or name, gives nullptr.
  if (e == nullptr || !SameDirectory(e, directory.c_str()) || std::wcscmp(e->name, name.c_str()) != 0) return nullptr;
  return e;
}

bool ArchiveEntryStore::IsDirectory(const Westring& path) const {
  if (path.IsEmpty()) return true;
  // The directory need not have an entry of its own. If the only entry is the file "a/b/c", the
  // bound for "a" lands on it and IsBelow makes "a" a directory.
  const TArchiveEntry* e = At(LowerBound(path.c_str(), L""));
  if (e == nullptr) return false;
  // A directory's own entries and then its whole subtree follow the
  // lower bound directly (see CompareArchivePaths).
  if (SameDirectory(e, path.c_str())) return true;
  return IsBelow(e->directory, path.c_str(), size_t(path.Length()));
}

bool ArchiveEntryStore::Exists(const Westring& path) const {
  if (IsDirectory(path)) return true;
  const int slash = path.FindLast(L'/');
  // "x" gives the directory "" and the name "x"; "a/b" gives "a" and "b".
  const Westring directory = slash < 0 ? Westring() : path.Left(slash);
  return Find(directory, path.Mid(slash + 1)) != nullptr;
}
