/*
 * Keeps a panel's chain of open archive levels and answers the panels' questions about it. A path
 * walk looks up each component in the level that holds it. It opens an archive file, or extracts a
 * member with an archive extension into a temporary directory as a nested level, and hands the new
 * levels to the panel only on Commit. Before a re-read, levels the directory left are closed, and
 * changed archive files are read again or closed. The finder then walks the sorted store from the
 * inner directory's lower bound, returning files directly and folding each deeper subtree into one
 * directory entry.
 */
#include "archive/archive_level.h"

#include <sys/stat.h>

#include <cerrno>
#include <cwchar>
#include <set>
#include <string>

#include "archive/archiver_commands.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/change_directory.h"
#include "panels/file_finder.h"
#include "panels/link_target_cache.h"
#include "panels/panel.h"
#include "panels/path_parts.h"
#include "panels/reread.h"
#include "settings/settings.h"
#include "shell/temporaries.h"

namespace {

// Whether path lies strictly below directory ("" holds everything).
bool IsBelow(const wchar_t* path, const wchar_t* directory, size_t directoryLength) {
  // At the top every non-empty path is below, but "" itself is not. Otherwise the prefix must end
  // at a '/': IsBelow("src/lib", "src", 3) is true, and "srcx" is false because its fourth
  // character is 'x'.
  if (directoryLength == 0) return path[0] != 0;
  return std::wcsncmp(path, directory, directoryLength) == 0 && path[directoryLength] == L'/';
}

Westring ParentOf(const Westring& path) {
  const int slash = path.FindLast(L'/');
  // A slash at 0 or none means the parent is the root: "/a.zip" gives "/", and "/home/u/a.zip"
  // gives "/home/u".
  return slash <= 0 ? Westring(L"/") : path.Left(slash);
}

uint16_t PanelAttributes(const TArchiveEntry& member) {
  // The archive bit is dropped. A member whose name starts with '.' is shown hidden.
  uint16_t attributes = member.attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrSymlink);
  if (member.name[0] == L'.') attributes |= kAttrHidden;
  return attributes;
}

uint16_t PanelMode(const TArchiveEntry& member) {
  uint16_t mode = member.mode;
  // The format gave no file type, so the attributes pick one: directory before symbolic link, else
  // regular. Mode 0644 with the directory attribute becomes S_IFDIR | 0644.
  if ((mode & S_IFMT) == 0)
    mode |= (member.attributes & kAttrDirectory) ? S_IFDIR : (member.attributes & kAttrSymlink) ? S_IFLNK : S_IFREG;
  return mode;
}

}  // namespace

