#include "panels/link_target_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/utf8.h"

const TLinkTarget* CLinkTargetCache::Lookup(const Westring& path) {
  if (const TLinkTarget* known = Find(path)) return known;
  const Estring bytes = ToUtf8(path);
  // A target may be longer than PATH_MAX on some file systems; readlink
  // cuts silently, so grow until the answer leaves room to spare.
  std::vector<char> buffer(256);
  ssize_t length = 0;
  for (;;) {
    length = readlink(bytes.c_str(), buffer.data(), buffer.size());
    if (length < 0) return nullptr;
    if (static_cast<size_t>(length) < buffer.size() || buffer.size() >= (1u << 20)) break;
    buffer.resize(buffer.size() * 4);
  }
  struct stat target {};
  auto* item = new TLinkTarget{path, Westring(), stat(bytes.c_str(), &target) == 0};
  item->target = PathFromBytes(buffer.data(), static_cast<int>(length));
  if (Insert(item) != 0) {
    delete item;
    return Find(path);
  }
  return item;
}
