// Makes a tree of directories nested LEVELS deep, each named "d" and
// holding a small file "f", for fileops_bench.sh. It works through
// directory descriptors: a shell that changes into each level in turn
// takes time that grows with the square of the depth, and cannot go past
// PATH_MAX at all.
//
//   make_deep_tree DIRECTORY LEVELS

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY LEVELS\n", argv[0]);
    return 2;
  }
  const long levels = std::strtol(argv[2], nullptr, 10);
  if (mkdir(argv[1], 0755) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (long level = 0; fd >= 0 && level < levels; ++level) {
    const std::string data = std::to_string(level) + "\n";
    const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || write(file, data.data(), data.size()) != ssize_t(data.size()) || close(file) != 0 ||
        mkdirat(fd, "d", 0755) != 0) {
      std::perror("level");
      return 1;
    }
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  if (fd < 0) {
    std::perror("open");
    return 1;
  }
  close(fd);
  return 0;
}
