// The whole scene of the window and `zsprite bench` (src/scene): one press of its button, 30
// frames of 800 x 600, an iteration, on one thread, at every kernel level this processor has, on
// two sets of pictures: the sample set as 'X' and the same pictures as 'A'. The background is
// made here (no file is read), the same for every case. In counting mode (--count=N,
// counting.h) each case selected runs N presses, for instruction counts under qemu-user:
//   insn-count --arch aarch64 --diff 1 2 -- scene_bench --count={} --benchmark_filter='^scene/X/neon/'
// gives the instructions of one press (the counter `pixels` is the frames' pixels of a press).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmark.h"
#include "counting.h"
#include "perf.h"
#include "sample_data.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/memory_bitmap.h"

namespace zsprite {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

// Pixels owned by the bitmap that shows them.
struct OwnedBitmap16 {
  std::vector<uint16_t> pixels;
  MemoryBitmap16 bitmap;
  OwnedBitmap16(int32_t w, int32_t h)
      : pixels(size_t(w) * size_t(h)), bitmap(pixels.data(), w, h, 2 * w) {}
};

// A background of diagonal bands: every pixel set, none of them the key colour's pattern.
std::unique_ptr<Bitmap16> background(const std::string&, int32_t w, int32_t h) {
  struct Owned : Bitmap16 {
    OwnedBitmap16 own;
    Owned(int32_t w, int32_t h) : own(w, h) {}
    int32_t width() const override { return own.bitmap.width(); }
    int32_t height() const override { return own.bitmap.height(); }
    uint16_t* row(int32_t i) override { return own.bitmap.row(i); }
  };
  auto b = std::make_unique<Owned>(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->row(y)[x] = uint16_t((x * 7 + y * 13 + (x ^ y)) & 0x7FFF);
  return b;
}

// The sample set of one encoding, written where the scene's set-up looks for it.
std::string sample_dir(char encoding) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zsprite-scene-bench-" + std::string(1, encoding));
  std::filesystem::create_directories(dir);
  const SampleData data = make_sample_data(encoding);
  std::ofstream(dir / "arab.gmx", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.pic_set.data()), std::streamsize(data.pic_set.size()));
  std::ofstream(dir / "arab.p16", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.palette.data()), std::streamsize(data.palette.size()));
  return dir.string();
}

void press(benchmark::State& state, const std::string& dir, SimdLevel level) {
  ScopedSimdLevel forced(level);
  OwnedBitmap16 screen(kWidth, kHeight);
  Benchmark scene;
  scene.data_dir = dir;
  scene.set_threads(1);
  scene.set_up(screen.bitmap, background);
  if (!scene.warnings().empty()) {
    state.SkipWithError(scene.warnings().front().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(scene.run());
  counting::report_pixels(state, double(kWidth) * kHeight * 30);
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  using namespace zsprite;
  counting::take_count_option(&argc, argv);
  perf_calibrate_with(3000000000u);  // the scene's own stage timers are not read here
  for (char encoding : {'X', 'A'}) {
    const std::string dir = sample_dir(encoding);
    for (SimdLevel level : supported_simd_levels())
      counting::add(std::string("scene/") + encoding + "/" + simd_level_name(level),
                    [dir, level](benchmark::State& s) { press(s, dir, level); })
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
