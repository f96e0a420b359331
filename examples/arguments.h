#pragma once
// The command line of the examples that take only file names and numbers: --help (or -h)
// prints the usage and what the program does, and exits 0; any other argument that begins
// with '-' is refused with the usage (exit 2) rather than taken for a file name, and so is a
// wrong number of arguments. Shared by the examples; not part of the library.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace example {

struct Usage {
  const char* program;  // "composite"
  const char* forms;    // "[OUT.bmp]"
  const char* about;    // what it does, a few lines ending in '\n'
  int least, most;      // how many arguments it takes
};

inline void print_usage(std::FILE* to, const Usage& usage) {
  std::fprintf(to, "usage: %s %s\n       %s --help\n", usage.program, usage.forms, usage.program);
}

// The arguments, or false with *status the exit status the program should end with.
inline bool parse_arguments(int argc, char** argv, const Usage& usage,
                            std::vector<std::string>* arguments, int* status) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_usage(stdout, usage);
      std::fputs(usage.about, stdout);
      *status = 0;
      return false;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unknown option '%s'\n", usage.program, argv[i]);
      print_usage(stderr, usage);
      *status = 2;
      return false;
    }
    arguments->push_back(argv[i]);
  }
  const int count = static_cast<int>(arguments->size());
  if (count < usage.least || count > usage.most) {
    std::fprintf(stderr, "%s: %s\n", usage.program,
                 count < usage.least ? "too few arguments" : "too many arguments");
    print_usage(stderr, usage);
    *status = 2;
    return false;
  }
  return true;
}

}  // namespace example
