// The surface operations on 800 x 600 surfaces, side by side with the C library's block store
// and block copy of the same bytes, and the scene's 3000 24 x 24 stamps vectorised against the
// scalar kernels. After the runs a table gives each operation's median time as a ratio of its
// baseline's median in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "zsprite/cpu.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

// Rows of a platform bitmap stored bottom-up, 4-byte aligned, like a 16-bit screen bitmap.
class ScreenBitmap : public Bitmap16 {
 public:
  ScreenBitmap() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}
  int32_t width() const override { return kWidth; }
  int32_t height() const override { return kHeight; }
  uint16_t* row(int32_t i) override {
    return pixels_.data() + static_cast<size_t>(kHeight - 1 - i) * kWidth;
  }

 private:
  std::vector<uint16_t> pixels_;
};

void fill_pixels(TLayer& layer, unsigned seed, int zero_in) {
  std::mt19937 rng(seed);
  auto* p = layer.data;
  for (int64_t i = 0; i < int64_t{layer.pitch} / 2 * layer.dy; ++i)
    p[i] = rng() % zero_in == 0 ? 0 : static_cast<uint16_t>(rng() | 1);
}

void fill_entries(TZLayer& zlayer, unsigned seed) {
  std::mt19937 rng(seed);
  for (int64_t i = 0; i < int64_t{zlayer.dx} * zlayer.dy; ++i)
    zlayer.data[i] = rng() % 8 == 0 ? 0 : (rng() % 200) << 16 | (rng() & 0x7FFF);
}

void set_bytes(benchmark::State& state, int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
}

// clear_layer against memset of the same bytes.
void BM_clear_layer(benchmark::State& state) {
  auto layer = create_layer(kWidth, kHeight);
  for (auto _ : state) {
    clear_layer(layer.get(), 0x3DEF);
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{layer->pitch} * layer->dy);
}
void BM_memset_layer(benchmark::State& state) {
  auto layer = create_layer(kWidth, kHeight);
  for (auto _ : state) {
    std::memset(layer->data, 0x3D, static_cast<size_t>(layer->pitch) * layer->dy);
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{layer->pitch} * layer->dy);
}

// paste_layer2win against memcpy of the same rows into the same bitmap.
void BM_paste_layer2win(benchmark::State& state) {
  auto layer = create_layer(kWidth, kHeight);
  fill_pixels(*layer, 1, 4);
  ScreenBitmap screen;
  auto win = create_win(screen);
  for (auto _ : state) {
    paste_layer2win(layer.get(), win.get());
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{kWidth} * 2 * kHeight);
}
void BM_memcpy_rows(benchmark::State& state) {
  auto layer = create_layer(kWidth, kHeight);
  fill_pixels(*layer, 1, 4);
  ScreenBitmap screen;
  auto win = create_win(screen);
  for (auto _ : state) {
    for (int32_t i = 0; i < kHeight; ++i)
      std::memcpy(win->rows[static_cast<size_t>(i)],
                  reinterpret_cast<unsigned char*>(layer->data) + int64_t{i} * layer->pitch,
                  kWidth * 2);
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{kWidth} * 2 * kHeight);
}

// Full-size merge, and memcpy of the destination's bytes.
void BM_paste_zlayer2zlayer(benchmark::State& state) {
  auto source = create_zlayer(kWidth, kHeight);
  auto dest = create_zlayer(kWidth, kHeight);
  fill_entries(*source, 2);
  fill_entries(*dest, 3);
  for (auto _ : state) {
    paste_zlayer2zlayer(0, 0, source.get(), dest.get());
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{kWidth} * 4 * kHeight);
}
void BM_memcpy_zlayer(benchmark::State& state) {
  auto source = create_zlayer(kWidth, kHeight);
  auto dest = create_zlayer(kWidth, kHeight);
  fill_entries(*source, 2);
  for (auto _ : state) {
    std::memcpy(dest->data, source->data, static_cast<size_t>(dest->pitch) * dest->dy);
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{kWidth} * 4 * kHeight);
}

// Full-size flattening; its baseline is memcpy of the source's bytes, BM_memcpy_zlayer.
void BM_paste_zlayer2layer(benchmark::State& state) {
  auto source = create_zlayer(kWidth, kHeight);
  auto frame = create_layer(kWidth, kHeight);
  fill_entries(*source, 4);
  for (auto _ : state) {
    paste_zlayer2layer(0, 0, source.get(), frame.get());
    benchmark::ClobberMemory();
  }
  set_bytes(state, int64_t{kWidth} * 4 * kHeight);
}

