#pragma once
// The row kernels of the surface operations (surfaces/surface_runs.h) written once over the
// portable vectors (vectors.h), Bytes of entries a step: fills, stamps at a depth, merges and
// the flattening of entries into pixels. The stamps and merges take the level's Target for its
// unsigned maximum (vectors.h), the stamps also for how it widens pixels to entries.
//
// Tails: the merges, stamps and the flattening are idempotent (a step applied twice to the same
// items gives the result of applying it once, since source and destination never overlap), so
// a run of at least one vector ends with one more vector that overlaps the previous ones and
// ends at the run's end; shorter runs go through the per-item rules.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "levels/simd/vectors.h"
#include "surfaces/surface_runs.h"

namespace zsprite::detail::simd {
namespace {

template <int Bytes>
void fill_dwords(void* dest, uint32_t value, std::size_t count) {
  using V = Vec<Bytes, uint32_t>;
  auto* out = static_cast<unsigned char*>(dest);
  if (count < std::size_t(lanes_of<V>)) return fill_words(dest, value, count);
  unsigned char* end = out + 4 * count;
  store(out, splat<V>(value));
  // Whole vectors from the first boundary after out, the words kept in phase with out.
  auto* at = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(out) + Bytes) &
                                              ~uintptr_t{Bytes - 1});
  const V aligned = splat<V>(words_in_phase(value, out, at));
  for (; at + 4 * Bytes <= end; at += 4 * Bytes) {
    store(at, aligned);
    store(at + Bytes, aligned);
    store(at + 2 * Bytes, aligned);
    store(at + 3 * Bytes, aligned);
  }
  for (; at + Bytes <= end; at += Bytes) store(at, aligned);
  store(end - Bytes, splat<V>(value));
}

// The greater of two entries, lane by lane, unsigned: the level's own maximum where it has one
// (Target::has_max_u32), else a comparison and a select.
template <class Target, class E>
[[gnu::always_inline]] inline E greater_entries(E a, E b) {
  if constexpr (Target::has_max_u32)
    return Target::max_u32(a, b);
  else
    return select(a > b, a, b);
}

// The pixels a stamp step takes: eight where the level widens 16-bit lanes to 32-bit ones
// (Target::widens_u16, a vector of eight entries), else Bytes / 2.
template <class Target, int Bytes>
constexpr std::size_t stamp_lanes = Target::widens_u16 ? 8 : Bytes / 2;

// A step of pixels p at depth z: e <- max(e, z << 16 | p) where p != 0; a transparent pixel's
// candidate is 0, which never wins. The candidates are made one of two ways, the level's
// choice: the pixels widened to 32-bit lanes with the depth put above them, or, where the level
// has no widening (compilers build a conversion of half a vector lane by lane), the pixels
// paired with their depths, z or (for a transparent pixel) 0, as words (vectors.h).
template <class Target, int Bytes>
[[gnu::always_inline]] inline void stamp_step(const uint16_t* src, uint32_t* dst, uint16_t z) {
  if constexpr (Target::widens_u16) {
    using E = Vec<32, uint32_t>;
    const E wide = Target::template widen_u16<E>(load<Vec<16, uint16_t>>(src));
    const E candidates = select(wide == 0, E{}, wide | splat<E>(uint32_t{z} << 16));
    store(dst, greater_entries<Target>(candidates, load<E>(dst)));
  } else {
    using E = Vec<Bytes, uint32_t>;
    using P = Vec<Bytes, uint16_t>;
    const P pixels = load<P>(src);
    const P depths = select(pixels == 0, P{}, splat<P>(z));
    store(dst, greater_entries<Target>(words_of_low(pixels, depths), load<E>(dst)));
    store(dst + lanes_of<E>,
          greater_entries<Target>(words_of_high(pixels, depths), load<E>(dst + lanes_of<E>)));
  }
}

