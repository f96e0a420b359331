#pragma once
// The span stores of transformed draws (transform/transform_spans.h) written once over the
// portable vectors (vectors.h): mixes at an opacity, modulation, and mirrored copies, for
// vectors of Bytes bytes and, for what is left, each narrower width down to two pixels.
//
// mix and modulate may run in place (dst == src), and a pixel mixed twice would be wrong, so
// their last vector, which overlaps the one before it, is made from what dst and src held
// before anything was stored, and stored last. A mirrored copy never runs in place, and its
// last vector may overlap the one before it.
//
// Every channel product fits 16 bits: a channel is at most 63, an opacity weight at most 32
// (63 * 32 = 2016) and a modulation factor at most 256 (63 * 256 = 16128).
#include <cstdint>

#include "levels/simd/vectors.h"
#include "transform/transform_spans.h"

namespace zsprite::detail::simd {
namespace {

// One vector of colours r mixed over d: per channel (r a + d (32 - a)) >> 5, the spare bit of
// 5-5-5 from r.
template <bool Rgb565, class V>
[[gnu::always_inline]] inline V mix_vector(V r, V d, V a, V keep) {
  using L = ChannelLayout<Rgb565>;
  auto channel = [&](uint16_t max, int s) {
    const V m = splat<V>(max);
    return (((((r >> s) & m) * a) + (((d >> s) & m) * keep)) >> 5) << s;
  };
  V out = channel(L::blue_max, 0) | channel(L::green_max, L::green_shift) |
          channel(L::red_max, L::red_shift);
  if constexpr (L::spare_bits != 0) out |= r & splat<V>(L::spare_bits);
  return out;
}

// One vector of colours r mixed half and half over d, as mix_vector does at opacity 16: per
// channel (r + d) >> 1, which is (r & d) + ((r ^ d) >> 1) with each channel's low bit of r ^ d
// cleared so that nothing moves into the channel below; the spare bit of 5-5-5 from r.
template <bool Rgb565, class V>
[[gnu::always_inline]] inline V halve_vector(V r, V d) {
  using L = ChannelLayout<Rgb565>;
  constexpr uint16_t channels = uint16_t(~L::spare_bits);
  constexpr uint16_t low_bits = 1 | 1 << L::green_shift | 1 << L::red_shift;
  V out = (r & d & splat<V>(channels)) + (((r ^ d) & splat<V>(uint16_t(channels & ~low_bits))) >> 1);
  if constexpr (L::spare_bits != 0) out |= r & splat<V>(L::spare_bits);
  return out;
}

// One vector of colours modulated: per channel (c * factor) >> 8, factor = m + 1.
template <bool Rgb565, class V>
[[gnu::always_inline]] inline V modulate_vector(V c, V fr, V fg, V fb) {
  using L = ChannelLayout<Rgb565>;
  auto channel = [&](V f, uint16_t max, int s) {
    return ((((c >> s) & splat<V>(max)) * f) >> 8) << s;
  };
  V out = channel(fb, L::blue_max, 0) | channel(fg, L::green_max, L::green_shift) |
          channel(fr, L::red_max, L::red_shift);
  if constexpr (L::spare_bits != 0) out |= c & splat<V>(L::spare_bits);
  return out;
}

// n >= lanes pixels of dst made by op from src and dst, the last vector first (see above).
template <class V, class Op>
[[gnu::always_inline]] inline void vectors_last_first(uint16_t* dst, const uint16_t* src,
                                                      int32_t n, const Op& op) {
  constexpr int32_t lanes = lanes_of<V>;
  const V last = op(load<V>(src + n - lanes), load<V>(dst + n - lanes));
  for (int32_t i = 0; i + lanes < n; i += lanes)
    store(dst + i, op(load<V>(src + i), load<V>(dst + i)));
  store(dst + n - lanes, last);
}

// Any n >= 0 pixels, by the widest vector the span fills, down to two pixels; one pixel by the
// plain rule.
template <int Bytes, class Op, class Pixel>
[[gnu::always_inline]] inline void span_by_vectors(uint16_t* dst, const uint16_t* src, int32_t n,
                                                   const Op& op, const Pixel& pixel) {
  using V = Vec<Bytes, uint16_t>;
  if (n >= lanes_of<V>)
    vectors_last_first<V>(dst, src, n, op);
  else if constexpr (Bytes > 4)
    span_by_vectors<Bytes / 2>(dst, src, n, op, pixel);
  else if (n == 1)
    dst[0] = pixel(src[0], dst[0]);
}

template <int Bytes, bool Rgb565>
inline void mix_span(uint16_t* dst, const uint16_t* src, int32_t n, unsigned opacity) {
  // Half and half is the commonest opacity and needs no multiplies.
  if (opacity == 16) {
    span_by_vectors<Bytes>(
        dst, src, n, [](auto r, auto d) { return halve_vector<Rgb565>(r, d); },
        [](uint16_t r, uint16_t d) { return mix_opacity<Rgb565>(r, d, 16); });
    return;
  }
  span_by_vectors<Bytes>(
      dst, src, n,
      [opacity](auto r, auto d) {
        using V = decltype(r);
        return mix_vector<Rgb565>(r, d, splat<V>(uint16_t(opacity)),
                                  splat<V>(uint16_t(32 - opacity)));
      },
      [opacity](uint16_t r, uint16_t d) { return mix_opacity<Rgb565>(r, d, opacity); });
}

template <bool Rgb565, class V>
[[gnu::always_inline]] inline V modulated(V c, Modulation m) {
  return modulate_vector<Rgb565>(c, splat<V>(uint16_t(m.r + 1)), splat<V>(uint16_t(m.g + 1)),
                                 splat<V>(uint16_t(m.b + 1)));
}

template <int Bytes, bool Rgb565>
inline void modulate_span(uint16_t* dst, const uint16_t* src, int32_t n, Modulation m) {
  span_by_vectors<Bytes>(
      dst, src, n, [m](auto c, auto) { return modulated<Rgb565>(c, m); },
      [m](uint16_t c, uint16_t) { return modulate_colour<Rgb565>(c, m); });
}

// Groups of 'A' lanes: the eight colour words of a group are one vector of 16 bytes.
template <bool Rgb565>
inline void modulate_lanes(uint16_t* dst, const uint16_t* src, int32_t groups, Modulation m) {
  using V = Vec<16, uint16_t>;
  for (int32_t g = 0; g < groups; ++g, dst += 16, src += 16) {
    store(dst, modulated<Rgb565>(load<V>(src), m));
    store(dst + 8, load<V>(src + 8));
  }
}

// dst[k] = src[n - 1 - k]: vector k of dst is the reversed vector ending lanes * k from src's
// end; the last one overlaps the one before it. Shorter spans by the narrower widths, each as
// two overlapping pieces: the first of dst from the last of src and the other way round.
template <int Bytes, bool Short = false>
inline void copy_reversed(uint16_t* dst, const uint16_t* src, int32_t n) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n < lanes) {
    if constexpr (Bytes > 4)
      copy_reversed<Bytes / 2, true>(dst, src, n);
    else if (n == 1)
      dst[0] = src[0];
    return;
  }
  if constexpr (Short) {
    const V head = reversed(load<V>(src + n - lanes)), tail = reversed(load<V>(src));
    store(dst, head);
    store(dst + n - lanes, tail);
    return;
  }
  for (int32_t i = 0; i + lanes < n; i += lanes)
    store(dst + i, reversed(load<V>(src + n - lanes - i)));
  store(dst + n - lanes, reversed(load<V>(src)));
}

}  // namespace
}  // namespace zsprite::detail::simd
