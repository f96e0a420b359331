#pragma once
// The span stores of transformed draws (transform_spans.h) for x86 instruction-set files: one
// algorithm per store over a vector of 16-bit lanes (Vec128, and Vec256 where AVX2 is on).
//
// mix and modulate may run in place (dst == src), and a pixel mixed twice would be wrong, so
// their last vector, which overlaps the one before it, is made from what dst and src held
// before anything was stored, and stored last. Spans shorter than a vector go by narrower
// loads (8, 4, 2 pixels) the same way. A mirrored copy never runs in place, and its last
// vector may overlap the one before it.
//
// Every channel product fits 16 bits: a channel is at most 63, an opacity weight at most 32
// (63 * 32 = 2016) and a modulation factor at most 256 (63 * 256 = 16128).
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "transform/transform_spans.h"

namespace zsprite::detail {

struct Vec128 {
  using V = __m128i;
  static constexpr int32_t lanes = 8;
  static V load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  static V splat(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
  static V and_(V a, V b) { return _mm_and_si128(a, b); }
  static V or_(V a, V b) { return _mm_or_si128(a, b); }
  static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V mul(V a, V b) { return _mm_mullo_epi16(a, b); }
  template <int S>
  static V right(V a) {
    return _mm_srli_epi16(a, S);
  }
  template <int S>
  static V left(V a) {
    return _mm_slli_epi16(a, S);
  }
  // The eight lanes in reverse order.
  static V reversed(V v) {
    v = _mm_shuffle_epi32(v, 0x1B);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
  }
};

// The low four or two lanes of a Vec128, for spans shorter than eight pixels.
struct Vec64 : Vec128 {
  static constexpr int32_t lanes = 4;
  static V load(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const V*>(p)); }
  static void store(uint16_t* p, V v) { _mm_storel_epi64(reinterpret_cast<V*>(p), v); }
};
struct Vec32 : Vec128 {
  static constexpr int32_t lanes = 2;
  static V load(const uint16_t* p) {
    int32_t x;
    std::memcpy(&x, p, sizeof x);
    return _mm_cvtsi32_si128(x);
  }
  static void store(uint16_t* p, V v) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, sizeof x);
  }
};

// One vector of colours r mixed over d: per channel (r a + d (32 - a)) >> 5, the spare bit of
// 5-5-5 from r.
template <class Vec, bool Rgb565>
static inline typename Vec::V mix_vector(typename Vec::V r, typename Vec::V d, typename Vec::V a,
                                         typename Vec::V keep) {
  using L = ChannelLayout<Rgb565>;
  using V = typename Vec::V;
  auto channel = [&](V x, V y, uint16_t max, auto shift) {
    constexpr int s = decltype(shift)::value;
    const V m = Vec::splat(max);
    const V sum = Vec::add(Vec::mul(Vec::and_(Vec::template right<s>(x), m), a),
                           Vec::mul(Vec::and_(Vec::template right<s>(y), m), keep));
    return Vec::template left<s>(Vec::template right<5>(sum));
  };
  V out = channel(r, d, L::blue_max, std::integral_constant<int, 0>{});
  out = Vec::or_(out, channel(r, d, L::green_max, std::integral_constant<int, L::green_shift>{}));
  out = Vec::or_(out, channel(r, d, L::red_max, std::integral_constant<int, L::red_shift>{}));
  if constexpr (L::spare_bits != 0) out = Vec::or_(out, Vec::and_(r, Vec::splat(L::spare_bits)));
  return out;
}

// One vector of colours r mixed half and half over d, as mix_vector does at opacity 16: per
// channel (r + d) >> 1, which is (r & d) + ((r ^ d) >> 1) with each channel's low bit of r ^ d
// cleared so that nothing moves into the channel below; the spare bit of 5-5-5 from r.
template <class Vec, bool Rgb565>
static inline typename Vec::V halve_vector(typename Vec::V r, typename Vec::V d) {
  using L = ChannelLayout<Rgb565>;
  constexpr uint16_t channels = uint16_t(~L::spare_bits);
  constexpr uint16_t low_bits = 1 | 1 << L::green_shift | 1 << L::red_shift;
  const auto both = Vec::and_(Vec::and_(r, d), Vec::splat(channels));
  const auto half = Vec::template right<1>(
      Vec::and_(Vec::xor_(r, d), Vec::splat(uint16_t(channels & ~low_bits))));
  auto out = Vec::add(both, half);
  if constexpr (L::spare_bits != 0) out = Vec::or_(out, Vec::and_(r, Vec::splat(L::spare_bits)));
  return out;
}

