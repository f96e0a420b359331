#pragma once
// What `zsprite bench` is asked to do, apart from how the arguments were spelled, and the work.
#include <ostream>
#include <string>

namespace zsprite::cli {

struct BenchOptions {
  std::string data_dir;
  int runs = 0;  // 0: not given (one run)
  bool rgb565 = false;
  std::string png, dump_frame;
  bool json = false;
  std::string simd;      // a kernel level name; empty: ZSPRITE_SIMD, else the best level
  bool per_run = false;  // report lines of each run's own seconds instead of running totals
  bool compare = false;  // every kernel level in turn, then a table (or JSON) of them
  int rounds = 0;        // 0: not given (5); with --compare only
  std::string chart;     // with --compare: .png or .svg
  std::string frames_dir;
};

constexpr int default_compare_rounds = 5;

// Empty, or the usage error of a combination of options that does not go together, or of a
// --simd name that is not a kernel level.
std::string bench_options_problem(const BenchOptions& options);

// Runs what the options ask for. The options are taken as valid (see bench_options_problem);
// a ZSPRITE_SIMD naming no level is still refused here, with exit_usage.
int run_bench(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zsprite::cli
