#pragma once
// The row kernels behind clearing, the window transfers and z-compositing. Each works on one
// run of `count` consecutive items; count 0 writes nothing. The entry points below dispatch
// to the kernels of the instruction-set level in force; callers that loop over rows fetch
// row_kernels() once and call through the table.
//
// Pointers need only be aligned to their item size (2 bytes for pixels, 4 for words and
// entries); the kernels access memory as bytes would be, so a layer's 16-bit pixels may be
// written as 32-bit words.
#include <cstddef>
#include <cstdint>

#include "dispatch.h"

namespace zsprite {

// Stores `value` into `count` consecutive 32-bit words from `dest` upward.
void fill_dwords(void* dest, uint32_t value, std::size_t count);
// Copies `count` 32-bit words from `src` to `dest`, lowest address first (no overlap).
void copy_dwords(const void* src, void* dest, std::size_t count);
// Stamps pixels at depth z: for each pixel p != 0, entry e <- max(e, z << 16 | p).
void row_layer2zlayer(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z);
// Merges entries: e <- max(e, s), unsigned.
void row_zlayer2zlayer(const uint32_t* src, uint32_t* dst, std::size_t count);
// Flattens count div 2 pairs of entries into their colours; for an odd count the last
// pixel keeps its value.
void row_zlayer2layer(const uint32_t* src, uint16_t* dst, std::size_t count);

namespace detail {

struct RowKernels {
  void (*fill_dwords)(void* dest, uint32_t value, std::size_t count);
  void (*copy_dwords)(const void* src, void* dest, std::size_t count);
  void (*row_layer2zlayer)(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z);
  void (*row_zlayer2zlayer)(const uint32_t* src, uint32_t* dst, std::size_t count);
  void (*row_zlayer2layer)(const uint32_t* src, uint16_t* dst, std::size_t count);
};

const RowKernels& row_kernels();  // the table of the level in force
RowKernels scalar_row_kernels();  // the reference: plain loops that read like the rules
#if defined(ZSPRITE_X86)
RowKernels sse2_row_kernels();
RowKernels avx2_row_kernels();
#endif

// Per-item rules shared by the scalar kernels and the tails of the vector ones.

static inline uint32_t stamp_pixel(uint32_t entry, uint16_t pixel, uint16_t z) {
  if (pixel == 0) return entry;  // colour 0 is transparent
  uint32_t candidate = uint32_t{z} << 16 | pixel;
  return candidate > entry ? candidate : entry;
}

static inline uint32_t merge_entry(uint32_t entry, uint32_t source) {
  return source >= entry ? source : entry;
}

// Two entries q (the first in the low half) to two pixels: the colours, the first one low.
static inline uint32_t flatten_pair(uint64_t q) {
  uint64_t r = (q & 0x000000000000FFFFull) | ((q >> 16) & 0x00000000FFFF0000ull);
  return static_cast<uint32_t>(r);
}

}  // namespace detail
}  // namespace zsprite
