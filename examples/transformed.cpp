// Draws one picture of a set six ways with draw_pic_ex, side by side: as stored, mirrored,
// twice as large, turned 30 degrees, half see-through, and tinted orange; then writes the
// layer as a BMP file.
//
//   transformed SET.gmx PALETTE.p16 [OUT.bmp] [PIC]
// `zsprite sample DIR` writes a set and a palette to try it with (DIR/arab.gmx, DIR/arab.p16).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <zsprite/zsprite.h>

#include "arguments.h"
#include "checksum.h"

constexpr example::Usage usage = {
    "transformed", "SET.gmx PALETTE.p16 [OUT.bmp] [PIC]",
    "Draws picture PIC (default 1) of the set six ways with draw_pic_ex, side by side: as\n"
    "stored, mirrored, twice as large, turned 30 degrees, half see-through and tinted orange;\n"
    "writes them as a BMP file (default transformed.bmp) and prints its size and checksum.\n"
    "`zsprite sample DIR` writes a set and a palette to try it with.\n",
    2, 4};

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  if (int status; !example::parse_arguments(argc, argv, usage, &arguments, &status)) return status;
  const std::string out = arguments.size() > 2 ? arguments[2] : "transformed.bmp";
  long pic_id = 1;
  if (arguments.size() > 3) {
    char* end = nullptr;
    pic_id = std::strtol(arguments[3].c_str(), &end, 10);
    if (arguments[3].empty() || *end != '\0') {
      std::fprintf(stderr, "transformed: PIC '%s' is not a picture number\n", arguments[3].c_str());
      example::print_usage(stderr, usage);
      return 2;
    }
  }
  try {
    zsprite::rgb565 = true;   // before loading: colours are converted for the mode when loaded
    zsprite::data_path = "";  // the loaders put data_path in front of every name
    std::string error;
    std::unique_ptr<zsprite::TPicSet> set = zsprite::load_pics(arguments[0], &error);
    if (!set) {
      std::fprintf(stderr, "transformed: %s\n", error.c_str());
      return 1;
    }
    std::unique_ptr<zsprite::TPalette16> palette = zsprite::load_palette(arguments[1]);
    if (!palette) {
      std::fprintf(stderr, "transformed: %s: cannot open\n", arguments[1].c_str());
      return 1;
    }
    if (pic_id < 1 || pic_id > set->pic_count) {
      std::fprintf(stderr, "transformed: %s: no picture %ld (it holds %u)\n", arguments[0].c_str(),
                   pic_id, unsigned{set->pic_count});
      return 1;
    }
    const zsprite::TPic& pic = set->pics[pic_id - 1];

    // The six draws. Each matrix maps destination to picture, so "twice as large" is the
    // helper's scale 2, and the helpers compose with * (the right one applies first on the
    // destination side).
    zsprite::TDrawParams plain, mirrored, larger, turned, faded, tinted;
    mirrored.inverse = zsprite::transform_flip(true, false);
    larger.inverse = zsprite::transform_scale(2, 2);
    turned.inverse = zsprite::transform_rotate(30);
    faded.opacity = 16;  // 16 of 32
    tinted.modulate_g = 160, tinted.modulate_b = 64;
    const zsprite::TDrawParams* draws[] = {&plain, &mirrored, &larger, &turned, &faded, &tinted};

    // Every panel is large enough for the picture at twice its size, turned any way: no
    // picture point lies farther from the hot spot than reach. Each picture is drawn with its
    // hot spot at the panel's centre.
    const bool offsets = zsprite::find_encoding(set->pic_type)->applies_offsets;
    const int32_t ox = offsets ? pic.ox : 0, oy = offsets ? pic.oy : 0;
    const int32_t reach = std::max(std::abs(ox), std::abs(ox + pic.dx)) +
                          std::max(std::abs(oy), std::abs(oy + pic.dy));
    const int32_t half = 2 * reach + 2, panel = 2 * half;
    auto layer = zsprite::create_layer(6 * panel, panel);
    // 'C' pictures show only where the layer holds the key colour.
    zsprite::clear_layer(layer.get(), set->pic_type == 'C' ? zsprite::key_colour : 0x4208);
    zsprite::TClip cell{0, 0, panel, panel};
    layer->clip = &cell;  // a panel's draw stays in the panel
    for (int32_t k = 0; k < 6; ++k) {
      cell.x = k * panel;
      // opacity and modulation apply to sets with colours; 'M' and 'S' sets refuse them
      if (!zsprite::find_encoding(set->pic_type)->takes_colour && (k == 4 || k == 5)) continue;
      zsprite::draw_pic_ex(layer.get(), cell.x + half, half, set.get(),
                           static_cast<uint16_t>(pic_id), palette.get(), *draws[k]);
    }
    layer->clip = nullptr;

    if (!zsprite::write_bmp(*layer, out, &error)) {
      std::fprintf(stderr, "transformed: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: picture %ld drawn six ways, %dx%d checksum %016" PRIx64 "\n", out.c_str(),
                pic_id, layer->dx, layer->dy, example::checksum(*layer));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "transformed: %s\n", e.what());
    return 1;
  }
}
