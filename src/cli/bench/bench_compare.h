#pragma once
// The benchmark run under several variants (kernel levels, engine switches) in one process:
// the variants take turns, round after round, each run starting from the same scene, so that
// a slow spell of a loaded machine falls on all of them instead of on one.
#include <functional>
#include <string>
#include <vector>

#include "benchmark.h"
#include "zsprite/cpu.h"

namespace zsprite::cli {

// One way of running the benchmark. set_up runs before each of its runs and sets everything
// the variant chooses (the kernel level at least); tear_down, if any, runs after each run and
// undoes what set_up changed beyond the level, which the runner restores itself.
struct Variant {
  std::string name;
  std::function<void()> set_up;
  std::function<void()> tear_down = {};
  std::string description = {};  // what a name does not say, for the chart's legend; or empty
};

// One variant per kernel level this processor has, from scalar up, then the best level with
// the drawing forms off.
std::vector<Variant> level_variants();

// One variant per thread count, in the order given, each at `level`: "1 thread", "2 threads".
std::vector<Variant> thread_variants(Benchmark& benchmark, SimdLevel level,
                                     const std::vector<int32_t>& counts);

struct Spread {
  double median = 0, min = 0, max = 0;
};
// The median (of the middle two for an even count), smallest and largest; zeros when empty.
Spread spread_of(std::vector<double> values);

struct VariantTimes {
  std::string name;
  std::string description;  // the variant's
  std::vector<std::vector<double>> stage_seconds;  // [stage][round]: that run's own seconds
  std::vector<double> run_seconds;                 // [round]: the whole run, set-up steps included
};

struct Comparison {
  int rounds = 0;
  std::string
      what;  // what the variants are and where they ran: "kernel levels on 1 thread, 800x600"
  bool threads_vary = false;        // the variants are thread counts
  std::vector<std::string> stages;  // in the report's order
  std::vector<VariantTimes> variants;
};

// Runs `benchmark` (already set up) `rounds` times under each variant, in turn; each counted
// run follows uncounted ones of the same variant (for 100 ms, at least one), so that it starts
// with the caches (and, with several threads, each core's rows) as that variant leaves them
// and with processors that are awake. Each run starts from the random state and the obj_layer
// pixels that the benchmark had when this was called, so every variant paints
// the same frames. after_run, if given, sees the screen after each counted run. The kernel
// level, the thread count and the random state are restored at the end. An exception of a run ends
// the work.
Comparison compare_variants(Benchmark& benchmark, const std::vector<Variant>& variants, int rounds,
                            const std::function<void(const Variant&, int round)>& after_run = {});

}  // namespace zsprite::cli