// One vector of colours modulated: per channel (c * factor) >> 8, factor = m + 1.
template <class Vec, bool Rgb565>
static inline typename Vec::V modulate_vector(typename Vec::V c, typename Vec::V fr,
                                              typename Vec::V fg, typename Vec::V fb) {
  using L = ChannelLayout<Rgb565>;
  using V = typename Vec::V;
  auto channel = [&](V f, uint16_t max, auto shift) {
    constexpr int s = decltype(shift)::value;
    const V x = Vec::and_(Vec::template right<s>(c), Vec::splat(max));
    return Vec::template left<s>(Vec::template right<8>(Vec::mul(x, f)));
  };
  V out = channel(fb, L::blue_max, std::integral_constant<int, 0>{});
  out = Vec::or_(out, channel(fg, L::green_max, std::integral_constant<int, L::green_shift>{}));
  out = Vec::or_(out, channel(fr, L::red_max, std::integral_constant<int, L::red_shift>{}));
  if constexpr (L::spare_bits != 0) out = Vec::or_(out, Vec::and_(c, Vec::splat(L::spare_bits)));
  return out;
}

// n >= Vec::lanes pixels of dst made by op from src and dst, the last vector first (see above).
template <class Vec, class Op>
static inline void vectors_last_first(uint16_t* dst, const uint16_t* src, int32_t n, const Op& op) {
  const auto last =
      op.template apply<Vec>(Vec::load(src + n - Vec::lanes), Vec::load(dst + n - Vec::lanes));
  for (int32_t i = 0; i + Vec::lanes < n; i += Vec::lanes)
    Vec::store(dst + i, op.template apply<Vec>(Vec::load(src + i), Vec::load(dst + i)));
  Vec::store(dst + n - Vec::lanes, last);
}

// Any n >= 0 pixels, by the widest of Wide, Vec128, Vec64, Vec32 the span fills; one pixel by
// the plain rule.
template <class Wide, class Op>
static inline void span_by_vectors(uint16_t* dst, const uint16_t* src, int32_t n, const Op& op) {
  if (n >= Wide::lanes)
    vectors_last_first<Wide>(dst, src, n, op);
  else if (Wide::lanes > 8 && n >= 8)
    vectors_last_first<Vec128>(dst, src, n, op);
  else if (n >= 4)
    vectors_last_first<Vec64>(dst, src, n, op);
  else if (n >= 2)
    vectors_last_first<Vec32>(dst, src, n, op);
  else if (n == 1)
    dst[0] = op.pixel(src[0], dst[0]);
}

template <bool Rgb565>
struct MixOp {
  unsigned opacity;
  template <class Vec>
  typename Vec::V apply(typename Vec::V r, typename Vec::V d) const {
    return mix_vector<Vec, Rgb565>(r, d, Vec::splat(uint16_t(opacity)),
                                   Vec::splat(uint16_t(32 - opacity)));
  }
  uint16_t pixel(uint16_t r, uint16_t d) const { return mix_opacity<Rgb565>(r, d, opacity); }
};

template <bool Rgb565>
struct HalveOp {
  template <class Vec>
  typename Vec::V apply(typename Vec::V r, typename Vec::V d) const {
    return halve_vector<Vec, Rgb565>(r, d);
  }
  uint16_t pixel(uint16_t r, uint16_t d) const { return mix_opacity<Rgb565>(r, d, 16); }
};

template <bool Rgb565>
struct ModulateOp {
  Modulation m;
  template <class Vec>
  typename Vec::V apply(typename Vec::V c, typename Vec::V) const {
    return modulate_vector<Vec, Rgb565>(c, Vec::splat(uint16_t(m.r + 1)),
                                        Vec::splat(uint16_t(m.g + 1)),
                                        Vec::splat(uint16_t(m.b + 1)));
  }
  uint16_t pixel(uint16_t c, uint16_t) const { return modulate_colour<Rgb565>(c, m); }
};

// Half and half is the commonest opacity and needs no multiplies.
template <class Wide, bool Rgb565>
static inline void mix_span_vec(uint16_t* dst, const uint16_t* src, int32_t n, unsigned opacity) {
  if (opacity == 16)
    span_by_vectors<Wide>(dst, src, n, HalveOp<Rgb565>{});
  else
    span_by_vectors<Wide>(dst, src, n, MixOp<Rgb565>{opacity});
}

