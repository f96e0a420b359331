// zsprite bench: its arguments; the work is run_bench().
#include <charconv>
#include <ostream>

#include "bench_options.h"
#include "cli.h"

namespace zsprite::cli {
namespace {

constexpr const char* usage =
    "usage: zsprite bench [--data DIR] [--runs N] [--rgb565] [--simd LEVEL] [--per-run] [--png FILE] "
    "[--dump-frame FILE] [--frames DIR] [--json]\n"
    "       zsprite bench --compare [--rounds K] [--chart FILE.png|FILE.svg] [--data DIR] [--rgb565] "
    "[--json]\n";

// The whole text must be a number: "", "2x", "+3" and anything too big for an int fail. "-3"
// parses but falls to the lower bound. Refusing 0 also keeps it free to mean "not given", which is
// how run_bench() reads runs and rounds.
bool whole_number(const std::string& text, int* into) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *into);
  return ec == std::errc() && end == text.data() + text.size() && *into >= 1;
}

// Returns an empty string, or what is wrong with the arguments.
std::string parse(const std::vector<std::string>& args, BenchOptions* options) {
  // Arguments are taken left to right, and a repeated option overwrites the earlier value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. The value is taken as it stands, which lets "-" through as a file name.
    // Returns false when the option is the last argument.
    auto value = [&](std::string* into) {
      if (i + 1 == args.size()) return false;
      *into = args[++i];
      return true;
    };
    std::string number;
    if (arg == "--data") {
      if (!value(&options->data_dir)) return "--data needs a directory";
    } else if (arg == "--runs") {
      if (!value(&number)) return "--runs needs a number";
      if (!whole_number(number, &options->runs))
        return "--runs needs a whole number of at least 1, not '" + number + "'";
    } else if (arg == "--rounds") {
      if (!value(&number)) return "--rounds needs a number";
      if (!whole_number(number, &options->rounds))
        return "--rounds needs a whole number of at least 1, not '" + number + "'";
    } else if (arg == "--rgb565") {
      options->rgb565 = true;
    } else if (arg == "--simd") {
      if (!value(&options->simd)) return "--simd needs a kernel level";
    } else if (arg == "--per-run") {
      options->per_run = true;
    } else if (arg == "--compare") {
      options->compare = true;
    } else if (arg == "--chart") {
      if (!value(&options->chart)) return "--chart needs a file name";
    } else if (arg == "--frames") {
      if (!value(&options->frames_dir)) return "--frames needs a directory";
    } else if (arg == "--png") {
      if (!value(&options->png)) return "--png needs a file name";
    } else if (arg == "--dump-frame") {
      if (!value(&options->dump_frame)) return "--dump-frame needs a file name";
    } else if (arg == "--json") {
      options->json = true;
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  // Rules that span several options wait until everything is read, so --chart may come before the
  // --compare it needs.
  return bench_options_problem(*options);
}

}  // namespace

// Wrong arguments give the problem, the usage and exit_usage; run_bench() is reached only with
// options that passed every check in parse().
int bench_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BenchOptions options;
  if (std::string problem = parse(args, &options); !problem.empty()) {
    err << "zsprite bench: " << problem << "\n" << usage;
    return exit_usage;
  }
  return run_bench(options, out, err);
}

}  // namespace zsprite::cli
