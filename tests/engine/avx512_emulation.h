#pragma once
// A plain model of the AVX-512 instructions that the avx512 kernels use, so that the kernels'
// logic (masks, lane indices, tails) is tested on a processor without AVX-512. Include it
// before the kernel headers, in a file built with -mavx2: the names below then stand for
// these functions, and every other intrinsic stays the processor's own. Masked loads and
// stores touch only the lanes of their mask, as the instructions do (a masked-off lane cannot
// fault), so the guard-page tests hold under the model too.
//
// Each function follows the instruction's definition lane by lane.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zsprite::test::emulated {

struct V512 {
  alignas(64) uint8_t b[64];
  uint16_t w(int i) const {
    uint16_t v;
    std::memcpy(&v, b + 2 * i, 2);
    return v;
  }
  void set_w(int i, uint16_t v) { std::memcpy(b + 2 * i, &v, 2); }
  uint32_t d(int i) const {
    uint32_t v;
    std::memcpy(&v, b + 4 * i, 4);
    return v;
  }
  void set_d(int i, uint32_t v) { std::memcpy(b + 4 * i, &v, 4); }
};

template <class Lane>
inline V512 splat(Lane value) {
  V512 r;
  for (size_t i = 0; i < 64 / sizeof(Lane); ++i)
    std::memcpy(r.b + i * sizeof(Lane), &value, sizeof(Lane));
  return r;
}
inline V512 set1_epi8(char v) { return splat(uint8_t(v)); }
inline V512 set1_epi16(short v) { return splat(uint16_t(v)); }
inline V512 set1_epi32(int v) { return splat(uint32_t(v)); }

inline V512 loadu(const void* p) {
  V512 r;
  std::memcpy(r.b, p, 64);
  return r;
}
inline void storeu(void* p, V512 v) { std::memcpy(p, v.b, 64); }

// Masked: lane i of `size` bytes is read or written only when bit i of the mask is set.
template <int Size>
inline V512 maskz_loadu(uint64_t m, const void* p) {
  V512 r{};
  for (int i = 0; i < 64 / Size; ++i)
    if (m >> i & 1) std::memcpy(r.b + Size * i, static_cast<const uint8_t*>(p) + Size * i, Size);
  return r;
}
template <int Size>
inline void mask_storeu(void* p, uint64_t m, V512 v) {
  for (int i = 0; i < 64 / Size; ++i)
    if (m >> i & 1) std::memcpy(static_cast<uint8_t*>(p) + Size * i, v.b + Size * i, Size);
}

inline V512 and_si512(V512 a, V512 b) {
  for (int i = 0; i < 64; ++i) a.b[i] &= b.b[i];
  return a;
}
inline V512 or_si512(V512 a, V512 b) {
  for (int i = 0; i < 64; ++i) a.b[i] |= b.b[i];
  return a;
}
inline V512 add_epi16(V512 a, V512 b) {
  for (int i = 0; i < 32; ++i) a.set_w(i, uint16_t(a.w(i) + b.w(i)));
  return a;
}
inline V512 sub_epi16(V512 a, V512 b) {
  for (int i = 0; i < 32; ++i) a.set_w(i, uint16_t(a.w(i) - b.w(i)));
  return a;
}
inline V512 srli_epi16(V512 a, unsigned n) {
  for (int i = 0; i < 32; ++i) a.set_w(i, n > 15 ? 0 : uint16_t(a.w(i) >> n));
  return a;
}
inline V512 max_epu32(V512 a, V512 b) {
  for (int i = 0; i < 16; ++i) a.set_d(i, a.d(i) > b.d(i) ? a.d(i) : b.d(i));
  return a;
}
// Within each 128-bit lane: byte i takes byte (index & 15) of its lane, or 0 if index bit 7.
inline V512 shuffle_epi8(V512 table, V512 index) {
  V512 r;
  for (int i = 0; i < 64; ++i)
    r.b[i] = (index.b[i] & 0x80) ? 0 : table.b[(i & ~15) + (index.b[i] & 15)];
  return r;
}
// Word i takes word (index & 63) of the pair a:b.
inline V512 permutex2var_epi16(V512 a, V512 index, V512 b) {
  V512 r;
  for (int i = 0; i < 32; ++i) {
    const int k = index.w(i) & 63;
    r.set_w(i, k < 32 ? a.w(k) : b.w(k - 32));
  }
  return r;
}
inline V512 broadcast_i32x4(__m128i v) {
  V512 r;
  for (int i = 0; i < 4; ++i) std::memcpy(r.b + 16 * i, &v, 16);
  return r;
}
inline __mmask32 mask_cmpeq_epi16_mask(__mmask32 m, V512 a, V512 b) {
  __mmask32 r = 0;
  for (int i = 0; i < 32; ++i)
    if ((m >> i & 1) && a.w(i) == b.w(i)) r |= __mmask32(1u << i);
  return r;
}
inline __mmask16 test_epi32_mask(V512 a, V512 b) {
  __mmask16 r = 0;
  for (int i = 0; i < 16; ++i)
    if (a.d(i) & b.d(i)) r |= __mmask16(1u << i);
  return r;
}
inline V512 cvtepu16_epi32(__m256i v) {
  uint16_t w[16];
  std::memcpy(w, &v, 32);
  V512 r;
  for (int i = 0; i < 16; ++i) r.set_d(i, w[i]);
  return r;
}
inline __m256i cvtepi32_epi16(V512 v) {
  uint16_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = uint16_t(v.d(i));
  __m256i r;
  std::memcpy(&r, w, 32);
  return r;
}
inline void mask_cvtepi32_storeu_epi16(void* p, __mmask16 m, V512 v) {
  for (int i = 0; i < 16; ++i)
    if (m >> i & 1) {
      const uint16_t w = uint16_t(v.d(i));
      std::memcpy(static_cast<uint8_t*>(p) + 2 * i, &w, 2);
    }
}
// The 256-bit masked load of sixteen words.
inline __m256i maskz_loadu_epi16_256(__mmask16 m, const void* p) {
  const V512 full = maskz_loadu<2>(m, p);
  __m256i r;
  std::memcpy(&r, full.b, 32);
  return r;
}

}  // namespace zsprite::test::emulated

