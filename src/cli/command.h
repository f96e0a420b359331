#pragma once
// One subcommand of `zsprite`: its options are declared on its own CLI11 app and bound to the
// command's members, so the usage line, --help and the parse all come from one declaration.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "cli.h"

namespace zsprite::cli {

// What a command's work sees: the streams, and the usage line for the errors found after the
// parse (an option that does not apply to the encoding, ...).
struct Context {
  std::string command;  // "pack"
  std::string usage;    // "usage: zsprite pack ...\n"
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // long work shows a progress line on err (progress_line.h)

  int usage_error(const std::string& problem) const {
    err << "zsprite " << command << ": " << problem << "\n" << usage;
    return exit_usage;
  }
  int failure(const std::string& why) const {
    err << "zsprite " << command << ": " << why << "\n";
    return exit_failure;
  }
  void warning(const std::string& what) const {
    err << "zsprite " << command << ": warning: " << what << "\n";
  }
};

class Command {
 public:
  virtual ~Command() = default;
  virtual const char* name() const = 0;
  virtual const char* description() const = 0;  // one line, for the command list
  // Declares the options and arguments on app, which already carries the name, the one-line
  // description and --help.
  virtual void define(CLI::App& app) = 0;
  // Runs after a parse that CLI11 accepted; returns the exit status.
  virtual int run(const Context& context) = 0;
};

// The check of an option that takes a count: a whole decimal number from low to high, nothing
// else. Its refusal names the text and the range ("'abc' is not a whole number of 1 or more").
CLI::Validator whole_number(int64_t low, int64_t high);

std::unique_ptr<Command> make_bench_command();
std::unique_ptr<Command> make_sample_command();
std::unique_ptr<Command> make_pack_command();
std::unique_ptr<Command> make_unpack_command();
std::unique_ptr<Command> make_info_command();
std::unique_ptr<Command> make_render_command();
#ifdef ZSPRITE_FREETYPE
std::unique_ptr<Command> make_font_command();  // built with FreeType only
#endif

// The version `zsprite --version` prints.
std::string version_text();

}  // namespace zsprite::cli
