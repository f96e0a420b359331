#pragma once
// The colour arithmetic of transformed draws, per channel, in either colour mode:
//
//   modulation  c' = (c * (m + 1)) >> 8          m 0..255 per channel; m 255 keeps c
//   opacity     r' = floor((r * a + d * (32 - a)) / 32)   a 0..32; r what the draw would
//                                                 write, d what the pixel holds
//
// Channels are blue in bits 0-4, green in 5-10 (5-6-5) or 5-9 (5-5-5), red above it. In 5-5-5
// mode bit 15 belongs to no channel: it passes through from the colour (modulation) or from r
// (opacity), so that the defaults change no bit at all.
#include <cstdint>
#include <type_traits>

#include "encodings/alpha_runs.h"
#include "encodings/shade.h"
#include "transform/decoded_rect.h"
#include "zsprite/encodings.h"

namespace zsprite::detail {

template <bool Rgb565>
struct ChannelLayout {
  static constexpr int green_shift = 5;
  static constexpr int red_shift = Rgb565 ? 11 : 10;
  static constexpr uint16_t blue_max = 0x1F;
  static constexpr uint16_t green_max = Rgb565 ? 0x3F : 0x1F;
  static constexpr uint16_t red_max = 0x1F;
  static constexpr uint16_t spare_bits = Rgb565 ? 0x0000 : 0x8000;

  static uint16_t blue(uint16_t c) { return c & blue_max; }
  static uint16_t green(uint16_t c) { return (c >> green_shift) & green_max; }
  static uint16_t red(uint16_t c) { return (c >> red_shift) & red_max; }
  static uint16_t pack(uint16_t spare, unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>((spare & spare_bits) | (r << red_shift) | (g << green_shift) | b);
  }
};

struct Modulation {
  uint8_t r = 255, g = 255, b = 255;
  bool is_identity() const { return r == 255 && g == 255 && b == 255; }
};

template <bool Rgb565>
static inline uint16_t modulate_colour(uint16_t c, Modulation m) {
  using L = ChannelLayout<Rgb565>;
  return L::pack(c, (L::red(c) * (m.r + 1u)) >> 8, (L::green(c) * (m.g + 1u)) >> 8,
                 (L::blue(c) * (m.b + 1u)) >> 8);
}

template <bool Rgb565>
static inline uint16_t mix_opacity(uint16_t r, uint16_t d, unsigned a) {
  using L = ChannelLayout<Rgb565>;
  const unsigned keep = 32 - a;
  return L::pack(r, (L::red(r) * a + L::red(d) * keep) >> 5,
                 (L::green(r) * a + L::green(d) * keep) >> 5,
                 (L::blue(r) * a + L::blue(d) * keep) >> 5);
}

// What each encoding does to destination pixel X of a row at a picture pixel that draws,
// opacity included: draw_pic's store rule, then the mix. 'S' and 'M' sets are drawn at full
// opacity only. Rows are addressed in bytes: 16-bit pixels at 2 X, 'M' bytes at X.

template <bool Rgb565, bool Translucent>
struct EffectStore {
  unsigned opacity;
  uint16_t finish(uint16_t r, uint16_t d) const {
    if constexpr (Translucent) return mix_opacity<Rgb565>(r, d, opacity);
    return r;
  }
  static uint16_t& pixel(uint8_t* row, int64_t X) { return reinterpret_cast<uint16_t*>(row)[X]; }
};

// 'Q' and 'X': the colour, whatever the pixel held.
template <bool Rgb565, bool Translucent>
struct StoreColour : EffectStore<Rgb565, Translucent> {
  void operator()(uint8_t* row, int64_t X, const DecodedPixel& p) const {
    uint16_t& d = this->pixel(row, X);
    d = this->finish(p.colour, d);
  }
};

// 'C': the colour onto the key colour only.
template <bool Rgb565, bool Translucent>
struct StoreOnKeyColour : EffectStore<Rgb565, Translucent> {
  void operator()(uint8_t* row, int64_t X, const DecodedPixel& p) const {
    uint16_t& d = this->pixel(row, X);
    if (d == key_colour) d = this->finish(p.colour, d);
  }
};

// 'A': the colour word added to the weighted destination.
template <bool Rgb565, bool Translucent>
struct StoreAlphaBlend : EffectStore<Rgb565, Translucent> {
  using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
  void operator()(uint8_t* row, int64_t X, const DecodedPixel& p) const {
    uint16_t& d = this->pixel(row, X);
    d = this->finish(blend_alpha_pixel<Masks>(p.control, p.colour, d), d);
  }
};

// 'S': the pixel darkened to three quarters.
template <bool Rgb565, bool Translucent>
struct StoreShade : EffectStore<Rgb565, Translucent> {
  void operator()(uint8_t* row, int64_t X, const DecodedPixel&) const {
    uint16_t& d = this->pixel(row, X);
    d = this->finish(shade_pixel < Rgb565 ? half_mask_565 : half_mask_555 > (d), d);
  }
};

// 'M': the byte of column X becomes 0xFF.
template <bool, bool>
struct StoreMaskByte {
  unsigned opacity;
  void operator()(uint8_t* row, int64_t X, const DecodedPixel&) const { row[X] = 0xFF; }
};

}  // namespace zsprite::detail
