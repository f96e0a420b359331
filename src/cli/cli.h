#pragma once
// The `zsprite` command line as a library, so tests drive it without a process.
#include <iosfwd>
#include <string>
#include <vector>

namespace zsprite::cli {

enum ExitStatus : int { exit_ok = 0, exit_failure = 1, exit_usage = 2 };

// args: everything after the program name ("bench", "--runs", "2", ...). An input named "-"
// is read from in, an output named "-" written to out. err_is_terminal: err shows on a
// terminal, where long work keeps one line of progress (none otherwise).
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool err_is_terminal = false);
// The same with std::cin as the input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zsprite::cli
