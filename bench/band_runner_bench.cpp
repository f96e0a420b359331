// What the band runner costs and gains: an empty run, a 10-microsecond section of arithmetic,
// the same section as a chain of five 2-microsecond stages (five runs, or one run of five
// stages), and the flatten of a whole z-layer (paste_zlayer2layer, 800 x 600 and 1920 x 1080), each
// called directly and through a runner of 1, 2, 4, 8 threads and one a core (the counts this
// machine has). Times are wall-clock (several threads work); after the runs a table gives each
// one's median beside the direct call's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "median_reporter.h"
#include "zsprite/band_runner.h"
#include "zsprite/row_views.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

// The section: rows of dependent multiply-adds, as many a row as make 100 rows take about
// 10 microseconds on one thread (measured at start-up).
constexpr int32_t kSectionRows = 100;
// Set once by calibrate_section before the benchmarks run and only read after that, so worker
// threads can share it without a lock.
int64_t section_steps_per_row = 1000;

uint64_t section_rows(int32_t y0, int32_t dy, int64_t parts = 1) {
  uint64_t x = uint64_t(y0) + 1;
  for (int64_t i = 0; i < int64_t{dy} * section_steps_per_row / parts; ++i)
    x = x * 6364136223846793005u + 1442695040888963407u;
  return x;
}

void calibrate_section() {
  using Clock = std::chrono::steady_clock;
  const int64_t trial = 1000;
  section_steps_per_row = trial;
  double best = 1e9;
  // Interruptions can only lengthen a trial, so the shortest of the 50 is nearest to the
  // undisturbed time.
  for (int i = 0; i < 50; ++i) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(section_rows(0, kSectionRows));
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // Scales the trial linearly: if 1000 steps a row took 80 microseconds, 1000 * 10 / 80 gives 125.
  // The floor of 1 keeps the section from becoming empty.
  section_steps_per_row = std::max<int64_t>(1, int64_t(trial * 10.0 / best));
}

// As many rows as threads, in bands of one row, with a body that does nothing: what remains is the
// cost of handing out work and waiting. The runner is built before the loop, so its construction
// is not timed.
void BM_empty_run(benchmark::State& state) {
  BandRunner runner(int32_t(state.range(0)));
  for (auto _ : state) runner.run(runner.threads(), 1, [](int32_t, int32_t) {});
}

void BM_section_direct(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(section_rows(0, kSectionRows));
}

void BM_section_runner(benchmark::State& state) {
  BandRunner runner(int32_t(state.range(0)));
  // The 0 stands where the flatten passes its bytes per row: this section touches no pixel memory.
  const int32_t rows = band_rows(kSectionRows, 0, runner.threads());
  for (auto _ : state)
    runner.run(kSectionRows, rows,
               [](int32_t y0, int32_t dy) { benchmark::DoNotOptimize(section_rows(y0, dy)); });
}

// The section cut into a chain of five stages over the same bands, each a fifth of the work.
constexpr int32_t kChainStages = 5;

void BM_chain_runs(benchmark::State& state) {
  BandRunner runner(int32_t(state.range(0)));
  const int32_t rows = band_rows(kSectionRows, 0, runner.threads());
  for (auto _ : state)
    for (int32_t stage = 0; stage < kChainStages; ++stage)
      runner.run(kSectionRows, rows, [](int32_t y0, int32_t dy) {
        benchmark::DoNotOptimize(section_rows(y0, dy, kChainStages));
      });
}

void BM_chain_stages(benchmark::State& state) {
  BandRunner runner(int32_t(state.range(0)));
  const int32_t rows = band_rows(kSectionRows, 0, runner.threads());
  for (auto _ : state)
    runner.run_stages(
        kSectionRows, rows, kChainStages,
        [](int32_t, int32_t y0, int32_t dy) {
          benchmark::DoNotOptimize(section_rows(y0, dy, kChainStages));
        },
        [](int32_t) {});
}

struct FlattenSurfaces {
  std::unique_ptr<TZLayer> scene;
  std::unique_ptr<TLayer> frame;
  FlattenSurfaces(int32_t dx, int32_t dy)
      : scene(create_zlayer(dx, dy)), frame(create_layer(dx, dy)) {
    // A fixed seed gives the direct and the runner benchmarks the same scene.
    std::mt19937 rng(1);
    for (int64_t i = 0; i < int64_t{dx} * dy; ++i)
      scene->data[i] = (rng() % 200) << 16 | (rng() & 0x7FFF);
    clear_layer(frame.get(), 0);
  }
  // Four bytes read from the scene and two written to the frame per pixel: 800 x 600 counts as
  // 2,880,000 bytes.
  int64_t bytes() const { return int64_t{scene->dx} * scene->dy * 6; }
};

