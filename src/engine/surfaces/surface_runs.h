#pragma once
// The row kernels behind clearing, the window transfers and z-compositing. Each works on one
// run of `count` consecutive items; count 0 writes nothing. The entry points below dispatch
// to the kernels of the instruction-set level in force; callers that loop over rows fetch
// level_kernels().rows once and call through it.
//
// Pointers need only be aligned to their item size (2 bytes for pixels, 4 for words and
// entries); the kernels access memory as bytes would be, so a layer's 16-bit pixels may be
// written as 32-bit words.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  // row_layer2zlayer over `rows` rows, source and destination rows `src_pitch` and `dst_pitch`
  // bytes apart: the scene's stamps are rows so short that a call per row costs a good part
  // of the row.
  void (*rows_layer2zlayer)(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                            int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z);
  // A rectangle of pixels to a window: `count` pixels of each of `rows` rows, row i from src
  // plus i * src_pitch bytes to dst_rows[i] + column. The changed rectangles of a frame are rows
  // of a few dozen pixels, where a call per row would cost a good part of the row.
  void (*rect_to_window)(const uint16_t* src, int64_t src_pitch, uint16_t* const* dst_rows,
                         int64_t column, std::size_t count, int64_t rows);
};

// The C library's block copy, which the vector levels use as their copy_dwords: it is chosen
// for the processor when the program loads, so a loop of our own has nothing to add.
void copy_dwords_library(const void* src, void* dest, std::size_t count);

// The rules, item by item: the scalar kernels are these loops, and the vector kernels use
// them for runs shorter than one vector.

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

// Words are stored with memcpy so that a layer's 16-bit pixels may be written as 32-bit
// words without breaking the aliasing rules; each becomes one store.
static inline void fill_words(void* dest, uint32_t value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(dest);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(out + 4 * i, &value, 4);
}

static inline void stamp_pixels(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = stamp_pixel(dst[i], src[i], z);
}

static inline void copy_rect_to_window(const uint16_t* src, int64_t src_pitch,
                                       uint16_t* const* dst_rows, int64_t column,
                                       std::size_t count, int64_t rows) {
  const auto* source_row = reinterpret_cast<const unsigned char*>(src);
  for (int64_t i = 0; i < rows; ++i, source_row += src_pitch) {
    const auto* from = reinterpret_cast<const uint16_t*>(source_row);
    uint16_t* to = dst_rows[i] + column;
    for (std::size_t k = 0; k < count; ++k) to[k] = from[k];
  }
}

static inline void merge_entries(const uint32_t* src, uint32_t* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = merge_entry(dst[i], src[i]);
}

// count div 2 pairs; an odd last item is not converted.
static inline void flatten_pairs(const uint32_t* src, uint16_t* dst, std::size_t count) {
  for (std::size_t pair = 0; pair < count / 2; ++pair) {
    uint64_t q = uint64_t{src[2 * pair + 1]} << 32 | src[2 * pair];
    uint32_t pixels = flatten_pair(q);
    std::memcpy(dst + 2 * pair, &pixels, 4);
  }
}

// The vector fills store whole vectors from the first vector boundary `at` after `out`. The
// word pattern must stay in phase with `out`, which need not sit on a word boundary: the
// value, rotated by the bytes from `out` to `at`.
static inline uint32_t words_in_phase(uint32_t value, const unsigned char* out,
                                      const unsigned char* at) {
  unsigned phase = static_cast<unsigned>(at - out) & 3;
  return phase ? (value >> (8 * phase) | value << (32 - 8 * phase)) : value;
}

// Calls row(source_row, dest_row, count) for `rows` rows, top to bottom, rows a pitch (in
// bytes) apart. Destination rows lie mostly on different pages, where the processor's own
// prefetch does not follow, so the row kPrefetchRows ahead is asked for early.
constexpr int64_t kPrefetchRows = 4;

template <class SourceItem, class DestItem, class RowKernel>
static inline void for_each_row(const SourceItem* src, int64_t src_pitch, DestItem* dst,
                                int64_t dst_pitch, std::size_t count, int64_t rows, RowKernel row) {
  const auto* source_row = reinterpret_cast<const unsigned char*>(src);
  auto* dest_row = reinterpret_cast<unsigned char*>(dst);
  const int64_t dest_row_last_byte = static_cast<int64_t>(count * sizeof(DestItem)) - 1;
  for (int64_t i = 0; i < rows; ++i) {
    if (i + kPrefetchRows < rows) {
      const unsigned char* ahead = dest_row + kPrefetchRows * dst_pitch;
      __builtin_prefetch(ahead, 1);
      __builtin_prefetch(ahead + dest_row_last_byte, 1);
    }
    row(reinterpret_cast<const SourceItem*>(source_row), reinterpret_cast<DestItem*>(dest_row),
        count);
    source_row += src_pitch;
    dest_row += dst_pitch;
  }
}

}  // namespace detail
}  // namespace zsprite
