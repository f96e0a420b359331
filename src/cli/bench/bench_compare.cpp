// The benchmark's variants run in turns, round after round, and their times gathered
// (bench_compare.h).
#include "bench_compare.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "perf.h"
#include "random.h"
#include "zsprite/cpu.h"
#include "zsprite/pictures.h"

namespace zsprite::cli {
namespace {

// How long a variant runs uncounted before its counted run: processors that slept through the
// other variants' turns take about that long to come back to speed (on a virtual machine of 15
// processors, a 3840x2160 frame on all of them ran four times as slow after a single
// uncounted run as in a process that ran nothing else).
constexpr auto warm_up_time = std::chrono::milliseconds(100);

// What a run reads besides its data: the generator, and obj_layer, which the run draws its
// first picture into without clearing it.
class SceneState {
 public:
  explicit SceneState(const Benchmark& benchmark) : random_(random_state()) {
    if (const TLayer* obj = benchmark.obj_layer.get(); obj && obj->data)
      obj_pixels_.assign(obj->data, obj->data + bytes(*obj) / 2);
  }
  void restore(Benchmark& benchmark) const {
    set_random_state(random_);
    if (TLayer* obj = benchmark.obj_layer.get(); obj && obj->data && !obj_pixels_.empty())
      std::memcpy(obj->data, obj_pixels_.data(), bytes(*obj));
  }

 private:
  static size_t bytes(const TLayer& layer) {
    return static_cast<size_t>(layer.pitch) * static_cast<size_t>(layer.dy);
  }
  uint32_t random_;
  std::vector<uint16_t> obj_pixels_;
};

}  // namespace

std::vector<Variant> level_variants() {
  std::vector<Variant> variants;
  for (SimdLevel level : supported_simd_levels())
    variants.push_back({simd_level_name(level), [level] { set_simd_level(level); }});
  // The best level once more with every picture drawn from its stream: what the drawing forms
  // are worth in the whole scene.
  const SimdLevel best = detected_simd_level();
  auto forms_were_on = std::make_shared<bool>(true);
  variants.push_back({std::string(simd_level_name(best)) + "-noforms",
                      [best, forms_were_on] {
                        set_simd_level(best);
                        *forms_were_on = drawing_forms();
                        set_drawing_forms(false);
                      },
                      [forms_were_on] { set_drawing_forms(*forms_were_on); },
                      std::string(simd_level_name(best)) +
                          " with every picture drawn from its stream instead of its drawing "
                          "forms: what the forms are worth"});
  return variants;
}

std::vector<Variant> thread_variants(Benchmark& benchmark, SimdLevel level,
                                     const std::vector<int32_t>& counts) {
  std::vector<Variant> variants;
  for (int32_t count : counts)
    variants.push_back(
        {std::to_string(count) + (count == 1 ? " thread" : " threads"), [&benchmark, level, count] {
           set_simd_level(level);
           benchmark.set_threads(count);
         }});
  return variants;
}

Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

Comparison compare_variants(Benchmark& benchmark, const std::vector<Variant>& variants, int rounds,
                            const std::function<void(const Variant&, int round)>& after_run) {
  const SceneState start(benchmark);
  const ScopedSimdLevel saved_level(simd_level());
  const int32_t saved_threads = benchmark.threads();
  Comparison result;
  result.rounds = rounds;
  for (const Variant& variant : variants)
    result.variants.push_back({variant.name, variant.description, {}, {}});

  for (int round = 0; round < rounds; ++round) {
    for (size_t v = 0; v < variants.size(); ++v) {
      const Variant& variant = variants[v];
      variant.set_up();
      // Runs that are not counted, then the counted one, which then finds the caches as this
      // variant leaves them from one run to the next, as a program drawing frame after frame
      // does. A run at two threads right after one at one thread would otherwise begin by
      // moving the rows of the second band from the first core's cache to the second's (and
      // the other way round), which no program that keeps its thread count pays. The uncounted
      // runs go on for warm_up_time, so that processors that idled through the other variants'
      // turns are back at speed.
      auto run_once = [&] {
        start.restore(benchmark);
        try {
          benchmark.run();
        } catch (...) {
          if (variant.tear_down) variant.tear_down();
          start.restore(benchmark);
          benchmark.set_threads(saved_threads);
          throw;
        }
      };
      const auto warm_up_from = std::chrono::steady_clock::now();
      do run_once();
      while (std::chrono::steady_clock::now() - warm_up_from < warm_up_time);
      const PerfSnapshot before = perf_snapshot();
      const auto t0 = std::chrono::steady_clock::now();
      run_once();
      const auto t1 = std::chrono::steady_clock::now();
      const std::vector<std::pair<std::string, double>> stage_times = perf_seconds_since(before);
      const double run_seconds = std::chrono::duration<double>(t1 - t0).count();
      if (variant.tear_down) variant.tear_down();

      if (result.stages.empty())
        for (const auto& stage : stage_times) result.stages.push_back(stage.first);
      VariantTimes& times = result.variants[v];
      times.stage_seconds.resize(result.stages.size());
      for (size_t s = 0; s < result.stages.size() && s < stage_times.size(); ++s)
        times.stage_seconds[s].push_back(stage_times[s].second);
      times.run_seconds.push_back(run_seconds);
      if (after_run) after_run(variant, round);
    }
  }
  start.restore(benchmark);
  benchmark.set_threads(saved_threads);
  return result;
}

}  // namespace zsprite::cli
