#pragma once
// What the portable kernels (levels/simd/) need of the NEON level beyond the vector extensions:
// its widest vector, a test of a whole vector, the byte table lookup and the unsigned maximum of
// 32-bit lanes, on 64-bit ARM and on 32-bit ARMv7 (which lacks the across-vector maximum and
// the 16-byte table lookup, so both go by halves there).
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace zsprite::detail {
namespace {

struct TargetNeon {
  static constexpr int bytes = 16;
  static constexpr bool has_byte_table = true;
  static constexpr bool widens_u16 = false;  // a half-vector conversion is built lane by lane
  // No bit of v set.
  template <class V>
  [[gnu::always_inline]] static bool none(V v) {
    if constexpr (sizeof(V) == 16) {
#if defined(__aarch64__)
      return vmaxvq_u32(reinterpret_cast<uint32x4_t>(v)) == 0;
#else
      const uint64x2_t x = reinterpret_cast<uint64x2_t>(v);
      return vget_lane_u64(vorr_u64(vget_low_u64(x), vget_high_u64(x)), 0) == 0;
#endif
    } else {
      static_assert(sizeof(V) == 8);
      uint64_t x;
      std::memcpy(&x, &v, 8);
      return x == 0;
    }
  }
  // The 'A' blends by one lookup of term bits and multiply-accumulates (alpha_blends.h): a
  // 16-byte lookup takes two instructions on 32-bit ARM, against five lookups of term masks.
  static constexpr bool blends_by_term_bits = true;
  static constexpr bool multiply_accumulates = true;
  static constexpr bool has_max_u32 = true;
  template <class V>
  [[gnu::always_inline]] static V max_u32(V a, V b) {
    static_assert(sizeof(V) == 16);
    return reinterpret_cast<V>(
        vmaxq_u32(reinterpret_cast<uint32x4_t>(a), reinterpret_cast<uint32x4_t>(b)));
  }
  // Each byte of idx (0..15) picks a byte of table.
  template <class V>
  [[gnu::always_inline]] static V lookup_bytes(const uint8_t (&table)[16], V idx) {
    static_assert(sizeof(V) == 16);
    const uint8x16_t i = reinterpret_cast<uint8x16_t>(idx);
#if defined(__aarch64__)
    return reinterpret_cast<V>(vqtbl1q_u8(vld1q_u8(table), i));
#else
    // The table as one 16-byte load and its halves: two 8-byte loads into the pair had GCC
    // keep the pair on the stack and load it again for every lookup.
    const uint8x16_t whole = vld1q_u8(table);
    const uint8x8x2_t t = {{vget_low_u8(whole), vget_high_u8(whole)}};
    return reinterpret_cast<V>(
        vcombine_u8(vtbl2_u8(t, vget_low_u8(i)), vtbl2_u8(t, vget_high_u8(i))));
#endif
  }
};

}  // namespace
}  // namespace zsprite::detail
