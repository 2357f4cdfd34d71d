#pragma once
// A real temporary directory for one test (or one fixture), removed with
// everything below it when it goes, and small helpers that put files in it
// and read them back.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "core/westring.h"

// Removes name below the directory parentFd refers to, and everything below
// it, by name relative to each directory's descriptor, so that trees deeper
// than PATH_MAX go too; directories a test made unreadable are opened up
// first.
inline void RemoveTreeAt(int parentFd, const char* name) {
  struct stat status;
  if (fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    fchmodat(parentFd, name, 0700, 0);
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      DIR* dir = fdopendir(fd);
      std::vector<std::string> names;
      while (const dirent* d = readdir(dir))
        if (std::string(d->d_name) != "." && std::string(d->d_name) != "..") names.push_back(d->d_name);
      for (const std::string& child : names) RemoveTreeAt(dirfd(dir), child.c_str());
      closedir(dir);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
  } else {
    unlinkat(parentFd, name, 0);
  }
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vkl-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/nonexistent";
  }
  ~TempDir() { RemoveTreeAt(AT_FDCWD, path_.c_str()); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  Westring Wide() const { return FromUtf8(Estring(path_.c_str())); }
  Westring Wide(const std::string& name) const { return FromUtf8(Estring((*this / name).c_str())); }

  // A file of size bytes (sparse), optionally with a modification time.
  void File(const std::string& name, off_t size = 0, time_t seconds = 0, long nanoseconds = 0) const {
    const std::string path = *this / name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
    if (seconds != 0) {
      const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
  }
  void Dir(const std::string& name) const { ASSERT_EQ(mkdir((*this / name).c_str(), 0755), 0) << name; }
  void Link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(symlink(target.c_str(), (*this / name).c_str()), 0) << name;
  }
  void Remove(const std::string& name) const { RemoveTreeAt(AT_FDCWD, (*this / name).c_str()); }

  // Writes bytes to name and returns its wide path.
  Westring Put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return Wide(name);
  }
  void Append(const std::string& name, const std::string& bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::app);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string path_;
};
