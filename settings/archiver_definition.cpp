#include "settings/archiver_definition.h"

const char* const kArchiveFormatNames[kArchiveFormatCount] = {
    "ZIP", "RAR", "LHARC", "ARJ", "ACE", "HA", "GZIP", "TAR", "7ZIP", "BZIP2", "XZ", "TAR/GZIP", "TAR/BZIP2",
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

const DefaultRow kDefaults[kArchiveFormatCount] = {
    {"unzip --z", "", "!/*", "zip -r", "", "-@ < ", "!", "zip -d"},
    {"rar x -std", "@", "!", "rar a -std -r0", "", "@", "!", "rar d -std -r"},
    {"lha x /s", "", "!/*", "lha a /s /e", "", "", "!/*", "lha d /s"},
    {"arj x", "!", "!/*", "arj a -r", "", "!", "!/*", "arj d"},
    {"unace x", "@", "!", "unace a -r", "", "@", "!", "unace d"},
    {"ha x", "", "!/*", "ha ar", "", "", "!/*", "ha d"},
    {"gzip -dc %a > %f", "", "", "gzip -c %f > %a", "", "", "", ""},
    {"tar -xf", "--files-from=", "!", "tar -rf", "", "--files-from=", "!", "tar --delete -f"},
    {"7z x", "@", "!", "7z a", "", "@", "!", "7z d"},
    {"bzip2 -dc %a > %f", "", "", "bzip2 -c %f > %a", "", "", "", ""},
    {"xz -dc %a > %f", "", "", "xz -c %f > %a", "", "", "", ""},
    {"tar -xzf", "--files-from=", "!", "tar -czf", "dover -u %a %f", "--files-from=", "!", "dover -d %a %f"},
    {"tar -xjf", "--files-from=", "!", "tar --bzip2 -cf", "dover -u %a %f", "--files-from=", "!", "dover -d %a %f"},
};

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
    a.isTar = i == kArchiveTar || i == kArchiveTarGzip;
  }
}
