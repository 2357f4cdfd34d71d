#pragma once
// For readers that take a file name: each input is written to a file in a
// private directory, on the memory file system when there is one, and the
// directory goes at exit.

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The directory, made on first use; empty when it cannot be made.
inline const std::string& FuzzDirectory() {
  static const std::string directory = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/vkl-fuzz-XXXXXX" : "/tmp/vkl-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return std::string();
    static std::string made;
    made = pattern;
    atexit([] {
      nftw(
          made.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
          FTW_DEPTH | FTW_PHYS);
    });
    return pattern;
  }();
  return directory;
}

// FuzzDirectory()/name, holding exactly the bytes; empty when it cannot be
// written.
inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  if (FuzzDirectory().empty()) return std::string();
  const std::string path = FuzzDirectory() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::string();
  const bool written = write(fd, data, size) == ssize_t(size);
  close(fd);
  return written ? path : std::string();
}
