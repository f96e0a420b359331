// Encoding 'A': transparent runs and single pixels, each with its own colour word and opacity.
//
//   control byte  code                    bytes that follow          pixels
//   0x00          transparent run of 128  none                       128
//   0x01 - 0x7F   transparent run of b    none                       b
//   0x80 - 0xFF   pixel, opacity b & 0x0F colour word, low byte first 1
//
// A pixel of opacity n leaves w eighths of the destination D and adds its colour word C:
//   n = 0 -> w = 8;  otherwise w = (8 - n) mod 8  (n = 8 replaces, n = 9..15 act as n - 8)
//   result = (C + D * w / 8) mod 65536, with D * w / 8 built per channel from
//   H = (D & half) >> 1, Q = (D & quarter) >> 2, E = (D & eighth) >> 3:
//   w: 1 E, 2 Q, 3 Q+E, 4 H, 5 H+E, 6 H+Q, 7 D-E
// The masks clear the low bits of each channel so no shift moves a bit into a neighbour; the
// final addition is plain, so an overflowing channel carries into the next one.
// The colour word is already scaled by the encoder and is never scaled here.
#include <cstddef>

#include "clip_window.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace {

struct Masks565 {
  static constexpr uint16_t half = 0xF7DE, quarter = 0xE79C, eighth = 0xC718;
};
struct Masks555 {
  static constexpr uint16_t half = 0x7BDE, quarter = 0x739C, eighth = 0x6318;
};

template <class Masks>
inline uint16_t blend_pixel(uint8_t control, uint16_t colour, uint16_t d) {
  unsigned n = control & 0x0F;
  if (n == 0) return static_cast<uint16_t>(colour + d);
  if (n == 8) return colour;
  uint16_t h = (d & Masks::half) >> 1, q = (d & Masks::quarter) >> 2, e = (d & Masks::eighth) >> 3;
  uint16_t weighted = 0;
  switch ((8 - n) & 7) {
    case 1: weighted = e; break;
    case 2: weighted = q; break;
    case 3: weighted = static_cast<uint16_t>(q + e); break;
    case 4: weighted = h; break;
    case 5: weighted = static_cast<uint16_t>(h + e); break;
    case 6: weighted = static_cast<uint16_t>(h + q); break;
    case 7: weighted = static_cast<uint16_t>(d - e); break;
  }
  return static_cast<uint16_t>(colour + weighted);
}

template <class Masks>
void draw_alpha_runs(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                     const detail::ClipWindow& w) {
  int32_t count = 0;  // what is left of a pending transparent run; pixels are never pending

  auto pass_over = [&](int64_t n) {
    while (n > count) {
      n -= count;
      count = 0;
      uint8_t b = *stream++;
      if (b & 0x80) {
        stream += 2;
        n -= 1;
      } else {
        count = b ? b : 128;
      }
    }
    count -= static_cast<int32_t>(n);
  };

  pass_over(w.skip_first);
  for (int32_t r = w.top; r <= w.bottom; ++r) {
    if (r != w.top) pass_over(w.skip_row);
    uint16_t* row = reinterpret_cast<uint16_t*>(dest + size_t(r) * pitch);
    int32_t c = w.left;
    const int32_t end = w.right + 1;
    while (c < end) {
      if (count == 0) {
        uint8_t b = *stream++;
        if (b & 0x80) {
          uint16_t colour = static_cast<uint16_t>(stream[0] | stream[1] << 8);
          stream += 2;
          row[c] = blend_pixel<Masks>(b, colour, row[c]);
          ++c;
          continue;
        }
        count = b ? b : 128;
      }
      int32_t n = end - c < count ? end - c : count;
      c += n;
      count -= n;
    }
  }
}

}  // namespace

void blit_a565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  draw_alpha_runs<Masks565>(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

void blit_a555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  draw_alpha_runs<Masks555>(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

}  // namespace zsprite
