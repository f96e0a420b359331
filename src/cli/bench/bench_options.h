#pragma once
// What `zsprite bench` is asked to do, apart from how the arguments were spelled, and the work.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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
  std::string threads;  // "N" or, with --compare, "N,M,..."; empty: not given (1)
  std::string size;     // "WxH"; empty: not given (the window's 800x600)
  bool err_is_terminal = false;  // long work keeps a progress line on stderr
};

constexpr int32_t max_bench_threads = 256;
constexpr int32_t max_screen_side = 16384;

// The thread counts of --threads ("2", "1,2,4"; 0 = one per core), or false for any other text.
bool parse_thread_counts(const std::string& text, std::vector<int32_t>* counts);
// The screen of --size ("1920x1080"), or false for any other text.
bool parse_screen_size(const std::string& text, int32_t* width, int32_t* height);

constexpr int default_compare_rounds = 5;

// Empty, or the usage error of a combination of options that does not go together, or of a
// --simd name that is not a kernel level.
std::string bench_options_problem(const BenchOptions& options);

// Runs what the options ask for. The options are taken as valid (see bench_options_problem);
// a ZSPRITE_SIMD naming no level is still refused here, with exit_usage.
int run_bench(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zsprite::cli