template <class Target, int Bytes>
[[gnu::always_inline]] inline void row_layer2zlayer(const uint16_t* src, uint32_t* dst,
                                                    std::size_t count, uint16_t z) {
  constexpr std::size_t lanes = stamp_lanes<Target, Bytes>;
  if (count < lanes) return stamp_pixels(src, dst, count, z);
  // Two steps a turn: a sprite's rows are a few steps long, so the loop's own branch and count
  // weigh as much as a step.
  std::size_t i = 0;
  for (; i + 2 * lanes <= count; i += 2 * lanes) {
    stamp_step<Target, Bytes>(src + i, dst + i, z);
    stamp_step<Target, Bytes>(src + i + lanes, dst + i + lanes, z);
  }
  if (i + lanes <= count) {
    stamp_step<Target, Bytes>(src + i, dst + i, z);
    i += lanes;
  }
  if (i < count) stamp_step<Target, Bytes>(src + count - lanes, dst + count - lanes, z);
}

template <class Target, int Bytes>
void row_layer2zlayer_call(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z) {
  row_layer2zlayer<Target, Bytes>(src, dst, count, z);
}

// Inlined a row at a time: the stamps' short rows make a call per row count.
template <class Target, int Bytes>
void rows_layer2zlayer(const uint16_t* src, int64_t src_pitch, uint32_t* dst, int64_t dst_pitch,
                       std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(src, src_pitch, dst, dst_pitch, count, rows,
               [z](const uint16_t* s, uint32_t* d, std::size_t n) {
                 row_layer2zlayer<Target, Bytes>(s, d, n, z);
               });
}

template <class Target, int Bytes>
[[gnu::always_inline]] inline void merge_step(const uint32_t* src, uint32_t* dst) {
  using E = Vec<Bytes, uint32_t>;
  store(dst, greater_entries<Target>(load<E>(src), load<E>(dst)));
}

template <class Target, int Bytes>
void row_zlayer2zlayer(const uint32_t* src, uint32_t* dst, std::size_t count) {
  constexpr std::size_t lanes = Bytes / 4;
  if (count < lanes) return merge_entries(src, dst, count);
  std::size_t i = 0;
  for (; i + 2 * lanes <= count; i += 2 * lanes) {
    merge_step<Target, Bytes>(src + i, dst + i);
    merge_step<Target, Bytes>(src + i + lanes, dst + i + lanes);
  }
  for (; i + lanes <= count; i += lanes) merge_step<Target, Bytes>(src + i, dst + i);
  if (i < count) merge_step<Target, Bytes>(src + count - lanes, dst + count - lanes);
}

// Two vectors of entries to one of pixels: the colour of each, the low 16 bits of its entry,
// which is the even 16-bit lane of its word on a little-endian processor (the odd one on a
// big-endian one).
template <class V, size_t... I>
[[gnu::always_inline]] inline V lanes_from_both(V a, V b, int first, std::index_sequence<I...>) {
  return first == 0 ? __builtin_shufflevector(a, b, int(2 * I)...)
                    : __builtin_shufflevector(a, b, int(2 * I + 1)...);
}
template <int Bytes>
[[gnu::always_inline]] inline void flatten_step(const uint32_t* src, uint16_t* dst) {
  using E = Vec<Bytes, uint32_t>;
  using P = Vec<Bytes, uint16_t>;
  constexpr int low_word = std::endian::native == std::endian::little ? 0 : 1;
  const P a = bits<P>(load<E>(src)), b = bits<P>(load<E>(src + Bytes / 4));
  store(dst, lanes_from_both(a, b, low_word, std::make_index_sequence<lanes_of<P>>{}));
}

// Steps steps a turn where the row has them (a level with load and store pairs makes two of its
// loads one instruction), then single steps, the last one overlapping the one before it.
template <int Bytes, int Steps = 1>
void row_zlayer2layer(const uint32_t* src, uint16_t* dst, std::size_t count) {
  constexpr std::size_t pixels = Bytes / 2;
  std::size_t paired = count & ~std::size_t{1};  // an odd last item stays untouched
  if (paired < pixels) return flatten_pairs(src, dst, paired);
  std::size_t i = 0;
  for (; i + Steps * pixels <= paired; i += Steps * pixels)
    for (int k = 0; k < Steps; ++k) flatten_step<Bytes>(src + i + k * pixels, dst + i + k * pixels);
  for (; i + pixels <= paired; i += pixels) flatten_step<Bytes>(src + i, dst + i);
  if (i < paired) flatten_step<Bytes>(src + paired - pixels, dst + paired - pixels);
}

}  // namespace
}  // namespace zsprite::detail::simd
