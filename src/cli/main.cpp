// The zsprite command: every failure is reported by the command itself, as one line.
#include <unistd.h>

#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  return zsprite::cli::run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout,
                           std::cerr, ::isatty(STDERR_FILENO) == 1);
}
