#include "panels/tree_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/replace_file.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "panels/tree.h"
#include "settings/app_paths.h"
#include "settings/settings.h"

namespace {

Westring HomeDirectory() {
  if (const char* home = getenv("HOME"); home && *home) return PathFromBytes(home);
  const passwd* pw = getpwuid(getuid());
  return PathFromBytes(pw && pw->pw_dir ? pw->pw_dir : "/");
}

void PutVolume(std::string& out, uint32_t volume) {
  for (int i = 0; i < 4; ++i) out += char((volume >> (8 * i)) & 0xFF);
}

// Closes the file on every way out.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

// One line of the file without its line feed; false at the end of the
// file. cut: the line ended without a line feed.
bool ReadLine(FILE* file, std::string& line, bool& cut) {
  line.clear();
  cut = false;
  int c = std::getc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line += char(c);
    c = std::getc(file);
  }
  cut = c == EOF;
  return true;
}

}  // namespace

Westring TreeDataFilePath(bool create) {
  Westring directory = g_settings.treeDir;
  directory.Trim();
  if (!directory.IsEmpty()) {
    if (directory.Length() > 1) directory.RemoveTrailingSlash();
    directory.AddTrailingSlash();
    return directory + L"vk2tree.dat";
  }
  // The user data directory is made only when something is to be written
  // into it.
  if (create) return UserDataDirectory() + L"/vktree.dat";
  Westring home = HomeDirectory();
  home.AddTrailingSlash();
  return home + L".vkl/vktree.dat";
}

TreeFileResult LoadTreeFile(CTree& tree, const Westring& path, bool expandAll) {
  FileCloser closer{std::fopen(ToUtf8(path).c_str(), "rbe")};
  FILE* file = closer.file;
  tree.Reset();
  if (!file) return kTreeFileMissing;
  unsigned char header[4];
  if (std::fread(header, 1, 4, file) != 4) return kTreeFileForeign;
  const uint32_t volume = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                          uint32_t(header[3]) << 24;
  if (volume != tree.Volume()) return kTreeFileForeign;

  // The nodes from the root to the last one read, with the levels the
  // file gave them: a later line climbs this chain to find its parent.
  struct Step {
    int fileLevel;
    CTreeNode* node;
  };
  std::vector<Step> chain;
  TreeFileResult result = kTreeFileLoaded;
  std::string line;
  bool cut = false;
  while (ReadLine(file, line, cut)) {
    const int level = line.empty() ? -1 : int(static_cast<unsigned char>(line[0])) - '0';
    if (level < 0 || level > kMaxTreeLevel || cut) {
      result = kTreeFileDamaged;
      break;
    }
    std::string name = line.substr(1);
    if (name.size() > size_t(kMaxTreeLineName)) name.resize(kMaxTreeLineName);
    if (chain.empty()) {
      // The root keeps the tree's own name: its first character would be
      // the drive character, and the rest is the root's path.
      CTreeNode* root = tree.Root();
      root->expanded = 1;
      chain.push_back({level, root});
      continue;
    }
    while (!chain.empty() && chain.back().fileLevel >= level) chain.pop_back();
    const Westring wide = PathFromBytes(name.c_str(), int(name.size()));
    CTreeNode* made = nullptr;
    if (!chain.empty() && name.find('\0') == std::string::npos)
      made = tree.AddChild(chain.back().node, wide.c_str(), wide.Length(), expandAll);
    // A second root, an empty name or one with '/' in it: what follows
    // cannot be placed.
    if (!made) {
      result = kTreeFileDamaged;
      break;
    }
    chain.push_back({level, made});
  }
  // The views list siblings in name order, whoever wrote the file.
  tree.SortChildren();
  // Damage before the first directory leaves nothing worth keeping: the
  // tree stays unloaded, so that the tree view scans it anew.
  const bool anything = tree.Root()->child != nullptr || (result == kTreeFileLoaded && !chain.empty());
  tree.SetLoaded(anything);
  tree.SetModified(anything && result == kTreeFileDamaged);
  return result;
}

int SaveTreeFile(CTree& tree, const Westring& path) {
  tree.SortChildren();
  std::string data;
  data.reserve(tree.NodeCount() * 16 + 8);
  PutVolume(data, tree.Volume());
  for (const CTreeNode* n = tree.Root(); n; n = n->NextInOrder(false)) {
    data += char('0' + n->level);
    const Estring name = Utf8Encode(n->name, -1);
    data.append(name.c_str(), size_t(name.Length()));
    data += '\n';
  }

  // A file that was there keeps its permissions; a new one is made as any
  // other data file the user makes.
  const int error = ReplaceFile(path, [&](StdFile& out) { out.Write(data.data(), int(data.size())); });
  if (error != 0) return error;
  tree.SetModified(false);
  return 0;
}
