#pragma once
// Shading of encoding 'S': every channel c becomes floor(c/2) + floor(c/4).
//   H = (D & half) >> 1;  D' = H + ((H & half) >> 1)
// The half mask clears the lowest bit of every channel (in 5-5-5 also bit 15), so a shift
// by one halves each channel with no bit crossing into its neighbour.
#include <cstdint>

namespace zsprite::detail {

constexpr uint16_t half_mask_565 = 0xF7DE;
constexpr uint16_t half_mask_555 = 0x7BDE;

template <uint16_t HalfMask>
static inline uint16_t shade_pixel(uint16_t d) {
  uint16_t h = static_cast<uint16_t>((d & HalfMask) >> 1);
  return static_cast<uint16_t>(h + ((h & HalfMask) >> 1));
}

template <uint16_t HalfMask>
static inline void shade_span_plain(uint16_t* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = shade_pixel<HalfMask>(dst[i]);
}

// The inside runs of the mask-run decoder, shading n pixels from column c with Span.
template <void (*Span)(uint16_t*, int32_t)>
struct ShadeWith {
  static void inside(uint8_t* row, int32_t c, int32_t n) {
    Span(reinterpret_cast<uint16_t*>(row) + c, n);
  }
};

}  // namespace zsprite::detail
