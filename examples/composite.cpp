// Makes a picture set in memory, draws its pictures into small layers, stamps the layers into
// a z-layer at different depths, flattens the z-layer into a frame and writes it as a BMP file.
// Needs nothing but the engine.
//
//   composite [OUT.bmp]      prints the frame's size and checksum
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <zsprite/zsprite.h>

#include "arguments.h"
#include "checksum.h"

namespace {

constexpr int32_t kWidth = 320, kHeight = 200, kSprite = 48;

// A disc of radius r shaded from palette index 1 (rim) to 15 (centre); -1 is transparent.
zsprite::IndexedPicture disc(int r) {
  zsprite::IndexedPicture pic;
  pic.dx = pic.dy = static_cast<uint16_t>(2 * r);
  for (int y = 0; y < 2 * r; ++y)
    for (int x = 0; x < 2 * r; ++x) {
      const int dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
      pic.index.push_back(d2 >= r * r ? int16_t{-1} : static_cast<int16_t>(15 - 14 * d2 / (r * r)));
    }
  return pic;
}

// A ring: the same, hollow.
zsprite::IndexedPicture ring(int r) {
  zsprite::IndexedPicture pic = disc(r);
  for (int16_t& index : pic.index)
    if (index > 8) index = -1;
  return pic;
}

}  // namespace

constexpr example::Usage usage = {
    "composite", "[OUT.bmp]",
    "Draws two pictures of a set made in memory, stamps them into a z-layer at six depths,\n"
    "flattens it into a 320x200 frame and writes the frame as a BMP file (default\n"
    "composite.bmp); prints the frame's size and checksum.\n",
    0, 1};

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  if (int status; !example::parse_arguments(argc, argv, usage, &arguments, &status)) return status;
  const std::string out = arguments.empty() ? "composite.bmp" : arguments[0];
  try {
    // The colour mode comes first: pictures and palettes are converted for it when loaded.
    zsprite::rgb565 = true;

    // Two pictures, both centred on the point they are drawn at, in one 'X' set.
    std::vector<zsprite::EncodedPicture> pictures = {
        {40, 40, -20, -20, zsprite::encode_x(disc(20))},
        {44, 44, -22, -22, zsprite::encode_x(ring(22))},
    };
    std::unique_ptr<zsprite::TPicSet> set =
        zsprite::load_pics_from_memory(zsprite::write_pic_set('X', pictures), "in memory");

    // A palette in the colour mode in force: index n is a warm ramp.
    zsprite::TPalette16 palette{};
    for (int n = 1; n < 16; ++n)
      palette[n] = static_cast<uint16_t>((16 + n) << 11 | (4 * n) << 5 | n);

    auto sprite = zsprite::create_layer(kSprite, kSprite);
    auto scene = zsprite::create_zlayer(kWidth, kHeight);
    auto frame = zsprite::create_layer(kWidth, kHeight);

    // Depth 0 everywhere, a dark blue background.
    zsprite::clear_zlayer(scene.get(), 0, 0x0010, 0);
    struct Placement {
      int32_t x, y;
      uint16_t pic, z;
    } placements[] = {{40, 40, 1, 5},   {70, 60, 2, 9},   {100, 70, 1, 3},
                      {200, 100, 2, 1}, {220, 110, 1, 7}, {290, 170, 1, 4}};
    for (const Placement& p : placements) {
      zsprite::clear_layer(sprite.get(), 0);  // pixel 0 is never stamped
      zsprite::draw_pic(sprite.get(), kSprite / 2, kSprite / 2, set.get(), p.pic, &palette);
      zsprite::paste_layer2zlayer(p.x - kSprite / 2, p.y - kSprite / 2, sprite.get(), p.z,
                                  scene.get());
    }
    zsprite::paste_zlayer2layer(0, 0, scene.get(), frame.get());

    std::string why;
    if (!zsprite::write_bmp(*frame, out, &why)) {
      std::fprintf(stderr, "composite: %s\n", why.c_str());
      return 1;
    }
    std::printf("%s: %dx%d checksum %016" PRIx64 " (zsprite %s, %s)\n", out.c_str(), frame->dx,
                frame->dy, example::checksum(*frame), zsprite::version(),
                zsprite::simd_level_name(zsprite::simd_level()));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "composite: %s\n", e.what());
    return 1;
  }
}
