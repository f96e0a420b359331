#pragma once
// What pack, info and render share around their work: --help, the usage error and the
// one-line failure, each naming the command.
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"

namespace zsprite::cli {

inline bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

inline int usage_error(std::ostream& err, const char* command, const std::string& problem, const char* usage) {
  err << "zsprite " << command << ": " << problem << "\n" << usage;
  return exit_usage;
}

inline int failure(std::ostream& err, const char* command, const std::string& why) {
  err << "zsprite " << command << ": " << why << "\n";
  return exit_failure;
}

}  // namespace zsprite::cli