namespace {

// The extracted copies of the nested archives open now.
std::set<std::wstring>& NestedCopies() {
  // Keyed by FilePath, the extracted copy's path. SetNested inserts it and the destructor erases
  // it.
  static std::set<std::wstring> copies;
  return copies;
}

// Names a member must have to be tried as a nested archive: extracting
// every file entered would be slow for files that are no archive.
bool HasArchiveExtension(const Westring& name) {
  // Compared without case. The name must be longer than the extension, so a member named just
  // ".zip" is not tried.
  static const wchar_t* const kExtensions[] = {L".zip", L".jar", L".rar", L".lzh", L".lha", L".arj", L".ace",
                                               L".ha",  L".gz",  L".tgz", L".tar", L".7z",  L".bz2", L".tbz",
                                               L".tbz2", L".xz", L".txz", L".zst", L".tzst"};
  for (const wchar_t* extension : kExtensions) {
    const Westring tail(extension);
    if (name.Length() > tail.Length() && name.Right(tail.Length()).CompareNoCase(tail.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

CArchiveLevel::~CArchiveLevel() {
  // Only a nested level has a temporary directory. Its copy is unregistered before the directory
  // tree goes.
  if (temporary_.IsEmpty()) return;
  NestedCopies().erase(std::wstring(FilePath().c_str()));
  RemoveTree(temporary_);
}

void CArchiveLevel::SetNested(const Westring& path, const Westring& temporary) {
  path_ = path;
  temporary_ = temporary;
  // FilePath still names the extracted copy, while path_ becomes the path the panel shows.
  NestedCopies().insert(std::wstring(FilePath().c_str()));
}

bool IsNestedArchiveCopy(const Westring& file) { return NestedCopies().count(std::wstring(file.c_str())) > 0; }

bool CArchiveLevel::Holds(const Westring& path) const {
  const Westring& own = Path();
  if (path.EqualsExact(own)) return true;
  // The boundary check keeps "/h/a.zip2" from being held by "/h/a.zip".
  return path.Length() > own.Length() && std::wcsncmp(path.c_str(), own.c_str(), size_t(own.Length())) == 0 &&
         path[own.Length()] == L'/';
}

Westring CArchiveLevel::InnerDirectory(const Westring& path) const {
  if (!Holds(path) || path.Length() == Path().Length()) return Westring();
  // Path "/h/a.zip" and path "/h/a.zip/src/lib" give "src/lib".
  return path.Mid(Path().Length() + 1);
}

std::unique_ptr<CArchiveLevel> OpenArchiveLevel(const Westring& path, CArchiveLevel* outer) {
  std::unique_ptr<ArchiveEntryStore> store(new ArchiveEntryStore);
  if (!store->Open(path, g_settings.codePage)) return nullptr;
  return std::unique_ptr<CArchiveLevel>(new CArchiveLevel(std::move(store), outer));
}

void CloseArchiveLevel(Panel& panel) {
  CArchiveLevel* level = panel.archive;
  if (level == nullptr) return;
  // The outer level is not owned by the inner one, so it survives and becomes the panel's
  // innermost.
  panel.archive = level->Outer();
  delete level;
}

void CloseArchiveLevels(Panel& panel) {
  while (panel.archive) CloseArchiveLevel(panel);
}

CArchivePathWalk::CArchivePathWalk(CArchiveLevel* chain, const Westring& target) : kept_(chain) {
  while (kept_ && !kept_->Holds(target)) kept_ = kept_->Outer();
}

CArchivePathWalk::~CArchivePathWalk() = default;

CArchiveLevel* CArchivePathWalk::LevelHolding(const Westring& path) const {
  // Levels opened on this walk are searched newest first: "/h/a.zip/b.tar/x" is held by both a.zip
  // and b.tar, and the nested one must answer.
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
    if ((*it)->Holds(path)) return it->get();
  for (CArchiveLevel* level = kept_; level; level = level->Outer())
    if (level->Holds(path)) return level;
  return nullptr;
}

bool CArchivePathWalk::CheckInside(const Westring& parent, const Westring& name, bool& enterable) const {
  CArchiveLevel* level = LevelHolding(parent);
  if (level == nullptr) return false;
  // Parent "/h/a.zip/src" with name "b.tar" gives directory "src" and inner "src/b.tar". True is
  // returned even when nothing is enterable, because parent does lie inside an archive.
  const Westring directory = level->InnerDirectory(parent);
  Westring inner = directory;
  if (!inner.IsEmpty()) inner += L'/';
  inner += name;
  enterable = level->Store().IsDirectory(inner);
  if (!enterable && HasArchiveExtension(name))
    enterable = OpenNested(*level, directory, name, JoinDirectory(parent, name));
  return true;
}

bool CArchivePathWalk::OpenNested(CArchiveLevel& level, const Westring& inner, const Westring& name,
                                  const Westring& path) const {
  const TArchiveEntry* member = level.Store().Find(inner, name);
  // Directories and symbolic links are never extracted as archives.
  if (member == nullptr || (member->attributes & (kArchiveAttrDirectory | kArchiveAttrSymlink))) return false;
  const ArchiverDefinition& definition = ArchiverFor(level.Store().Format());
  // A format whose archiver has no extract command cannot give nested levels.
  if (definition.extract.IsEmpty()) return false;
  const Westring base = inner.IsEmpty() ? Westring() : inner + L"/";
  TArchiverMember m;
  m.name = name;
  m.dotSlash = member->leadingDotSlash;
  if (!SafeToExtract(level.Store(), base, {m})) return false;
  const Westring temporary = MakeTemporaryDirectory();
  if (temporary.IsEmpty()) return false;
  // Only this one member is extracted. It keeps its inner directories, so it lands at
  // temporary/base/name.
  const int status =
      RunArchiverOn(definition.extract, level.FilePath(), base, {m}, false, definition, kArchiverExtract, temporary);
  const Westring file = temporary + L"/" + base + name;
  struct stat st;
  std::unique_ptr<CArchiveLevel> nested;
  // lstat with S_ISREG requires the extracted result to be a regular file, not a link or
  // directory.
  if (status == 0 && lstat(ToUtf8(file).c_str(), &st) == 0 && S_ISREG(st.st_mode))
    nested = OpenArchiveLevel(file, &level);
  if (!nested) {
    // A failing archiver, a missing file or a file no reader accepts all end here. The temporary
    // directory is removed with them.
    ReportArchiverFailure(status, L"An error occurred extracting", Westring(L"from ") + level.Path().FileNamePart());
    RemoveTree(temporary);
    return false;
  }
  nested->SetNested(path, temporary);
  // opened_ is mutable so that the const CheckInside can keep the level.
  opened_.push_back(std::move(nested));
  return true;
}

bool CArchivePathWalk::OpenArchive(const Westring& path) {
  // Each new level's outer is the last one this walk opened, or else the kept one.
  CArchiveLevel* outer = opened_.empty() ? kept_ : opened_.back().get();
  std::unique_ptr<CArchiveLevel> level = OpenArchiveLevel(path, outer);
  if (!level) return false;
  opened_.push_back(std::move(level));
  return true;
}

void CArchivePathWalk::Commit(Panel& panel) {
  while (panel.archive && panel.archive != kept_) CloseArchiveLevel(panel);
  // Each release overwrites panel.archive, so the last one opened becomes the innermost. Their
  // outer pointers already chain back to kept_.
  for (std::unique_ptr<CArchiveLevel>& level : opened_) panel.archive = level.release();
  opened_.clear();
}

void PrepareArchiveReread(Panel& panel) {
  while (panel.archive && !panel.archive->Holds(panel.directory)) CloseArchiveLevel(panel);
  while (panel.archive) {
    ArchiveEntryStore& store = panel.archive->Store();
    bool exists = false;
    const bool changed = store.HasChanged(&exists);
    // Unchanged and decoded with the current code page: this level and every outer one are kept as
    // they are.
    if (!changed && store.CodePage() == g_settings.codePage) return;
    // Re-opening in place keeps the level's path, outer pointer and nested state.
    if (exists && store.Open(store.Path(), g_settings.codePage)) return;
    // Gone, or no longer readable: the panel shows where the file was.
    const Westring where = ParentOf(panel.archive->Path());
    CloseArchiveLevel(panel);
    // For a nested "a.zip/src/b.tar" this is "/h/a.zip/src". The loop then checks the outer level,
    // which holds that directory.
    panel.directory = where;
    // The old rows belonged to the closed listing, so scrolling and cursor restart.
    panel.top = 0;
    panel.cursorRow = 0;
  }
}

int CArchiveFinder::FindFirst(Panel& panel, entry** found) {
  *found = nullptr;
  panel_ = &panel;
  const CArchiveLevel* level = panel.archive;
  if (level == nullptr || !level->Holds(panel.directory)) return ENOENT;
  store_ = &level->Store();
  inner_ = level->InnerDirectory(panel.directory);
  if (!store_->IsDirectory(inner_)) return ENOENT;
  // The entries of inner start at the first (directory, name) not before (inner, "").
  index_ = store_->LowerBound(inner_.c_str(), L"");
  return FindNext(found);
}

int CArchiveFinder::FindNext(entry** found) {
  *found = nullptr;
  if (store_ == nullptr) return EBADF;
  const wchar_t* inner = inner_.c_str();
  const size_t innerLength = size_t(inner_.Length());
  for (;;) {
    // index_ carries the position between calls. The first entry neither in inner nor below it
    // ends the listing.
    const TArchiveEntry* member = store_->At(index_);
    if (member == nullptr) return kFindNoMore;
    if (std::wcscmp(member->directory, inner) == 0) {
      ++index_;
      // The directory member of inner itself is not listed.
      if (member->name[0] == 0) continue;  // the directory's own member
      // A path stored twice (an appended tar): the later one counts.
      while (const TArchiveEntry* next = store_->At(index_)) {
        // Directory strings are interned, so comparing pointers is enough. With "a.txt" stored
        // twice, index_ ends past both and the second is returned.
        if (next->directory != member->directory || std::wcscmp(next->name, member->name) != 0) break;
        member = next;
        ++index_;
      }
      *found = MakeFile(*member);
      return *found ? 0 : ENOMEM;
    }
    if (!IsBelow(member->directory, inner, innerLength)) return kFindNoMore;
    // A subdirectory: the next component, with its whole subtree skipped.
    const wchar_t* child = member->directory + (innerLength ? innerLength + 1 : 0);
    const wchar_t* slash = std::wcschr(child, L'/');
    const size_t childLength = slash ? size_t(slash - child) : std::wcslen(child);
    const size_t subtreeLength = size_t(child - member->directory) + childLength;
    // The child's own directory member is only recognised when it is the first entry of its
    // subtree.
    const TArchiveEntry* own = (slash == nullptr && member->name[0] == 0) ? member : nullptr;
    const std::wstring subtree(member->directory, subtreeLength);
    // The whole subtree is skipped so each child directory is listed once.
    while (const TArchiveEntry* next = store_->At(index_)) {
      const bool inSubtree = std::wcscmp(next->directory, subtree.c_str()) == 0 ||
                             IsBelow(next->directory, subtree.c_str(), subtreeLength);
      if (!inSubtree) break;
      ++index_;
    }
    *found = MakeDirectory(child, childLength, own);
    return *found ? 0 : ENOMEM;
  }
}

entry* CArchiveFinder::MakeFile(const TArchiveEntry& member) {
  entry* e = NewEntry(member.name);
  if (e == nullptr) return nullptr;
  // An unknown size shows as 0.
  e->size = member.size == kUnknownArchiveSize ? 0 : member.size;
  e->attributes = PanelAttributes(member);
  e->mode = PanelMode(member);
  e->uid = member.owner;
  e->gid = member.group;
  e->mtime = member.mtime;
  // A symbolic link whose target is missing inside the archive is marked dangling.
  if ((member.attributes & kAttrSymlink) && !RememberLinkTarget(member)) e->attributes |= kAttrDanglingLink;
  return e;
}

entry* CArchiveFinder::MakeDirectory(const wchar_t* name, size_t length, const TArchiveEntry* member) {
  // child is not NUL-terminated at length, so the length is passed.
  entry* e = NewEntry(name, int(length));
  if (e == nullptr) return nullptr;
  // Defaults for a directory implied only by deeper paths: mode 0755 and an unknown time.
  e->attributes = kAttrDirectory;
  e->mode = S_IFDIR | 0755;
  e->mtime = kUnknownTime;
  if (member) {
    e->attributes = uint16_t(PanelAttributes(*member) | kAttrDirectory);
    // PanelAttributes looks at the member's name, which is empty for a directory member, so the
    // dot check is repeated on the entry's name.
    if (e->name[0] == L'.') e->attributes |= kAttrHidden;
    e->mode = PanelMode(*member);
    e->uid = member->owner;
    e->gid = member->group;
    e->mtime = member->mtime;
  } else if (e->name[0] == L'.') {
    e->attributes |= kAttrHidden;
  }
  return e;
}

bool CArchiveFinder::RememberLinkTarget(const TArchiveEntry& member) {
  // Without a cache every link counts as present.
  if (!panel_->linkTargets) return true;
  Westring path = panel_->directory;
  path.AddTrailingSlash();
  path += member.name;
  const Westring target(member.linkTarget);
  // A target inside the archive can be checked; one outside it (absolute,
  // or climbing above the top) cannot, and is taken as present.
  bool exists = true;
  // Absolute targets are left as present.
  if (!target.IsEmpty() && target[0] != L'/') {
    // Inner "src" with target "../lib/x": parts src, .., lib, x leave lib, x, so "lib/x" is looked
    // up. "../../x" climbs above the top and counts as outside.
    CPathParts parts(inner_.IsEmpty() ? target : inner_ + L"/" + target);
    Westring resolved;
    bool outside = false;
    std::vector<Westring> stack;
    for (int i = 0; i < parts.Count(); ++i) {
      const Westring& part = *parts.At(i);
      if (part.EqualsExact(L".")) continue;
      if (part.EqualsExact(L"..")) {
        if (stack.empty()) {
          outside = true;
          break;
        }
        stack.pop_back();
        continue;
      }
      stack.push_back(part);
    }
    if (!outside) {
      for (const Westring& part : stack) {
        if (!resolved.IsEmpty()) resolved += L'/';
        resolved += part;
      }
      exists = store_->Exists(resolved);
    }
  }
  // An entry already cached for path is kept unchanged, yet this call still returns the exists it
  // computed.
  if (!panel_->linkTargets->Find(path)) panel_->linkTargets->Insert(new TLinkTarget{path, target, exists});
  return exists;
}

bool LeaveArchive(Panel& panel, int rows) {
  const CArchiveLevel* outermost = panel.archive;
  if (outermost == nullptr) return false;
  while (outermost->Outer()) outermost = outermost->Outer();
  const Westring archive = outermost->Path();
  const Westring name = archive.FileNamePart();
  if (!ChangeDirectory(panel, ParentOf(archive))) return false;
  ReReadPanel(panel, rows);
  // The cursor lands on the archive file just left.
  PutCursorOnLeftDirectory(panel, name.c_str(), rows);
  return true;
}

namespace {

// Adapter through which the panels reach the levels, walks and finder.
class CPanelArchiveLevels : public IArchiveLevels {
 public:
  std::unique_ptr<IArchivePathWalk> StartWalk(CArchiveLevel* chain, const Westring& target) override {
    return std::make_unique<CArchivePathWalk>(chain, target);
  }
  std::unique_ptr<IArchiveEntryReader> NewReader() override { return std::make_unique<CArchiveFinder>(); }
  void PrepareReread(Panel& panel) override { PrepareArchiveReread(panel); }
  void CloseAll(Panel& panel) override { CloseArchiveLevels(panel); }

  const Westring& Path(const CArchiveLevel& level) const override { return level.Path(); }
  bool HasChanged(const CArchiveLevel& level) const override { return level.Store().HasChanged(); }
  void ForEachDirectory(const CArchiveLevel& level,
                        const std::function<void(const wchar_t* directory)>& visit) const override {
    const ArchiveEntryStore& store = level.Store();
    const wchar_t* last = nullptr;
    for (int i = 0; i < store.Count(); ++i) {
      const TArchiveEntry* member = store.At(i);
      // Directories are stored once per archive: equal pointers are equal
      // directories, and the sorted listing brings them together.
      if (!member->directory || !member->directory[0] || member->directory == last) continue;
      last = member->directory;
      visit(member->directory);
    }
  }
};

}  // namespace

void InstallArchiveLevels() {
  // Static, so the pointer handed to the panels stays valid for the whole run.
  static CPanelArchiveLevels levels;
  SetArchiveLevels(&levels);
}
