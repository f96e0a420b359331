// Loads a picture set and a palette and draws every picture into one layer, on a grid, then
// writes the layer as a PPM.
//
//   draw_set SET.gmx PALETTE.p16 [OUT.ppm]
// `zsprite sample DIR` writes a set and a palette to try it with (DIR/arab.gmx, DIR/arab.p16).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <zsprite/zsprite.h>

#include "ppm.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: draw_set SET.gmx PALETTE.p16 [OUT.ppm]\n");
    return 2;
  }
  const char* out = argc > 3 ? argv[3] : "draw_set.ppm";
  try {
    zsprite::rgb565 = true;   // before loading: colours are converted for the mode when loaded
    zsprite::data_path = "";  // the loaders put data_path in front of every name
    std::string error;
    std::unique_ptr<zsprite::TPicSet> set = zsprite::load_pics(argv[1], &error);
    if (!set) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::unique_ptr<zsprite::TPalette16> palette = zsprite::load_palette(argv[2]);
    if (!palette) {
      std::fprintf(stderr, "%s: cannot open\n", argv[2]);
      return 1;
    }

    // One cell per picture, as large as the largest picture, eight to a row.
    int32_t cell_dx = 1, cell_dy = 1;
    for (const zsprite::TPic& pic : set->pics) {
      cell_dx = std::max<int32_t>(cell_dx, pic.dx);
      cell_dy = std::max<int32_t>(cell_dy, pic.dy);
    }
    const int32_t count = set->pic_count, columns = std::min<int32_t>(8, std::max(count, 1));
    const int32_t rows = std::max<int32_t>(1, (count + columns - 1) / columns);
    auto layer = zsprite::create_layer(columns * cell_dx, rows * cell_dy);
    // 'C' pictures show only where the layer holds the key colour 0x001F.
    zsprite::clear_layer(layer.get(), set->pic_type == 'C' ? 0x001F : 0x4208);

    for (int32_t n = 1; n <= count; ++n) {
      const zsprite::TPic& pic = set->pics[n - 1];
      // A picture's offsets place it relative to the point it is drawn at; undo them so that
      // every picture starts at its cell's corner. draw_pic places 'M' masks without them.
      const bool offsets = set->pic_type != 'M';
      const int32_t x = (n - 1) % columns * cell_dx - (offsets ? pic.ox : 0);
      const int32_t y = (n - 1) / columns * cell_dy - (offsets ? pic.oy : 0);
      zsprite::draw_pic(layer.get(), x, y, set.get(), static_cast<uint16_t>(n), palette.get());
    }

    if (!example::write_ppm(*layer, out)) {
      std::fprintf(stderr, "%s: cannot write\n", out);
      return 1;
    }
    std::printf("%s: %d pictures of encoding '%c', %dx%d checksum %016" PRIx64 "\n", out, count,
                set->pic_type, layer->dx, layer->dy, example::checksum(*layer));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "draw_set: %s\n", e.what());
    return 1;
  }
}
