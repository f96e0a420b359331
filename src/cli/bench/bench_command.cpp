// zsprite bench: its options; the work is run_bench() (bench_run.cpp).
#include <cstdint>
#include <string>

#include "bench_options.h"
#include "cli.h"
#include "command.h"
#include "zsprite/cpu.h"

namespace zsprite::cli {
namespace {

// Binds the options of the bench command to the fields of one BenchOptions and starts the
// benchmark with them. define() must run before the command line is parsed, as parsing is what
// fills the fields; run() reads them afterwards. run() first turns a combination that does not go
// together into a usage error, and only then passes the options and both output streams to
// run_bench(), whose result becomes the exit status.
class BenchCommand : public Command {
 public:
  const char* name() const override { return "bench"; }
  const char* description() const override {
    return "Runs the benchmark headless: set-up, then N presses of the window's button; or "
           "compares every kernel level, or thread counts";
  }

  // An option that is not given leaves its field as BenchOptions initialised it, so 0 or an empty
  // string there means "not given" and the defaults named in the help texts are applied later.
  void define(CLI::App& app) override {
    app.add_option("--data", options_.data_dir,
                   "Directory of arab.gmx, arab.p16 and ground.bmp (default: here)")
        ->type_name("DIR");
    // The lower bound of 1 keeps 0 free to mean that the option was absent.
    app.add_option("--runs", options_.runs,
                   "Presses of the button (at least 1), each printing its report line")
        ->type_name("N")
        ->check(whole_number(1, INT32_MAX));
    app.add_flag("--rgb565", options_.rgb565, "5-6-5 pixels instead of 5-5-5");
    // Kept as text here; a name that is no kernel level is refused by bench_options_problem() in
    // run().
    app.add_option("--simd", options_.simd,
                   std::string("Kernel level: ") + simd_level_names +
                       " (default: ZSPRITE_SIMD, else the best); with --compare and several "
                       "--threads, the level they are compared at")
        ->type_name("LEVEL");
    // A string, not a number, because the same option takes one count or a comma-separated list;
    // parse_thread_counts() reads both forms.
    app.add_option("--threads", options_.threads,
                   "Threads that render each frame, the caller included (default 1; 0: one per "
                   "core); with --compare a list such as 1,2,4 compares thread counts")
        ->type_name("N[,N...]");
    app.add_option("--size", options_.size,
                   "Screen of WIDTHxHEIGHT pixels instead of the window's 800x600; the background "
                   "is repeated across a larger one")
        ->type_name("WxH");
    app.add_flag("--per-run", options_.per_run,
                 "Each report line holds its own run's seconds, not the totals");
    app.add_option(
           "--png", options_.png,
           "Writes the final screen as an image in the format of the extension (.png, .bmp, .jpg, "
           ".ppm, .tga; PNG without one); - for PNG on standard output")
        ->type_name("FILE");
    app.add_option(
           "--dump-frame", options_.dump_frame,
           "Writes the final screen as raw little-endian 16-bit pixels, top row first; - for "
           "standard output")
        ->type_name("FILE");
    app.add_option(
           "--frames", options_.frames_dir,
           "Writes every frame as DIR/frame-001.png...; the timings are then not comparable")
        ->type_name("DIR");
    app.add_flag("--json", options_.json,
                 "One JSON object of each run's seconds per stage instead of the reports");
    app.add_flag("--compare", options_.compare,
                 "Runs every kernel level (or every count of --threads N,M,...) in turn, --rounds "
                 "times, and prints a table of them");
    // As with --runs, 0 cannot be asked for, so a field of 0 stands for default_compare_rounds.
    app.add_option("--rounds", options_.rounds,
                   "With --compare: rounds of runs (at least 1; default 5)")
        ->type_name("K")
        ->check(whole_number(1, INT32_MAX));
    app.add_option("--chart", options_.chart,
                   "With --compare: a bar chart of the stages by variant, SVG by the .svg name, else "
                   "an image in the format of the extension (PNG without one)")
        ->type_name("FILE.png|FILE.svg");
  }

  int run(const Context& context) override {
    // Checks that need several options at once happen here, after parsing, and before any
    // benchmark work starts.
    if (std::string problem = bench_options_problem(options_); !problem.empty())
      return context.usage_error(problem);
    // The one field set here that no option fills: it comes from the caller's context and decides
    // whether long work shows a progress line.
    options_.err_is_terminal = context.err_is_terminal;
    return run_bench(options_, context.out, context.err);
  }

 private:
  // A member rather than a local of define(), because the parser writes through references to
  // these fields after define() has returned.
  BenchOptions options_;
};

}  // namespace

std::unique_ptr<Command> make_bench_command() { return std::make_unique<BenchCommand>(); }

}  // namespace zsprite::cli
