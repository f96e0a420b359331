// Filled rectangles, lines and the changed rectangles on an 800 x 600 layer, side by side with
// the C library's block store and block copy of the same bytes:
//   - fill_rect against memset of the same rows, on two families of rectangles (2000 small ones
//     of 4-48 pixels a side, 40 large ones of 100-500), and at opacity 16 and 24 vectorised
//     against the scalar kernels;
//   - draw_line on 10-pixel lines in every direction, 500-pixel shallow and 500-pixel steep
//     ones;
//   fills and lines at every level the processor has;
//   - a frame of 10 moving 32 x 32 sprites: the update (their old and new boxes into a
//     DirtyRegion, then paste_layer2win_rects), and the paste alone, against memcpy of the same
//     rectangles' rows, and the bytes it copies against a whole paste_layer2win.
// Before timing, each contender must leave the pixels its baseline leaves. After the runs a
// table gives the ratios of median CPU times in the same run against their targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "zsprite/cpu.h"
#include "zsprite/dirty_region.h"
#include "zsprite/global.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/shapes.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr uint16_t kColour = 0x5A5A;  // both bytes equal, so memset does the same work

// The C library's block store and copy, called as they are: a size the compiler can see is even
// makes GCC expand a memset or memcpy into a string instruction of its own instead.
void* (*volatile library_memset)(void*, int, size_t) = std::memset;
void* (*volatile library_memcpy)(void*, const void*, size_t) = std::memcpy;

struct Rect {
  int32_t x, y, w, h;
};

// Seeded rectangles whose sides lie in [low, high]; some cross the layer's edges.
std::vector<Rect> rectangles(unsigned seed, int count, int32_t low, int32_t high) {
  std::mt19937 rng(seed);
  std::vector<Rect> out;
  for (int i = 0; i < count; ++i) {
    const int32_t w = low + int32_t(rng() % uint32_t(high - low + 1));
    const int32_t h = low + int32_t(rng() % uint32_t(std::min(high, kHeight) - low + 1));
    out.push_back({int32_t(rng() % uint32_t(kWidth + w)) - w / 2,
                   int32_t(rng() % uint32_t(kHeight + h)) - h / 2, w, h});
  }
  return out;
}

const std::vector<Rect>& family(int id) {
  static const std::vector<Rect> small = rectangles(1, 2000, 4, 48);
  static const std::vector<Rect> large = rectangles(2, 40, 100, 500);
  return id == 0 ? small : large;
}
const char* family_name(int id) { return id == 0 ? "small" : "large"; }

int64_t covered_pixels(const std::vector<Rect>& rects) {
  int64_t n = 0;
  for (const Rect& r : rects) {
    const int32_t x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, kWidth);
    const int32_t y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, kHeight);
    if (x0 < x1 && y0 < y1) n += int64_t{x1 - x0} * (y1 - y0);
  }
  return n;
}

std::unique_ptr<TLayer> random_layer(unsigned seed) {
  auto layer = create_layer(kWidth, kHeight);
  std::mt19937 rng(seed);
  for (int64_t i = 0; i < int64_t{layer->pitch} / 2 * kHeight; ++i) layer->data[i] = uint16_t(rng());
  return layer;
}

uint16_t* row(TLayer& layer, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                     int64_t{y} * layer.pitch);
}

void memset_rects(TLayer& layer, const std::vector<Rect>& rects) {
  for (const Rect& r : rects) {
    const int32_t x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, kWidth);
    const int32_t y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, kHeight);
    for (int32_t y = y0; y < y1 && x0 < x1; ++y)
      library_memset(row(layer, y) + x0, kColour & 0xFF, size_t(x1 - x0) * 2);
  }
}

void fill_rects(TLayer& layer, const std::vector<Rect>& rects, uint8_t opacity) {
  for (const Rect& r : rects) fill_rect(&layer, r.x, r.y, r.w, r.h, kColour, opacity);
}

void check_equal(const TLayer& a, const TLayer& b, const char* what) {
  if (std::memcmp(a.data, b.data, size_t(a.pitch) * size_t(a.dy)) == 0) return;
  std::fprintf(stderr, "shapes_bench: equal-work check FAILED: %s\n", what);
  std::exit(1);
}

