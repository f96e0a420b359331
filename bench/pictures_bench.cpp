// Drawing speed of the eight blitters: a 100x100 picture (about a third transparent, the rest
// bands of one colour and stretches of noise) drawn whole and clipped on all four sides, on the
// scalar level (the plain blitters) and on the best level this processor has. Mpixel/s counts
// the pixels of the picture inside the clip window, transparent ones included.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace {

constexpr uint16_t side = 100;

// Inside an ellipse of 50 x 44 pixel radii (69% of the square): rows in bands of eight, each
// band one colour for 24 columns, then 16 columns of noise.
struct Scene {
  IndexedPicture indexed{side, side, std::vector<int16_t>(size_t{side} * side)};
  ColourPicture colour{side, side, std::vector<uint16_t>(size_t{side} * side),
                       std::vector<uint8_t>(size_t{side} * side)};
  MaskPicture mask{side, side, std::vector<uint8_t>(size_t{side} * side)};
  TPalette16 palette{};

  Scene() {
    std::mt19937 rng(1);
    for (uint16_t& c : palette) c = static_cast<uint16_t>(rng() & 0x7FFF);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        size_t k = size_t(j) * side + size_t(i);
        double u = (i - 49.5) / 50.0, v = (j - 49.5) / 44.0;
        bool inside = u * u + v * v < 1.0;
        int16_t index = static_cast<int16_t>(i % 40 < 24 ? 1 + (j / 8 * 7 + i / 40) % 255 : 1 + rng() % 255);
        indexed.index[k] = inside ? index : -1;
        colour.colour[k] = static_cast<uint16_t>(rng());
        colour.opacity[k] = inside ? (i % 40 < 24 ? 8 : static_cast<uint8_t>(1 + rng() % 8)) : 0;
        mask.inside[k] = inside;
      }
  }
};

struct Encoding {
  const char* name;
  uint8_t type;
  bool mode565;
};

void draw_picture(benchmark::State& state, Encoding enc, bool clipped, SimdLevel level) {
  static const Scene scene;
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
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(visible) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["stream_bytes"] = double(stream.size());
  rgb565 = false;
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  using namespace zsprite;
  const Encoding encodings[] = {{"A555", 'A', false}, {"A565", 'A', true}, {"C", 'C', false},
                                {"M", 'M', false},    {"Q", 'Q', false},   {"S555", 'S', false},
                                {"S565", 'S', true},  {"X", 'X', false}};
  std::vector<SimdLevel> levels = {SimdLevel::scalar};
  if (detected_simd_level() != SimdLevel::scalar) levels.push_back(detected_simd_level());
  for (const Encoding& enc : encodings)
    for (bool clipped : {false, true})
      for (SimdLevel level : levels) {
        std::string name = std::string("draw/") + enc.name + (clipped ? "/clipped/" : "/whole/") +
                           simd_level_name(level);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
          draw_picture(s, enc, clipped, level);
        });
      }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
