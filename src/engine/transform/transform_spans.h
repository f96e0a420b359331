#pragma once
// The span stores of transformed draws through drawing forms (form_transform.cpp), in their
// plain versions: the rules of pixel_effects.h applied to n >= 0 pixels at once. They are the
// scalar level's kernels, the head and tail of the vector ones, and the oracle of their tests.
//
//   copy_reversed  dst[k] = src[n - 1 - k]                      a mirrored span
//   copy_mapped    dst[k] = src[first + map[k]]                 a scaled span; the indices lie
//                                                               in [0, readable)
//   copy_halved    dst[k] = src[2 k]                            a span at half size; readable
//                                                               >= 2 n - 1 pixels from src
//   mix            dst[k] = mix_opacity(src[k], dst[k], a)      a 1..31
//   modulate       dst[k] = modulate_colour(src[k], m)          'A' colour words
//   modulate_lanes groups of 'A' lanes (form_walk.h: eight colour words, then eight
//                  opacities) with their colours modulated and their opacities as they were
#include <cstdint>

#include "transform/pixel_effects.h"

namespace zsprite::detail {

using ReversedCopyFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t n);
using MappedCopyFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t first, const int32_t* map,
                              int32_t n, int32_t readable);
using HalvedCopyFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t n, int32_t readable);
using MixSpanFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t n, unsigned opacity);
using ModulateSpanFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t n, Modulation m);
using ModulateLanesFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t groups, Modulation m);

struct TransformSpanKernels {
  ReversedCopyFn copy_reversed = nullptr;
  MixSpanFn mix565 = nullptr, mix555 = nullptr;
  ModulateSpanFn modulate565 = nullptr, modulate555 = nullptr;
  ModulateLanesFn modulate_lanes565 = nullptr, modulate_lanes555 = nullptr;
  MappedCopyFn copy_mapped = nullptr;
  HalvedCopyFn copy_halved = nullptr;
};

static inline void copy_reversed_plain(uint16_t* dst, const uint16_t* src, int32_t n) {
  for (int32_t k = 0; k < n; ++k) dst[k] = src[n - 1 - k];
}

static inline void copy_mapped_plain(uint16_t* dst, const uint16_t* src, int32_t first,
                                     const int32_t* map, int32_t n, int32_t) {
  for (int32_t k = 0; k < n; ++k) dst[k] = src[first + map[k]];
}

static inline void copy_halved_plain(uint16_t* dst, const uint16_t* src, int32_t n, int32_t) {
  for (int32_t k = 0; k < n; ++k) dst[k] = src[2 * k];
}

template <bool Rgb565>
static inline void mix_span_plain(uint16_t* dst, const uint16_t* src, int32_t n, unsigned opacity) {
  for (int32_t k = 0; k < n; ++k) dst[k] = mix_opacity<Rgb565>(src[k], dst[k], opacity);
}

template <bool Rgb565>
static inline void modulate_span_plain(uint16_t* dst, const uint16_t* src, int32_t n,
                                       Modulation m) {
  for (int32_t k = 0; k < n; ++k) dst[k] = modulate_colour<Rgb565>(src[k], m);
}

template <bool Rgb565>
static inline void modulate_lanes_plain(uint16_t* dst, const uint16_t* src, int32_t groups,
                                        Modulation m) {
  for (int32_t g = 0; g < groups; ++g, dst += 16, src += 16)
    for (int32_t k = 0; k < 8; ++k) {
      dst[k] = modulate_colour<Rgb565>(src[k], m);
      dst[8 + k] = src[8 + k];
    }
}

static inline TransformSpanKernels plain_transform_spans() {
  return {copy_reversed_plain,         mix_span_plain<true>,       mix_span_plain<false>,
          modulate_span_plain<true>,   modulate_span_plain<false>, modulate_lanes_plain<true>,
          modulate_lanes_plain<false>, copy_mapped_plain,          copy_halved_plain};
}

}  // namespace zsprite::detail
