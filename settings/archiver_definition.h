#pragma once
// How each archive format is packed and unpacked: command-line templates of
// the external archiver programs, overridable in the settings file.

#include "core/estring.h"

struct ArchiverDefinition {
  Estring extract;
  Estring extractListfileSwitch;
  Estring compress;
  Estring compressUpdate;
  Estring compressListfileSwitch;
  Estring deleteCommand;
  Estring compressDirSpec;
  Estring extractDirSpec;
  // The archive is a tar, plain or compressed: tar takes member names
  // literally, so they are not escaped as patterns.
  bool isTar = false;
};

enum ArchiveFormat {
  kArchiveZip,
  kArchiveRar,
  kArchiveLharc,
  kArchiveArj,
  kArchiveAce,
  kArchiveHa,
  kArchiveGzip,
  kArchiveTar,
  kArchive7Zip,
  kArchiveBzip2,
  kArchiveXz,
  kArchiveTarGzip,
  kArchiveTarBzip2,
  kArchiveTarXz,
  kArchiveTarZstd,
  kArchiveZstd,
  kArchiveFormatCount
};

// "ZIP", "RAR", ... "TAR/BZIP2", "TAR/XZ", "TAR/ZSTD", "ZSTD": the names of
// the settings sections.
extern const char* const kArchiveFormatNames[kArchiveFormatCount];

// The built-in command lines of each format.
void SetDefaultArchivers(ArchiverDefinition (&archivers)[kArchiveFormatCount]);
