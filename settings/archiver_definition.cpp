#include "settings/archiver_definition.h"

const char* const kArchiveFormatNames[kArchiveFormatCount] = {
    "ZIP", "RAR", "LHARC", "ARJ", "ACE", "HA", "GZIP", "TAR", "7ZIP", "BZIP2", "XZ", "TAR/GZIP", "TAR/BZIP2",
    "TAR/XZ", "TAR/ZSTD", "ZSTD",
};

namespace {

struct DefaultRow {
  const char* extract;
  const char* extractListfileSwitch;
  const char* extractDirSpec;
  const char* compress;
  const char* compressUpdate;
  const char* compressListfileSwitch;
  const char* compressDirSpec;
  const char* deleteCommand;
};

// A compressed tar is changed by tar itself on a decompressed copy:
// decompress next to the archive, add or delete, compress back over it.
// Each step runs only when the one before succeeded. Adding deletes the
// members first (a file written back after an edit replaces its old copy;
// a new one is not there to delete, which is no failure). The archivers change
// a private copy of the archive (archiver_commands.cpp), which replaces the
// archive only when the whole line succeeded, so a failure on the way
// leaves the archive as it was.
#define VK_TAR_CHANGE(unpack, change, pack) unpack " -dc %a > %a.tar && " change " && " pack " -c %a.tar > %a"
#define VK_TAR_ADD "{ tar --delete -f %a.tar %f 2>/dev/null ; tar -rf %a.tar %f ; }"
#define VK_TAR_DELETE "tar --delete -f %a.tar %f"

// lhasa, the LHA program Debian ships, only lists and extracts and takes
// no DOS-style switches.
const DefaultRow kDefaults[kArchiveFormatCount] = {
    {"unzip --z", "", "!/*", "zip -r", "", "-@ < ", "!", "zip -d"},
    {"rar x -std", "@", "!", "rar a -std -r0", "", "@", "!", "rar d -std -r"},
    {"lha xq", "", "!/*", "", "", "", "!/*", ""},
    {"arj x", "!", "!/*", "arj a -r", "", "!", "!/*", "arj d"},
    {"unace x", "@", "!", "unace a -r", "", "@", "!", "unace d"},
    {"ha x", "", "!/*", "ha ar", "", "", "!/*", "ha d"},
    {"gzip -dc %a > %f", "", "", "gzip -c %f > %a", "", "", "", ""},
    {"tar -xf", "--files-from=", "!", "tar -rf", "", "--files-from=", "!", "tar --delete -f"},
    {"7z x", "@", "!", "7z a", "", "@", "!", "7z d"},
    {"bzip2 -dc %a > %f", "", "", "bzip2 -c %f > %a", "", "", "", ""},
    {"xz -dc %a > %f", "", "", "xz -c %f > %a", "", "", "", ""},
    {"tar -xzf", "--files-from=", "!", "tar -czf", VK_TAR_CHANGE("gzip", VK_TAR_ADD, "gzip"), "--files-from=", "!",
     VK_TAR_CHANGE("gzip", VK_TAR_DELETE, "gzip")},
    {"tar -xjf", "--files-from=", "!", "tar --bzip2 -cf", VK_TAR_CHANGE("bzip2", VK_TAR_ADD, "bzip2"),
     "--files-from=", "!", VK_TAR_CHANGE("bzip2", VK_TAR_DELETE, "bzip2")},
    {"tar -xJf", "--files-from=", "!", "tar -cJf", VK_TAR_CHANGE("xz", VK_TAR_ADD, "xz"), "--files-from=", "!",
     VK_TAR_CHANGE("xz", VK_TAR_DELETE, "xz")},
    {"tar --zstd -xf", "--files-from=", "!", "tar --zstd -cf", VK_TAR_CHANGE("zstd -q", VK_TAR_ADD, "zstd -q"),
     "--files-from=", "!", VK_TAR_CHANGE("zstd -q", VK_TAR_DELETE, "zstd -q")},
    {"zstd -q -dc %a > %f", "", "", "zstd -q -c %f > %a", "", "", "", ""},
};

#undef VK_TAR_CHANGE
#undef VK_TAR_ADD
#undef VK_TAR_DELETE

}  // namespace

void SetDefaultArchivers(ArchiverDefinition (&archivers)[kArchiveFormatCount]) {
  for (int i = 0; i < kArchiveFormatCount; ++i) {
    const DefaultRow& row = kDefaults[i];
    ArchiverDefinition& a = archivers[i];
    a.extract = row.extract;
    a.extractListfileSwitch = row.extractListfileSwitch;
    a.extractDirSpec = row.extractDirSpec;
    a.compress = row.compress;
    a.compressUpdate = row.compressUpdate;
    a.compressListfileSwitch = row.compressListfileSwitch;
    a.compressDirSpec = row.compressDirSpec;
    a.deleteCommand = row.deleteCommand;
    a.isTar = i == kArchiveTar || i == kArchiveTarGzip || i == kArchiveTarBzip2 || i == kArchiveTarXz ||
              i == kArchiveTarZstd;
  }
}
