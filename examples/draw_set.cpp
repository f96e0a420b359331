// Loads a picture set and a palette and draws every picture into one layer, on a grid, then
// writes the layer as a BMP file.
//
//   draw_set SET.gmx PALETTE.p16 [OUT.bmp]
// `zsprite sample DIR` writes a set and a palette to try it with (DIR/arab.gmx, DIR/arab.p16).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <zsprite/zsprite.h>

#include "arguments.h"
#include "checksum.h"

constexpr example::Usage usage = {
    "draw_set", "SET.gmx PALETTE.p16 [OUT.bmp]",
    "Draws every picture of the set, with the palette, into one layer, eight to a row, and\n"
    "writes it as a BMP file (default draw_set.bmp); prints its size and checksum.\n"
    "`zsprite sample DIR` writes a set and a palette to try it with.\n",
    2, 3};

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  if (int status; !example::parse_arguments(argc, argv, usage, &arguments, &status)) return status;
  const std::string out = arguments.size() > 2 ? arguments[2] : "draw_set.bmp";
  try {
    zsprite::rgb565 = true;   // before loading: colours are converted for the mode when loaded
    zsprite::data_path = "";  // the loaders put data_path in front of every name
    std::string error;
    std::unique_ptr<zsprite::TPicSet> set = zsprite::load_pics(arguments[0], &error);
    if (!set) {
      std::fprintf(stderr, "draw_set: %s\n", error.c_str());
      return 1;
    }
    std::unique_ptr<zsprite::TPalette16> palette = zsprite::load_palette(arguments[1]);
    if (!palette) {
      std::fprintf(stderr, "draw_set: %s: cannot open\n", arguments[1].c_str());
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

    if (!zsprite::write_bmp(*layer, out, &error)) {
      std::fprintf(stderr, "draw_set: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %d pictures of encoding '%c', %dx%d checksum %016" PRIx64 "\n", out.c_str(),
                count, set->pic_type, layer->dx, layer->dy, example::checksum(*layer));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "draw_set: %s\n", e.what());
    return 1;
  }
}