void BM_flatten_direct(benchmark::State& state) {
  FlattenSurfaces s(int32_t(state.range(0)), int32_t(state.range(1)));
  for (auto _ : state) paste_zlayer2layer(0, 0, s.scene.get(), s.frame.get());
  state.SetBytesProcessed(state.iterations() * s.bytes());
}

void BM_flatten_runner(benchmark::State& state) {
  FlattenSurfaces s(int32_t(state.range(0)), int32_t(state.range(1)));
  BandRunner runner(int32_t(state.range(2)));
  const int32_t height = s.scene->dy;
  const int32_t rows = band_rows(height, int64_t{s.scene->dx} * 6, runner.threads());
  for (auto _ : state)
    runner.run(height, rows, [&](int32_t y0, int32_t dy) {
      // The views are locals of each call, so no two bands share one. Both start at row y0, which
      // is why the paste goes to (0, 0) and still lands on the band's own rows.
      auto scene = row_view(*s.scene, y0, dy);
      auto frame = row_view(*s.frame, y0, dy);
      paste_zlayer2layer(0, 0, &scene, &frame);
    });
  state.SetBytesProcessed(state.iterations() * s.bytes());
  state.counters["rows_a_band"] = rows;
}

// 1, 2, 4, 8 and the number of cores, those this machine has.
std::vector<int64_t> thread_counts() {
  const auto cores = static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int64_t> counts;
  for (int64_t n : {1, 2, 4, 8})
    if (n < cores) counts.push_back(n);
  counts.push_back(cores);
  return counts;
}

void register_benchmarks() {
  const std::vector<int64_t> threads = thread_counts();
  auto each = [](benchmark::internal::Benchmark* b) {
    return b->UseRealTime()->Unit(benchmark::kMicrosecond);
  };
  each(benchmark::RegisterBenchmark("BM_empty_run", BM_empty_run)->ArgsProduct({threads}));
  each(benchmark::RegisterBenchmark("BM_section_direct", BM_section_direct));
  each(
      benchmark::RegisterBenchmark("BM_section_runner", BM_section_runner)->ArgsProduct({threads}));
  each(benchmark::RegisterBenchmark("BM_chain_runs", BM_chain_runs)->ArgsProduct({threads}));
  each(benchmark::RegisterBenchmark("BM_chain_stages", BM_chain_stages)->ArgsProduct({threads}));
  each(benchmark::RegisterBenchmark("BM_flatten_direct", BM_flatten_direct)
           ->Args({800, 600})
           ->Args({1920, 1080}));
  each(benchmark::RegisterBenchmark("BM_flatten_runner", BM_flatten_runner)
           ->ArgsProduct({{800}, {600}, threads})
           ->ArgsProduct({{1920}, {1080}, threads}));
}

const char* thread_word(int64_t n) { return n == 1 ? "thread" : "threads"; }

void print_table(const std::map<std::string, double>& medians) {
  std::printf("\n%-32s %12s %12s %9s\n", "median wall time (us)", "runner", "direct", "speed-up");
  auto row = [&](const std::string& what, const std::string& measured, const std::string& direct) {
    auto m = medians.find(measured);
    if (m == medians.end()) return;  // filtered out
    auto d = direct.empty() ? medians.end() : medians.find(direct);
    if (d == medians.end())
      std::printf("%-32s %12.3f %12s %9s\n", what.c_str(), m->second, "", "");
    else
      std::printf("%-32s %12.3f %12.3f %9.2f\n", what.c_str(), m->second, d->second,
                  d->second / m->second);
  };
  const std::vector<int64_t> threads = thread_counts();
  for (int64_t n : threads)
    row("empty run, " + std::to_string(n) + " " + thread_word(n),
        "BM_empty_run/" + std::to_string(n), "");
  // The section whole, then as a chain of stages in two ways, each against the direct call.
  const std::pair<const char*, const char*> sections[] = {
      {"10 us section", "BM_section_runner"},
      {"5 stages as 5 runs", "BM_chain_runs"},
      {"5 stages as 1 run", "BM_chain_stages"},
  };
  for (const auto& [what, name] : sections)
    for (int64_t n : threads)
      row(std::string(what) + ", " + std::to_string(n) + " " + thread_word(n),
          std::string(name) + "/" + std::to_string(n), "BM_section_direct");
  for (const char* size : {"800/600", "1920/1080"}) {
    std::string shown = size;
    shown[shown.find('/')] = 'x';
    for (int64_t n : threads)
      row("flatten " + shown + ", " + std::to_string(n) + " " + thread_word(n),
          "BM_flatten_runner/" + std::string(size) + "/" + std::to_string(n),
          "BM_flatten_direct/" + std::string(size));
  }
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  if (!zsprite::initialize_for_medians(argc, argv)) return 1;
  zsprite::calibrate_section();
  zsprite::register_benchmarks();
  zsprite::MedianReporter reporter(zsprite::MedianOf::real_time);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  zsprite::print_table(reporter.medians);
  benchmark::Shutdown();
  return 0;
}