template <class Wide, bool Rgb565>
static inline void modulate_span_vec(uint16_t* dst, const uint16_t* src, int32_t n, Modulation m) {
  span_by_vectors<Wide>(dst, src, n, ModulateOp<Rgb565>{m});
}

// Groups of 'A' lanes: the eight colour words of a group are one narrow vector.
template <bool Rgb565>
static inline void modulate_lanes_vec(uint16_t* dst, const uint16_t* src, int32_t groups,
                                      Modulation m) {
  const ModulateOp<Rgb565> op{m};
  for (int32_t g = 0; g < groups; ++g, dst += 16, src += 16) {
    Vec128::store(dst, op.template apply<Vec128>(Vec128::load(src), Vec128::V{}));
    Vec128::store(dst + 8, Vec128::load(src + 8));
  }
}

// Fewer than eight pixels mirrored. Four to seven: the last four and the first four in one
// register, each half reversed, stored as the first four and the last four of dst (overlapping).
// Two or three: the last two swapped in one dword become the first two, and the first pixel is
// the last (with two, again what the dword put there).
static inline void copy_reversed_short(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n >= 4) {
    const __m128i both =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + n - 4)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
    const __m128i reversed = _mm_shufflehi_epi16(_mm_shufflelo_epi16(both, 0x1B), 0x1B);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), reversed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + n - 4),
                     _mm_unpackhi_epi64(reversed, reversed));
  } else if (n >= 2) {
    uint32_t last_two;
    std::memcpy(&last_two, src + n - 2, sizeof last_two);
    const uint16_t first = src[0];
    last_two = last_two << 16 | last_two >> 16;
    std::memcpy(dst, &last_two, sizeof last_two);
    dst[n - 1] = first;
  } else if (n == 1) {
    dst[0] = src[0];
  }
}

// dst[k] = src[n - 1 - k]: vector k of dst is the reversed vector ending lanes * k from src's
// end; the last one overlaps the one before it.
template <class Vec>
static inline void copy_reversed_vec(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < Vec::lanes) {
    if constexpr (Vec::lanes > 8) {
      if (n >= 8) {
        copy_reversed_vec<Vec128>(dst, src, n);
        return;
      }
    }
    copy_reversed_short(dst, src, n);
    return;
  }
  for (int32_t i = 0; i + Vec::lanes < n; i += Vec::lanes)
    Vec::store(dst + i, Vec::reversed(Vec::load(src + n - Vec::lanes - i)));
  Vec::store(dst + n - Vec::lanes, Vec::reversed(Vec::load(src)));
}

#if defined(__AVX2__)

struct Vec256 {
  using V = __m256i;
  static constexpr int32_t lanes = 16;
  static V load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static V splat(uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
  template <int S>
  static V right(V a) {
    return _mm256_srli_epi16(a, S);
  }
  template <int S>
  static V left(V a) {
    return _mm256_slli_epi16(a, S);
  }
  // Words reversed within each half, then the halves swapped.
  static V reversed(V v) {
    const V words = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15,
                                     12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, words), 0x4E);
  }
};

template <bool Rgb565>
static inline void mix_span_avx2(uint16_t* dst, const uint16_t* src, int32_t n, unsigned opacity) {
  mix_span_vec<Vec256, Rgb565>(dst, src, n, opacity);
}

template <bool Rgb565>
static inline void modulate_span_avx2(uint16_t* dst, const uint16_t* src, int32_t n, Modulation m) {
  modulate_span_vec<Vec256, Rgb565>(dst, src, n, m);
}

// Eight to fifteen pixels as two overlapping pieces of eight, each reversed by one byte shuffle:
// the first of dst from the last of src and the other way round.
static inline void copy_reversed_avx2(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n >= 16) {
    copy_reversed_vec<Vec256>(dst, src, n);
  } else if (n >= 8) {
    const __m128i words = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const __m128i head = Vec128::load(src + n - 8), tail = Vec128::load(src);
    Vec128::store(dst, _mm_shuffle_epi8(head, words));
    Vec128::store(dst + n - 8, _mm_shuffle_epi8(tail, words));
  } else {
    copy_reversed_short(dst, src, n);
  }
}