void BM_memset_rows(benchmark::State& state, int id) {
  const auto& rects = family(id);
  auto layer = random_layer(3);
  for (auto _ : state) {
    memset_rects(*layer, rects);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * covered_pixels(rects));
}

void BM_fill_rect(benchmark::State& state, int id, uint8_t opacity, SimdLevel forced) {
  const auto& rects = family(id);
  ScopedSimdLevel level(forced);
  ScopedColourMode mode(true);
  auto layer = random_layer(3);
  for (auto _ : state) {
    fill_rects(*layer, rects, opacity);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * covered_pixels(rects));
}

// Lines: 1000 a family, their ends inside the layer. Short ones point every way; long ones are
// shallow (|dy| < |dx|) or steep.
struct Line {
  int32_t x0, y0, x1, y1;
};

std::vector<std::vector<Line>> make_lines() {
  std::vector<std::vector<Line>> out(3);
  std::mt19937 rng(4);
  auto angle_line = [&](double length, double from, double to) {
    const double a = from + (to - from) * double(rng() % 10000) / 10000.0;
    const double dx = length * std::cos(a), dy = length * std::sin(a);
    const double x = 260 + double(rng() % 280), y = 260 + double(rng() % 80);
    return Line{int32_t(x - dx / 2), int32_t(y - dy / 2), int32_t(x + dx / 2), int32_t(y + dy / 2)};
  };
  constexpr double pi = 3.14159265358979323846;
  for (int i = 0; i < 1000; ++i) {
    out[0].push_back(angle_line(10, 0, 2 * pi));
    out[1].push_back(angle_line(500, -pi / 4 + 0.05, pi / 4 - 0.05));
    Line steep = angle_line(500, pi / 4 + 0.05, 3 * pi / 4 - 0.05);
    steep.y0 = std::clamp(steep.y0, 0, kHeight - 1);  // 500 pixels high cannot all fit
    steep.y1 = std::clamp(steep.y1, 0, kHeight - 1);
    out[2].push_back(steep);
  }
  return out;
}

const std::vector<Line>& lines(int id) {
  static const std::vector<std::vector<Line>> all = make_lines();
  return all[size_t(id)];
}
const char* line_name(int id) { return id == 0 ? "short" : id == 1 ? "long" : "steep"; }

int64_t line_pixels(const std::vector<Line>& ls) {
  int64_t n = 0;
  for (const Line& l : ls) n += std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)) + 1;
  return n;
}

void BM_draw_line(benchmark::State& state, int id, SimdLevel forced) {
  const auto& ls = lines(id);
  ScopedSimdLevel level(forced);
  auto layer = random_layer(5);
  for (auto _ : state) {
    for (const Line& l : ls) draw_line(layer.get(), l.x0, l.y0, l.x1, l.y1, kColour);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * double(line_pixels(ls)) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// ---- the changed rectangles

constexpr int kSprites = 10, kSpriteSize = 32, kFrames = 64;

// The boxes of each frame: every sprite's box before and after it moved (a few pixels a frame,
// bouncing off the edges), as a game adds them.
const std::vector<std::vector<Rect>>& frame_boxes() {
  static const std::vector<std::vector<Rect>> frames = [] {
    std::mt19937 rng(6);
    struct Sprite {
      int32_t x, y, vx, vy;
    };
    std::vector<Sprite> sprites;
    for (int i = 0; i < kSprites; ++i)
      sprites.push_back({int32_t(rng() % (kWidth - kSpriteSize)),
                         int32_t(rng() % (kHeight - kSpriteSize)), int32_t(rng() % 9) - 4,
                         int32_t(rng() % 9) - 4});
    std::vector<std::vector<Rect>> out;
    for (int f = 0; f < kFrames; ++f) {
      std::vector<Rect> boxes;
      for (Sprite& s : sprites) {
        boxes.push_back({s.x, s.y, kSpriteSize, kSpriteSize});
        s.x += s.vx;
        s.y += s.vy;
        if (s.x < 0 || s.x > kWidth - kSpriteSize) s.vx = -s.vx, s.x += 2 * s.vx;
        if (s.y < 0 || s.y > kHeight - kSpriteSize) s.vy = -s.vy, s.y += 2 * s.vy;
        boxes.push_back({s.x, s.y, kSpriteSize, kSpriteSize});
      }
      out.push_back(boxes);
    }
    return out;
  }();
  return frames;
}

void update(DirtyRegion& region, const std::vector<Rect>& boxes, TLayer& layer, TWin& win) {
  region.clear();
  for (const Rect& b : boxes) region.add(b.x, b.y, b.w, b.h);
  const auto& rects = region.rects();
  paste_layer2win_rects(&layer, &win, rects.data(), rects.size());
}

// What each frame's region keeps, worked out once, for the baseline.
const std::vector<std::vector<TClip>>& frame_rects() {
  static const std::vector<std::vector<TClip>> out = [] {
    std::vector<std::vector<TClip>> all;
    DirtyRegion region;
    for (const auto& boxes : frame_boxes()) {
      region.clear();
      for (const Rect& b : boxes) region.add(b.x, b.y, b.w, b.h);
      all.push_back(region.rects());
    }
    return all;
  }();
  return out;
}

struct Screen {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kWidth) * kHeight);
  MemoryBitmap16 bitmap{pixels.data(), kWidth, kHeight, kWidth * 2};
  std::unique_ptr<TWin> win = create_win(bitmap);
};

