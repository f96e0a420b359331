#pragma once
// The drawing benchmarks' counting mode, for instruction counts where the processor is only
// emulated (qemu-user, counted by insn-count): `--count=N` runs every benchmark the filter
// selects for exactly N iterations, none added by the timer, and reports the destination
// pixels one iteration draws (the counter `pixels`). Two runs with different N give the
// instructions of one iteration without the set-up's:
//   insn-count --diff 1 3 -- peers_bench --count={} --benchmark_filter='^family_short/zsprite_X$'
// instructions per destination pixel = that figure / pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace counting {

inline int& iterations() {
  static int n = 0;  // 0: timing, as usual
  return n;
}

// Takes --count=N out of the arguments (before benchmark::Initialize, which refuses options
// it does not know); exits with a message for a count that is not a positive number.
inline void take_count_option(int* argc, char** argv) {
  int kept = 1;
  for (int k = 1; k < *argc; ++k) {
    if (std::strncmp(argv[k], "--count=", 8) != 0) {
      argv[kept++] = argv[k];
      continue;
    }
    char* end = nullptr;
    const long n = std::strtol(argv[k] + 8, &end, 10);
    if (end == argv[k] + 8 || *end || n < 1 || n > 1000000) {
      std::fprintf(stderr, "%s: --count takes a number of iterations from 1 to 1000000, not '%s'\n",
                   argv[0], argv[k] + 8);
      std::exit(2);
    }
    iterations() = int(n);
  }
  *argc = kept;
  argv[kept] = nullptr;
}

// RegisterBenchmark, with the fixed number of iterations in counting mode.
inline benchmark::internal::Benchmark* add(const std::string& name,
                                           std::function<void(benchmark::State&)> run) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
      name.c_str(), [run](benchmark::State& state) { run(state); });
  if (iterations() > 0) b->Iterations(iterations());
  return b;
}

// In counting mode, the destination pixels of one iteration, beside the rates.
inline void report_pixels(benchmark::State& state, double pixels_per_iteration) {
  if (iterations() > 0) state.counters["pixels"] = pixels_per_iteration;
}

}  // namespace counting
