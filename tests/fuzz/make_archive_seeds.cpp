// Writes a seed corpus for the archive reader fuzzer: one small archive of
// each hand-made kind (RAR, ACE, HA, LHA levels 0 to 2, tar with long and
// pax headers, ZIP with ZIP64 records and a self-extractor's prefix), each
// behind the fuzzer's code page byte. scripts/fuzz.sh adds archives made
// by the real archivers beside them.
// Usage: make_archive_seeds <corpus dir>

#include <cstdio>
#include <string>

#include "tests/archive/archive_fixtures.h"

namespace {

bool Write(const std::string& directory, const std::string& name, const std::string& bytes) {
  const std::string path = directory + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::string seed = std::string(1, '\0') + bytes;
  const bool ok = std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fixture;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  RarMember rarFile;
  rarFile.name = "dir\\file.txt";
  rarFile.data = "data";
  RarMember rarUnicode;
  rarUnicode.name = "???.txt";
  rarUnicode.unicode = std::string("\x04\xAB\x34\x04\x3E\x04\x3C\x04\x02", 9);
  AceMember ace;
  ace.name = "DOCS\\README.TXT";
  ace.data = "ace";
  HaMember ha;
  ha.path = "bin/tools";
  ha.name = "run.sh";
  ha.data = "#!/bin/sh\n";
  LhaMember lha;
  lha.name = "notes.txt";
  lha.directory = "docs/old";
  lha.data = "lha";
  lha.unixMode = 0100644;
  TarHeader pax = Header("PaxHeaders/x", 'x', 30);
  TarHeader longName = Header("././@LongLink", 'L', 150);
  ZipMember zip64;
  zip64.name = "big.bin";
  zip64.data = "small";
  zip64.zip64Sizes = true;
  zip64.declaredSize = 5ull << 30;
  ZipOptions sfx;
  sfx.prefix = "MZ" + std::string(200, '\x90');
  sfx.offsetsFromZipStart = true;
  ZipOptions end64;
  end64.zip64End = true;
  const bool ok =
      Write(dir, "rar", RarArchive({rarFile, rarUnicode})) && Write(dir, "ace", AceArchive({ace})) &&
      Write(dir, "ha", HaArchive({ha})) &&
      Write(dir, "lha", LhaLevel0(lha) + LhaLevel1(lha) + LhaLevel2(lha) + std::string(1, '\0')) &&
      Write(dir, "tar", TarMember(pax, "30 path=" + std::string(21, 'p') + "\n") + TarMember(Header("a", '0', 1), "a") +
                            TarMember(longName, std::string(150, 'n')) + TarMember(Header("b", '2')) + TarEnd()) &&
      Write(dir, "zip64", ZipArchive({{"a/b.txt", "b"}, zip64}, end64)) &&
      Write(dir, "zip_sfx", ZipArchive({{"inside.txt", "x"}}, sfx));
  if (!ok) std::perror("make_archive_seeds");
  return ok ? 0 : 1;
}