void memcpy_rects(const TLayer& layer, Screen& screen, const std::vector<TClip>& rects) {
  for (const TClip& r : rects)
    for (int32_t y = r.y; y < r.y + r.dy; ++y)
      library_memcpy(&screen.pixels[size_t(y) * kWidth + size_t(r.x)],
                  reinterpret_cast<const unsigned char*>(layer.data) + int64_t{y} * layer.pitch +
                      2 * r.x,
                  size_t(r.dx) * 2);
}

int64_t rect_bytes() {
  int64_t bytes = 0;
  for (const auto& rects : frame_rects())
    for (const TClip& r : rects) bytes += 2 * int64_t{r.dx} * r.dy;
  return bytes;
}

void BM_dirty_update(benchmark::State& state) {
  auto layer = random_layer(7);
  Screen screen;
  DirtyRegion region;
  size_t f = 0;
  for (auto _ : state) {
    update(region, frame_boxes()[f], *layer, *screen.win);
    f = (f + 1) % kFrames;
    benchmark::ClobberMemory();
  }
  state.counters["bytes/frame"] = double(rect_bytes()) / kFrames;
  state.counters["of full"] = double(rect_bytes()) / kFrames / (2.0 * kWidth * kHeight);
}

// The copy alone: the region's rectangles of each frame, worked out before.
void BM_paste_layer2win_rects(benchmark::State& state) {
  auto layer = random_layer(7);
  Screen screen;
  size_t f = 0;
  for (auto _ : state) {
    const auto& rects = frame_rects()[f];
    paste_layer2win_rects(layer.get(), screen.win.get(), rects.data(), rects.size());
    f = (f + 1) % kFrames;
    benchmark::ClobberMemory();
  }
}

void BM_memcpy_dirty_rects(benchmark::State& state) {
  auto layer = random_layer(7);
  Screen screen;
  size_t f = 0;
  for (auto _ : state) {
    memcpy_rects(*layer, screen, frame_rects()[f]);
    f = (f + 1) % kFrames;
    benchmark::ClobberMemory();
  }
}

void BM_paste_layer2win_full(benchmark::State& state) {
  auto layer = random_layer(7);
  Screen screen;
  for (auto _ : state) {
    paste_layer2win(layer.get(), screen.win.get());
    benchmark::ClobberMemory();
  }
}

// Each contender leaves the pixels of its baseline.
void check_equal_work() {
  ScopedColourMode mode(true);
  for (int id : {0, 1})
    for (SimdLevel level : supported_simd_levels()) {
      ScopedSimdLevel forced(level);
      auto a = random_layer(3), b = random_layer(3);
      memset_rects(*a, family(id));
      fill_rects(*b, family(id), 32);
      check_equal(*a, *b, "fill_rect and memset of the same rows");
    }
  auto layer = random_layer(7);
  Screen a, b;
  DirtyRegion region;
  for (int f = 0; f < kFrames; ++f) {
    update(region, frame_boxes()[size_t(f)], *layer, *a.win);
    memcpy_rects(*layer, b, frame_rects()[size_t(f)]);
    if (a.pixels != b.pixels) {
      std::fprintf(stderr, "shapes_bench: equal-work check FAILED: the update and memcpy\n");
      std::exit(1);
    }
    // Every box of the frame is on the screen.
    for (const Rect& box : frame_boxes()[size_t(f)])
      for (int32_t y = box.y; y < box.y + box.h; ++y)
        if (std::memcmp(&a.pixels[size_t(y) * kWidth + size_t(box.x)], row(*layer, y) + box.x,
                        size_t(box.w) * 2) != 0) {
          std::fprintf(stderr, "shapes_bench: equal-work check FAILED: a box not copied\n");
          std::exit(1);
        }
  }
  std::printf("equal-work check: fill_rect at every level and the update give their baselines' pixels\n");
}