// The scene's ground stage: 3000 stamps of a 24 x 24 sprite (opaque inside a disc,
// transparent outside) at random places and depths 0 to 199 into a window-size z-layer that
// holds a background at depth 1. The z-layer is restored, untimed, before each pass, so every
// pass does the same work. state.range(0) is the SimdLevel; state.range(1) the side of the
// square of top-left corners: the whole window as in the scene, or a small corner whose
// entries stay in the level-2 cache, which shows the kernels without the memory traffic.
void BM_stamps(benchmark::State& state) {
  ScopedSimdLevel level(static_cast<SimdLevel>(state.range(0)));
  const auto spread = static_cast<uint32_t>(state.range(1));
  state.SetLabel(simd_level_name(simd_level()));

  auto sprite = create_layer(24, 24);
  std::mt19937 rng(5);
  for (int32_t r = 0; r < 24; ++r)
    for (int32_t c = 0; c < 24; ++c) {
      int32_t dx = 2 * c - 23, dy = 2 * r - 23;
      sprite->data[r * 24 + c] =
          dx * dx + dy * dy <= 23 * 23 ? static_cast<uint16_t>(rng() | 1) : 0;
    }
  struct Stamp {
    int32_t x, y;
    uint16_t z;
  };
  std::vector<Stamp> stamps(3000);
  for (Stamp& s : stamps) {
    s.z = static_cast<uint16_t>(rng() % 200);
    s.y = static_cast<int32_t>(rng() % std::min<uint32_t>(spread, kHeight - 24));
    s.x = static_cast<int32_t>(rng() % std::min<uint32_t>(spread, kWidth - 24));
  }
  auto background = create_layer(kWidth, kHeight);
  fill_pixels(*background, 6, 16);
  auto scene = create_zlayer(kWidth, kHeight);
  clear_zlayer(scene.get(), 0, 0, 0);
  paste_layer2zlayer(0, 0, background.get(), 1, scene.get());
  auto ground = create_zlayer(kWidth, kHeight);
  const size_t scene_bytes = static_cast<size_t>(scene->pitch) * scene->dy;
  std::memcpy(ground->data, scene->data, scene_bytes);

  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(scene->data, ground->data, scene_bytes);
    state.ResumeTiming();
    for (const Stamp& s : stamps) paste_layer2zlayer(s.x, s.y, sprite.get(), s.z, scene.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3000);
}

BENCHMARK(BM_memset_layer);
BENCHMARK(BM_clear_layer);
BENCHMARK(BM_memcpy_rows);
BENCHMARK(BM_paste_layer2win);
BENCHMARK(BM_memcpy_zlayer);
BENCHMARK(BM_paste_zlayer2zlayer);
BENCHMARK(BM_paste_zlayer2layer);
// Every level the processor has (the other operations run at the level in force, which
// ZSPRITE_SIMD lowers).
std::vector<int64_t> every_level() {
  std::vector<int64_t> out;
  for (SimdLevel level : supported_simd_levels()) out.push_back(static_cast<int64_t>(level));
  return out;
}
BENCHMARK(BM_stamps)->ArgsProduct({every_level(), {kWidth, 40}})->Unit(benchmark::kMicrosecond);

struct Ratio {
  const char* what;
  const char* measured;
  const char* baseline;
  const char* target;
};

void print_ratios(const std::map<std::string, double>& medians) {
  const std::string best = std::to_string(static_cast<int>(detected_simd_level()));
  const std::string stamps_best = "BM_stamps/" + best + "/800",
                    stamps_best_40 = "BM_stamps/" + best + "/40";
  const Ratio ratios[] = {
      {"clear_layer / memset", "BM_clear_layer", "BM_memset_layer", "<= 1.05"},
      {"paste_layer2win / memcpy of rows", "BM_paste_layer2win", "BM_memcpy_rows", "<= 1.05"},
      {"paste_zlayer2zlayer / memcpy of dest", "BM_paste_zlayer2zlayer", "BM_memcpy_zlayer",
       "<= 1.05"},
      {"paste_zlayer2layer / memcpy of source", "BM_paste_zlayer2layer", "BM_memcpy_zlayer",
       "<= 0.75"},
      {"stamps scalar / vectorised", "BM_stamps/0/800", stamps_best.c_str(), ">= 4"},
      {"  the same, corners within 40 x 40", "BM_stamps/0/40", stamps_best_40.c_str(),
       "(no target)"},
  };
  std::printf("\n%-40s %8s  %s\n", "ratio of median CPU times", "measured", "target");
  for (const Ratio& r : ratios) {
    auto m = medians.find(r.measured), b = medians.find(r.baseline);
    if (m == medians.end() || b == medians.end()) continue;  // filtered out
    std::printf("%-40s %8.3f  %s\n", r.what, m->second / b->second, r.target);
  }
  std::printf("vectorised level: %s\n", simd_level_name(detected_simd_level()));
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  if (!zsprite::initialize_for_medians(argc, argv)) return 1;
  zsprite::MedianReporter reporter(zsprite::MedianOf::cpu_time);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  zsprite::print_ratios(reporter.medians);
  benchmark::Shutdown();
  return 0;
}