#define __m512i ::zsprite::test::emulated::V512
#define _mm512_set1_epi8 ::zsprite::test::emulated::set1_epi8
#define _mm512_set1_epi16 ::zsprite::test::emulated::set1_epi16
#define _mm512_set1_epi32 ::zsprite::test::emulated::set1_epi32
#define _mm512_load_si512 ::zsprite::test::emulated::loadu
#define _mm512_loadu_si512 ::zsprite::test::emulated::loadu
#define _mm512_store_si512 ::zsprite::test::emulated::storeu
#define _mm512_storeu_si512 ::zsprite::test::emulated::storeu
#define _mm512_maskz_loadu_epi16 ::zsprite::test::emulated::maskz_loadu<2>
#define _mm512_maskz_loadu_epi32 ::zsprite::test::emulated::maskz_loadu<4>
#define _mm512_mask_storeu_epi8 ::zsprite::test::emulated::mask_storeu<1>
#define _mm512_mask_storeu_epi16 ::zsprite::test::emulated::mask_storeu<2>
#define _mm512_mask_storeu_epi32 ::zsprite::test::emulated::mask_storeu<4>
#define _mm512_and_si512 ::zsprite::test::emulated::and_si512
#define _mm512_or_si512 ::zsprite::test::emulated::or_si512
#define _mm512_add_epi16 ::zsprite::test::emulated::add_epi16
#define _mm512_sub_epi16 ::zsprite::test::emulated::sub_epi16
#define _mm512_srli_epi16 ::zsprite::test::emulated::srli_epi16
#define _mm512_max_epu32 ::zsprite::test::emulated::max_epu32
#define _mm512_shuffle_epi8 ::zsprite::test::emulated::shuffle_epi8
#define _mm512_permutex2var_epi16 ::zsprite::test::emulated::permutex2var_epi16
#define _mm512_broadcast_i32x4 ::zsprite::test::emulated::broadcast_i32x4
#define _mm512_mask_cmpeq_epi16_mask ::zsprite::test::emulated::mask_cmpeq_epi16_mask
#define _mm512_test_epi32_mask ::zsprite::test::emulated::test_epi32_mask
#define _mm512_cvtepu16_epi32 ::zsprite::test::emulated::cvtepu16_epi32
#define _mm512_cvtepi32_epi16 ::zsprite::test::emulated::cvtepi32_epi16
#define _mm512_mask_cvtepi32_storeu_epi16 ::zsprite::test::emulated::mask_cvtepi32_storeu_epi16
#define _mm256_maskz_loadu_epi16 ::zsprite::test::emulated::maskz_loadu_epi16_256