void register_all() {
  for (int id : {0, 1}) {
    const std::string fam = family_name(id);
    benchmark::RegisterBenchmark(("memset_rows/" + fam).c_str(),
                                 [id](benchmark::State& s) { BM_memset_rows(s, id); });
    for (int opacity : {32, 16, 24})
      for (SimdLevel level : supported_simd_levels())
        benchmark::RegisterBenchmark(
            ("fill_rect/" + fam + "/" + std::to_string(opacity) + "/" + simd_level_name(level)).c_str(),
            [id, opacity, level](benchmark::State& s) { BM_fill_rect(s, id, uint8_t(opacity), level); });
  }
  for (int id : {0, 1, 2})
    for (SimdLevel level : supported_simd_levels())
      benchmark::RegisterBenchmark(
          (std::string("draw_line/") + line_name(id) + "/" + simd_level_name(level)).c_str(),
          [id, level](benchmark::State& s) { BM_draw_line(s, id, level); });
  benchmark::RegisterBenchmark("dirty_update", BM_dirty_update);
  benchmark::RegisterBenchmark("paste_layer2win_rects", BM_paste_layer2win_rects);
  benchmark::RegisterBenchmark("memcpy_dirty_rects", BM_memcpy_dirty_rects);
  benchmark::RegisterBenchmark("paste_layer2win_full", BM_paste_layer2win_full);
}

// Benchmarks are registered with names, so the medians are keyed by them.
void print_ratios(const std::map<std::string, double>& medians) {
  const std::string best = simd_level_name(detected_simd_level());
  struct Ratio {
    std::string what, measured, baseline, target;
  };
  std::vector<Ratio> ratios;
  for (const char* fam : {"small", "large"}) {
    const std::string f = fam;
    ratios.push_back({"memset / fill_rect, " + f, "memset_rows/" + f,
                      "fill_rect/" + f + "/32/" + best, ">= 0.95 (speed of fill_rect)"});
    for (const char* o : {"16", "24"})
      ratios.push_back({"opacity " + std::string(o) + " scalar / " + best + ", " + f,
                        "fill_rect/" + f + "/" + o + "/scalar", "fill_rect/" + f + "/" + o + "/" + best,
                        "(no target)"});
  }
  ratios.push_back({"update / memcpy of its rectangles", "dirty_update", "memcpy_dirty_rects",
                    "<= 1.1"});
  ratios.push_back({"  its paste_layer2win_rects alone / memcpy", "paste_layer2win_rects",
                    "memcpy_dirty_rects", "(no target)"});
  ratios.push_back({"update / whole paste_layer2win", "dirty_update", "paste_layer2win_full",
                    "(no target)"});
  std::printf("\n%-44s %8s  %s\n", "ratio of median CPU times", "measured", "target");
  for (const Ratio& r : ratios) {
    auto m = medians.find(r.measured), b = medians.find(r.baseline);
    if (m == medians.end() || b == medians.end()) continue;  // filtered out
    std::printf("%-44s %8.3f  %s\n", r.what.c_str(), m->second / b->second, r.target.c_str());
  }
  std::printf("bytes copied a frame: %.0f of %d (%.2f%%; target <= 5%%)\n",
              double(rect_bytes()) / kFrames, 2 * kWidth * kHeight,
              100.0 * double(rect_bytes()) / kFrames / (2.0 * kWidth * kHeight));
  std::printf("vectorised level: %s\n", best.c_str());
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  zsprite::check_equal_work();
  zsprite::register_all();
  if (!zsprite::initialize_for_medians(argc, argv)) return 1;
  zsprite::MedianReporter reporter(zsprite::MedianOf::cpu_time);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  zsprite::print_ratios(reporter.medians);
  benchmark::Shutdown();
  return 0;
}
