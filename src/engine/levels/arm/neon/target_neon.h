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
  // 32-bit ARM's blends of an edged span and of the stream's codes load each constant at every
  // call, two instructions a mask; on 64-bit ARM the chain of halvings saved fewer instructions
  // on some pictures than it cost on others.
#if defined(__aarch64__)
  static constexpr bool halves_from_one_mask = false;
#else
  static constexpr bool halves_from_one_mask = true;
#endif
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
    // The table as one 16-byte load, whose register's halves are the pair vtbl reads, and the
    // two lookups written by hand: through vtbl2_u8 and vcombine_u8 GCC copied the table into
    // another pair and the halves of the result into one register, up to four moves a lookup.
    // The result is early-clobbered: its low half is written before idx's high half is read.
    const uint8x16_t whole = vld1q_u8(table);
    uint8x16_t picked;
    asm("vtbl.8 %e0, {%e1, %f1}, %e2\n\tvtbl.8 %f0, {%e1, %f1}, %f2"
        : "=&w"(picked)
        : "w"(whole), "w"(i));
    return reinterpret_cast<V>(picked);
#endif
  }
};

}  // namespace
}  // namespace zsprite::detail
