#pragma once
// A path put into a command line for /bin/sh as one word, whatever it holds:
// the benchmarks take their work directory from the command line.

#include <string>

namespace bench {

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace bench
