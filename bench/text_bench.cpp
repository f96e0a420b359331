// draw_text with outline fonts rasterised by `zsprite font`, proportional glyphs of sizes that
// no kernel was tuned for (bench/peers/text.cpp measures the 8 x 8 cells against the peers):
// 400 strings of 32 printable ASCII characters at seeded positions into an 800 x 600 5-6-5
// layer, in Mpixel/s of the strings' boxes (text_width x line height), at every level the
// processor has. The fonts are read from DIR (the first argument), made by
//   zsprite font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 14 -e X -o DIR/sans14x
//   zsprite font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 14 -e A -o DIR/sans14a
//   zsprite font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 24 -e X -o DIR/sans24x
// (at 24 pixels the wide letters have glyphs of more than 16 columns); a font not there is
// left out. In counting mode (--count=N, counting.h) each case selected runs N iterations, for
// instruction counts under qemu-user (the counter `pixels` is the strings' boxes of one).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/surfaces.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

struct Placed {
  std::string text;
  int32_t x, y;
};

void draw_strings(benchmark::State& state, const TFont* font, SimdLevel level) {
  std::mt19937 random(0x7E47);
  std::vector<Placed> strings;
  double pixels = 0;
  for (int n = 0; n < 400; ++n) {
    Placed p{"", int32_t(random() % 380), int32_t(30 + random() % 560)};
    for (int k = 0; k < 32; ++k) p.text += char(32 + random() % 95);
    pixels += double(text_width(font, p.text)) * font_line_height(font);
    strings.push_back(std::move(p));
  }
  rgb565 = true;
  auto layer = create_layer(800, 600);
  TPalette16 yellow;
  yellow.fill(0xFFE0);
  const TPalette16* palette = font_pictures(font)->pic_type == 'A' ? nullptr : &yellow;
  ScopedSimdLevel forced(level);
  for (auto _ : state) {
    for (const Placed& p : strings) draw_text(layer.get(), p.x, p.y, font, palette, p.text);
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  counting::report_pixels(state, pixels);
}

}  // namespace
}  // namespace zsprite

int main(int argc, char** argv) {
  using namespace zsprite;
  counting::take_count_option(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: text_bench [benchmark options] DIR (fonts: see the file's top)\n");
    return 2;
  }
  data_path = std::string(argv[1]) + "/";
  std::vector<std::unique_ptr<TFont>> fonts;
  for (const char* name : {"sans14x", "sans14a", "sans24x"}) {
    std::string why;
    auto font = load_font(std::string(name) + ".zfont", &why);
    if (!font) {
      std::fprintf(stderr, "text_bench: %s left out: %s\n", name, why.c_str());
      continue;
    }
    for (SimdLevel level : supported_simd_levels())
      counting::add(std::string(name) + "/" + simd_level_name(level),
                    [f = font.get(), level](benchmark::State& s) { draw_strings(s, f, level); });
    fonts.push_back(std::move(font));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
