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

// 16-bit lanes of a 256-bit vector: lane i is read or written only when bit i is set; a masked
// load's other lanes are 0.
inline __m256i maskz_loadu_epi16(uint16_t m, const void* p) {
  alignas(32) uint16_t lanes[16] = {};
  for (int i = 0; i < 16; ++i)
    if (m >> i & 1) std::memcpy(&lanes[i], static_cast<const uint8_t*>(p) + 2 * i, 2);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

inline void mask_storeu_epi16(void* p, uint16_t m, __m256i v) {
  alignas(32) uint16_t lanes[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  for (int i = 0; i < 16; ++i)
    if (m >> i & 1) std::memcpy(static_cast<uint8_t*>(p) + 2 * i, &lanes[i], 2);
}

}  // namespace zsprite::test::emulated

#define _mm256_maskz_loadu_epi16 ::zsprite::test::emulated::maskz_loadu_epi16
#define _mm256_mask_storeu_epi16 ::zsprite::test::emulated::mask_storeu_epi16
