#pragma once
// What the portable kernels (levels/simd/) need of the SSE2 level beyond the vector extensions:
// its widest vector and a test of a whole vector.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace zsprite::detail {
namespace {

struct TargetSse2 {
  static constexpr int bytes = 16;
  static constexpr bool has_max_u32 = false;  // no unsigned maximum: a comparison and a select
  static constexpr bool widens_u16 = false;  // SSE2 has no zero-extending move of 16-bit lanes
  static constexpr bool has_byte_table = false;  // SSE2 has no byte shuffle
  // No bit of v set.
  template <class V>
  [[gnu::always_inline]] static bool none(V v) {
    if constexpr (sizeof(V) == 16) {
      const __m128i x = reinterpret_cast<__m128i>(v);
      return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) == 0xFFFF;
    } else {
      static_assert(sizeof(V) == 8);
      uint64_t x;
      std::memcpy(&x, &v, 8);
      return x == 0;
    }
  }
};

}  // namespace
}  // namespace zsprite::detail
