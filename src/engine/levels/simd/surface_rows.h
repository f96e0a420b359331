#pragma once
// The row kernels of the surface operations (surfaces/surface_runs.h) written once over the
// portable vectors (vectors.h), Bytes of entries a step: fills, stamps at a depth, merges and
// the flattening of entries into pixels.
//
// Tails: the merges, stamps and the flattening are idempotent (a step applied twice to the same
// items gives the result of applying it once, since source and destination never overlap), so
// a run of at least one vector ends with one more vector that overlaps the previous ones and
// ends at the run's end; shorter runs go through the per-item rules.
#include <cstddef>
#include <cstdint>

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

// A step of pixels p at depth z: e <- max(e, z << 16 | p) where p != 0; a transparent pixel's
// candidate is 0, which never wins.
template <int Bytes>
[[gnu::always_inline]] inline void stamp_step(const uint16_t* src, uint32_t* dst, uint32_t z_high) {
  using E = Vec<Bytes, uint32_t>;
  const E pixels = __builtin_convertvector(load<Vec<Bytes / 2, uint16_t>>(src), E);
  const E candidate = select(pixels == 0, E{}, pixels | z_high);
  const E entries = load<E>(dst);
  store(dst, select(candidate > entries, candidate, entries));
}

template <int Bytes>
[[gnu::always_inline]] inline void row_layer2zlayer(const uint16_t* src, uint32_t* dst,
                                                    std::size_t count, uint16_t z) {
  constexpr std::size_t lanes = Bytes / 4;
  if (count < lanes) return stamp_pixels(src, dst, count, z);
  const uint32_t z_high = uint32_t{z} << 16;
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) stamp_step<Bytes>(src + i, dst + i, z_high);
  if (i < count) stamp_step<Bytes>(src + count - lanes, dst + count - lanes, z_high);
}

template <int Bytes>
void row_layer2zlayer_call(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z) {
  row_layer2zlayer<Bytes>(src, dst, count, z);
}

// Inlined a row at a time: the stamps' short rows make a call per row count.
template <int Bytes>
void rows_layer2zlayer(const uint16_t* src, int64_t src_pitch, uint32_t* dst, int64_t dst_pitch,
                       std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(src, src_pitch, dst, dst_pitch, count, rows,
               [z](const uint16_t* s, uint32_t* d, std::size_t n) {
                 row_layer2zlayer<Bytes>(s, d, n, z);
               });
}

template <int Bytes>
[[gnu::always_inline]] inline void merge_step(const uint32_t* src, uint32_t* dst) {
  using E = Vec<Bytes, uint32_t>;
  const E source = load<E>(src), entries = load<E>(dst);
  store(dst, select(source > entries, source, entries));
}

template <int Bytes>
void row_zlayer2zlayer(const uint32_t* src, uint32_t* dst, std::size_t count) {
  constexpr std::size_t lanes = Bytes / 4;
  if (count < lanes) return merge_entries(src, dst, count);
  std::size_t i = 0;
  for (; i + 2 * lanes <= count; i += 2 * lanes) {
    merge_step<Bytes>(src + i, dst + i);
    merge_step<Bytes>(src + i + lanes, dst + i + lanes);
  }
  for (; i + lanes <= count; i += lanes) merge_step<Bytes>(src + i, dst + i);
  if (i < count) merge_step<Bytes>(src + count - lanes, dst + count - lanes);
}

// Two vectors of entries to one of pixels: the low word of each.
template <int Bytes>
[[gnu::always_inline]] inline void flatten_step(const uint32_t* src, uint16_t* dst) {
  using E = Vec<Bytes, uint32_t>;
  using P = Vec<Bytes / 2, uint16_t>;
  store(dst, joined(__builtin_convertvector(load<E>(src), P),
                    __builtin_convertvector(load<E>(src + Bytes / 4), P)));
}

template <int Bytes>
void row_zlayer2layer(const uint32_t* src, uint16_t* dst, std::size_t count) {
  constexpr std::size_t pixels = Bytes / 2;
  std::size_t paired = count & ~std::size_t{1};  // an odd last item stays untouched
  if (paired < pixels) return flatten_pairs(src, dst, paired);
  std::size_t i = 0;
  for (; i + pixels <= paired; i += pixels) flatten_step<Bytes>(src + i, dst + i);
  if (i < paired) flatten_step<Bytes>(src + paired - pixels, dst + paired - pixels);
}

}  // namespace
}  // namespace zsprite::detail::simd
