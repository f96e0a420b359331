#pragma once
// What the portable kernels (levels/simd/) need of the AVX2 level beyond the vector extensions:
// its widest vector, a test of a whole vector, the unsigned maximum of 32-bit lanes, the widening
// of 16-bit lanes and the byte table lookup.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zsprite::detail {
namespace {

struct TargetAvx2 {
  static constexpr int bytes = 32;
  static constexpr bool has_byte_table = true;
  // No bit of v set.
  template <class V>
  [[gnu::always_inline]] static bool none(V v) {
    if constexpr (sizeof(V) == 32) {
      const __m256i x = reinterpret_cast<__m256i>(v);
      return _mm256_testz_si256(x, x);
    } else if constexpr (sizeof(V) == 16) {
      const __m128i x = reinterpret_cast<__m128i>(v);
      return _mm_testz_si128(x, x);
    } else {
      static_assert(sizeof(V) == 8);
      uint64_t x;
      std::memcpy(&x, &v, 8);
      return x == 0;
    }
  }
  // The greater of each two unsigned 32-bit lanes.
  static constexpr bool has_max_u32 = true;
  template <class V>
  [[gnu::always_inline]] static V max_u32(V a, V b) {
    if constexpr (sizeof(V) == 32)
      return reinterpret_cast<V>(
          _mm256_max_epu32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
    else
      return reinterpret_cast<V>(
          _mm_max_epu32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
  }
  // Eight 16-bit lanes zero-extended to 32 bits.
  static constexpr bool widens_u16 = true;
  template <class W, class V>
  [[gnu::always_inline]] static W widen_u16(V v) {
    static_assert(sizeof(V) == 16 && sizeof(W) == 32);
    return reinterpret_cast<W>(_mm256_cvtepu16_epi32(reinterpret_cast<__m128i>(v)));
  }
  // Each byte of idx (0..15) picks a byte of table, in each 16-byte block of idx.
  template <class V>
  [[gnu::always_inline]] static V lookup_bytes(const uint8_t (&table)[16], V idx) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
    if constexpr (sizeof(V) == 32)
      return reinterpret_cast<V>(
          _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(t), reinterpret_cast<__m256i>(idx)));
    else
      return reinterpret_cast<V>(_mm_shuffle_epi8(t, reinterpret_cast<__m128i>(idx)));
  }
};

}  // namespace
}  // namespace zsprite::detail