// Half size keeps the even words of the source: masked in their dwords and packed, or, for a
// window that starts one pixel early, shifted down and packed. Spans at half size are mostly
// shorter than sixteen, so the last pixels are not left to a loop: they are one more piece,
// taken from the window that ends at the last pixel needed (2 n - 2) and overlapping the piece
// before it, so nothing past that pixel is read.
// The kept words of a window in the low halves of its dwords, the high halves cleared.
static inline __m128i halved_words(__m128i a, bool odd) {
  return odd ? _mm_srli_epi32(a, 16) : _mm_and_si128(a, _mm_set1_epi32(0xFFFF));
}
static inline __m256i halved_words(__m256i a, bool odd) {
  return odd ? _mm256_srli_epi32(a, 16) : _mm256_and_si256(a, _mm256_set1_epi32(0xFFFF));
}

static inline __m128i halved_pack4(__m128i a, bool odd) {
  a = halved_words(a, odd);
  return _mm_packus_epi32(a, a);
}

static inline __m128i halved_pack8(const uint16_t* src, bool odd) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
  return _mm_packus_epi32(halved_words(a, odd), halved_words(b, odd));
}

static inline __m256i halved_pack16(const uint16_t* src, bool odd) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 16));
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(halved_words(a, odd), halved_words(b, odd)),
                                  0xD8);
}

static inline void copy_halved_avx2(uint16_t* dst, const uint16_t* src, int32_t n,
                                    int32_t readable) {
  auto store4 = [](uint16_t* to, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), v);
  };
  auto store8 = [](uint16_t* to, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  };
  const uint16_t* last = src + 2 * n;  // the window of a last piece of m starts at last - 2m - 1
  if (n >= 17) {
    for (int32_t k = 0; k + 16 <= n && 2 * k + 32 <= readable; k += 16)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), halved_pack16(src + 2 * k, false));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 16), halved_pack16(last - 33, true));
  } else if (n == 16 && readable >= 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), halved_pack16(src, false));
  } else if (n >= 9) {
    store8(dst, halved_pack8(src, false));
    store8(dst + n - 8, halved_pack8(last - 17, true));
  } else if (n == 8 && readable >= 16) {
    store8(dst, halved_pack8(src, false));
  } else if (n >= 5) {
    store4(dst, halved_pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), false));
    store4(dst + n - 4,
           halved_pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last - 9)), true));
  } else {
    copy_halved_plain(dst, src, n, readable);
  }
}

// Eight pixels at a time. Where a group's pixels lie within sixteen of the source (every scale
// from half size up), one load of those sixteen and a dword permute pick them: lane k takes the
// dword holding its pixel and shifts that pixel's word down. Elsewhere a gather: each lane
// reads the dword at its pixel and keeps its low word. Neither reads past the last readable
// pixel: a window that would goes to the gather, a gather whose indices reach that pixel (its
// dword would run past it) to the plain loop, as do the last pixels. Maps run one way, so a
// group's indices lie between those of its ends.
static inline void copy_mapped_avx2(uint16_t* dst, const uint16_t* src, int32_t first,
                                    const int32_t* map, int32_t n, int32_t readable) {
  const __m256i shift = _mm256_set1_epi32(first);
  const __m256i low_words =
      _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                       12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  auto store_low_words = [&](uint16_t* to, __m256i dwords) {
    const __m256i words = _mm256_shuffle_epi8(dwords, low_words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(words, 0xD8)));
  };
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const int32_t low = first + std::min(map[k], map[k + 7]);
    const int32_t high = first + std::max(map[k], map[k + 7]);
    const __m256i at =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(map + k)), shift);
    if (high - low < 16 && low + 16 <= readable) {
      const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + low));
      const __m256i offset = _mm256_sub_epi32(at, _mm256_set1_epi32(low));
      const __m256i dwords = _mm256_permutevar8x32_epi32(window, _mm256_srli_epi32(offset, 1));
      const __m256i odd = _mm256_slli_epi32(_mm256_and_si256(offset, _mm256_set1_epi32(1)), 4);
      store_low_words(dst + k, _mm256_srlv_epi32(dwords, odd));
      continue;
    }
    if (high >= readable - 1) break;
    store_low_words(dst + k, _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 2));
  }
  copy_mapped_plain(dst + k, src, first, map + k, n - k, readable);
}

#endif

}  // namespace zsprite::detail
