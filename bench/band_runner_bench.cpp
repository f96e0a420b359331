// What the band runner costs and gains: an empty run, a 10-microsecond section of arithmetic
// and the flatten of a whole z-layer (paste_zlayer2layer, 800 x 600 and 1920 x 1080), each
// called directly and through a runner of 1 and 2 threads. Times are wall-clock (several
// threads work); after the runs a table gives each one's median beside the direct call's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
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

// Each step needs the result of the one before, so the loop can't be split into parallel lanes and
// its time grows with dy. The start value depends on y0, so bands return other values than one
// whole call; only the amount of work is comparable. Unsigned overflow wraps by definition.
uint64_t section_rows(int32_t y0, int32_t dy) {
  uint64_t x = uint64_t(y0) + 1;
  for (int64_t i = 0; i < int64_t{dy} * section_steps_per_row; ++i)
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

// Wall-clock time is needed because the main thread's CPU time would leave out work done by other
// threads.
BENCHMARK(BM_empty_run)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_section_direct)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_section_runner)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flatten_direct)
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// Two products, not one, so that 800 is never paired with 1080: four cases in all.
BENCHMARK(BM_flatten_runner)
    ->ArgsProduct({{800}, {600}, {1, 2}})
    ->ArgsProduct({{1920}, {1080}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void print_table(const std::map<std::string, double>& medians) {
  struct Row {
    const char* what;
    const char* measured;
    const char* direct;  // nullptr: no direct call to compare with
  };
  // These strings must equal the keys MedianReporter::name_of builds, function and arguments
  // without the real-time suffix. A misspelt runner name silently drops its row.
  const Row rows[] = {
      {"empty run, 1 thread", "BM_empty_run/1", nullptr},
      {"empty run, 2 threads", "BM_empty_run/2", nullptr},
      {"10 us section, 1 thread", "BM_section_runner/1", "BM_section_direct"},
      {"10 us section, 2 threads", "BM_section_runner/2", "BM_section_direct"},
      {"flatten 800x600, 1 thread", "BM_flatten_runner/800/600/1", "BM_flatten_direct/800/600"},
      {"flatten 800x600, 2 threads", "BM_flatten_runner/800/600/2", "BM_flatten_direct/800/600"},
      {"flatten 1920x1080, 1 thread", "BM_flatten_runner/1920/1080/1",
       "BM_flatten_direct/1920/1080"},
      {"flatten 1920x1080, 2 threads", "BM_flatten_runner/1920/1080/2",
       "BM_flatten_direct/1920/1080"},
  };
  std::printf("\n%-30s %12s %12s %9s\n", "median wall time (us)", "runner", "direct", "speed-up");
  for (const Row& r : rows) {
    auto m = medians.find(r.measured);
    if (m == medians.end()) continue;  // filtered out
    auto d = r.direct ? medians.find(r.direct) : medians.end();
    // Also taken when the direct benchmark was filtered out: the runner's time is still printed,
    // with blanks beside it. Otherwise the ratio is direct over runner, so 900 against 500 prints
    // 1.80.
    if (d == medians.end())
      std::printf("%-30s %12.3f %12s %9s\n", r.what, m->second, "", "");
    else
      std::printf("%-30s %12.3f %12.3f %9.2f\n", r.what, m->second, d->second,
                  d->second / m->second);
  }
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  if (!zsprite::initialize_for_medians(argc, argv)) return 1;
  // Must come before the runs, since both section benchmarks have to use the same step count.
  zsprite::calibrate_section();
  zsprite::MedianReporter reporter(zsprite::MedianOf::real_time);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  zsprite::print_table(reporter.medians);
  benchmark::Shutdown();
  return 0;
}
