// Drawing speed of the eight blitters: a 100x100 picture of one of two families, drawn whole
// and clipped on all four sides, on the scalar level (the plain blitters), on AVX2 and on each
// level above it that this processor has. Mpixel/s counts the pixels of the picture inside the clip
// window, transparent ones included.
//   bands: about a third transparent (outside an ellipse), the rest bands of one colour and
//          stretches of noise: long runs.
//   short: 30% transparent in holes of one to three pixels, the rest 5x5 blocks of one index
//          in every other band of five rows and all-different indices between: runs of 1-5.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "counting.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace {

constexpr uint16_t side = 100;

enum class Family { bands, short_runs };

struct Scene {
  IndexedPicture indexed{side, side, std::vector<int16_t>(size_t{side} * side)};
  ColourPicture colour{side, side, std::vector<uint16_t>(size_t{side} * side),
                       std::vector<uint8_t>(size_t{side} * side)};
  MaskPicture mask{side, side, std::vector<uint8_t>(size_t{side} * side)};
  TPalette16 palette{};

  explicit Scene(Family family) {
    std::mt19937 rng(1);
    for (uint16_t& c : palette) c = static_cast<uint16_t>(rng() & 0x7FFF);
    if (family == Family::short_runs) {
      make_short_runs(rng);
      return;
    }
    // Inside an ellipse of 50 x 44 pixel radii (69% of the square): rows in bands of eight,
    // each band one colour for 24 columns, then 16 columns of noise.
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        size_t k = size_t(j) * side + size_t(i);
        double u = (i - 49.5) / 50.0, v = (j - 49.5) / 44.0;
        bool inside = u * u + v * v < 1.0;
        int16_t index =
            static_cast<int16_t>(i % 40 < 24 ? 1 + (j / 8 * 7 + i / 40) % 255 : 1 + rng() % 255);
        indexed.index[k] = inside ? index : -1;
        colour.colour[k] = static_cast<uint16_t>(rng());
        colour.opacity[k] = inside ? (i % 40 < 24 ? 8 : static_cast<uint8_t>(1 + rng() % 8)) : 0;
        mask.inside[k] = inside;
      }
  }

  void make_short_runs(std::mt19937& rng) {
    for (int j = 0; j < side; ++j) {
      int hole_left = 0;
      for (int i = 0; i < side; ++i) {
        size_t k = size_t(j) * side + size_t(i);
        // A hole starts at 12% of the pixels and is 1-3 wide (mean 2.5 with the skips): ~30%.
        if (hole_left == 0 && rng() % 100 < 12) hole_left = 1 + int(rng() % 3);
        bool inside = hole_left == 0;
        if (hole_left > 0) --hole_left;
        bool blocks = (j / 5) % 2 == 0;
        int16_t index =
            static_cast<int16_t>(blocks ? 1 + (j / 5 * 21 + i / 5 * 7) % 255 : 1 + rng() % 255);
        indexed.index[k] = inside ? index : -1;
        colour.colour[k] = static_cast<uint16_t>(rng());
        colour.opacity[k] = inside ? (blocks ? 8 : static_cast<uint8_t>(1 + rng() % 8)) : 0;
        mask.inside[k] = inside;
      }
    }
  }
};

struct Encoding {
  const char* name;
  uint8_t type;
  bool mode565;
};

void draw_picture(benchmark::State& state, Family family, Encoding enc, bool clipped,
                  SimdLevel level) {
  static const Scene bands(Family::bands), short_runs(Family::short_runs);
  const Scene& scene = family == Family::bands ? bands : short_runs;
  rgb565 = enc.mode565;
  std::vector<uint8_t> stream;
  switch (enc.type) {
    case 'Q': stream = encode_q(scene.indexed); break;
    case 'A': stream = encode_a(scene.colour); break;
    case 'S':
    case 'M': stream = encode_s(scene.mask); break;
    default: stream = encode_x(scene.indexed); break;
  }
  auto set = load_pics_from_memory(write_pic_set(enc.type, {{side, side, 0, 0, stream}}), "bench");
  TPalette16 palette = scene.palette;
  // 'C' draws only onto the key colour: with every colour the key itself, the destination
  // stays the key and each call stores every pixel, as a first draw does.
  if (enc.type == 'C') palette.fill(0x001F);
  auto layer = create_layer(160, 140);
  for (int32_t k = 0; k < layer->pitch / 2 * layer->dy; ++k) layer->data[k] = 0x001F;
  // Clipped: a 60 x 60 window over the picture's middle, cutting all four edges.
  TClip window{40, 40, 60, 60};
  if (clipped) layer->clip = &window;
  const int64_t visible = clipped ? 60 * 60 : int64_t{side} * side;

  ScopedSimdLevel forced(level);
  for (auto _ : state) {
    draw_pic(layer.get(), 20, 20, set.get(), 1, &palette);
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(
      double(visible) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["stream_bytes"] = double(stream.size());
  counting::report_pixels(state, double(visible));
  rgb565 = false;
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  using namespace zsprite;
  counting::take_count_option(&argc, argv);
  const Encoding encodings[] = {{"A555", 'A', false}, {"A565", 'A', true}, {"C", 'C', false},
                                {"M", 'M', false},    {"Q", 'Q', false},   {"S555", 'S', false},
                                {"S565", 'S', true},  {"X", 'X', false}};
  // The plain blitters and every vector level the processor has, side by side.
  const std::vector<SimdLevel> levels = supported_simd_levels();
  for (Family family : {Family::bands, Family::short_runs})
    for (const Encoding& enc : encodings)
      for (bool clipped : {false, true})
        for (SimdLevel level : levels) {
          std::string name = std::string(family == Family::bands ? "bands/" : "short/") + enc.name +
                             (clipped ? "/clipped/" : "/whole/") + simd_level_name(level);
          counting::add(name, [=](benchmark::State& s) {
            draw_picture(s, family, enc, clipped, level);
          });
        }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
