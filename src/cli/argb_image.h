#pragma once
// Images of 8-bit channels as the command line reads and writes them: one 0xAARRGGBB word a
// pixel with straight (not premultiplied) alpha, rows from the top.
#include <cstdint>
#include <vector>

namespace zsprite::cli {

using Argb = uint32_t;

constexpr int red(Argb c) { return static_cast<int>(c >> 16 & 0xFF); }
constexpr int green(Argb c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int blue(Argb c) { return static_cast<int>(c & 0xFF); }
constexpr int alpha(Argb c) { return static_cast<int>(c >> 24); }
constexpr Argb argb(int r, int g, int b, int a = 255) {
  return static_cast<Argb>(a) << 24 | static_cast<Argb>(r) << 16 | static_cast<Argb>(g) << 8 |
         static_cast<Argb>(b);
}

struct ArgbImage {
  int width = 0, height = 0;
  std::vector<Argb> pixels;  // width * height

  ArgbImage() = default;
  ArgbImage(int w, int h, Argb fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  Argb* row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const Argb* row(int y) const {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
  bool operator==(const ArgbImage&) const = default;
};

// A whole-pixel position: a hot spot, an offset.
struct Point {
  int x = 0, y = 0;
  Point operator-() const { return {-x, -y}; }
  bool operator==(const Point&) const = default;
};

}  // namespace zsprite::cli
