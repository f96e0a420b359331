#pragma once
// The portable vectors the kernels are written in once: GCC/Clang vector extensions, so that
// one source compiles to SSE2, AVX2, AVX-512 or NEON instructions by the flags of the level
// folder that includes it (levels/x86/<level>/, levels/arm/neon/). Nothing here names an
// instruction set; the few operations the extensions cannot spell (a test of a whole vector,
// a byte table lookup) are the level's own, in its Target (see below), in its folder.
//
// A kernel is a template over a Target, a struct of its level's folder:
//   bytes                 the widest vector the level uses for 16-bit lanes (16, 32 or 64)
//   none(v)               true when no bit of v is set, for every vector width up to bytes
//   has_byte_table        whether lookup_bytes(table, idx) exists: each byte of idx (0..15)
//                         picks a byte of the 16-byte table, in every 16-byte block of idx
//   has_max_u32           whether max_u32(a, b) exists: the greater of each two unsigned 32-bit
//                         lanes, for 16-byte vectors
//   widens_u16            whether widen_u16<W>(v) exists: the eight 16-bit lanes of v zero-extended
//                         to the 32-bit lanes of W, in one instruction (surface_rows.h)
//   blends_by_term_bits   (optional, false when absent) whether the 'A' blends make their terms
//                         from one lookup of term bits (alpha_blends.h)
//   multiply_accumulates  (optional, false when absent) whether a multiply and an add are one
//                         instruction, so that blends multiply their terms in
//   halves_from_one_mask  (optional, false when absent) whether the 'A' blends by term bits
//                         make the quarter and the eighth of the destination by halving twice
//                         more with the one mask of the half, which saves a level that loads
//                         its constants at each call two of them
// and derives its vector types from Vec<bytes, lane type>. Narrower vectors serve the tails.
//
// Everything is in an anonymous namespace and inline: each level's file compiles its own copy
// with its own flags, and no copy built with wider flags can be linked into another level.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace zsprite::detail::simd {
namespace {

template <int Bytes, class T>
struct VectorOf {
  typedef T type __attribute__((vector_size(Bytes)));
};
// Bytes / sizeof(T) lanes of T.
template <int Bytes, class T>
using Vec = typename VectorOf<Bytes, T>::type;

template <class V>
using LaneOf = std::remove_cv_t<std::remove_reference_t<decltype(V{}[0])>>;
template <class V>
constexpr int lanes_of = int(sizeof(V) / sizeof(LaneOf<V>));

// Unaligned loads and stores, as bytes would be copied: any address, no aliasing rule broken.
template <class V>
[[gnu::always_inline]] inline V load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
[[gnu::always_inline]] inline void store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline V splat(LaneOf<V> x) {
  return V{} + x;
}

// Lane by lane: yes where mask is all ones, no where it is zero (mask from a comparison).
template <class V, class M>
[[gnu::always_inline]] inline V select(M mask, V yes, V no) {
  return mask ? yes : no;
}

// The same bits seen as another vector type of the same size.
template <class To, class From>
[[gnu::always_inline]] inline To bits(From v) {
  static_assert(sizeof(To) == sizeof(From));
  return reinterpret_cast<To>(v);
}

// The lanes in reverse order.
template <class V, size_t... I>
[[gnu::always_inline]] inline V reversed_lanes(V v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (lanes_of<V> - 1 - int(I))...);
}
template <class V>
[[gnu::always_inline]] inline V reversed(V v) {
  return reversed_lanes(v, std::make_index_sequence<lanes_of<V>>{});
}

// The low and high halves of a vector, and two halves joined.
template <class V, size_t... I>
[[gnu::always_inline]] inline auto low_half_of(V v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, int(I)...);
}
template <class V, size_t... I>
[[gnu::always_inline]] inline auto high_half_of(V v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, int(I + lanes_of<V> / 2)...);
}
template <class V>
[[gnu::always_inline]] inline auto low_half(V v) {
  return low_half_of(v, std::make_index_sequence<lanes_of<V> / 2>{});
}
template <class V>
[[gnu::always_inline]] inline auto high_half(V v) {
  return high_half_of(v, std::make_index_sequence<lanes_of<V> / 2>{});
}
template <class H, size_t... I>
[[gnu::always_inline]] inline auto joined_of(H low, H high, std::index_sequence<I...>) {
  return __builtin_shufflevector(low, high, int(I)...);
}
template <class H>
[[gnu::always_inline]] inline auto joined(H low, H high) {
  return joined_of(low, high, std::make_index_sequence<2 * lanes_of<H>>{});
}

// 32-bit lanes made of two vectors of 16-bit lanes: lane i of low_words in the low 16 bits of a
// word and lane i of high_words in its high 16 bits, for the low half of the lanes
// (words_of_low) or the high half (words_of_high). The two vectors interleave as a processor's
// zip instructions take them, the low word first on a little-endian processor (compilers build
// a conversion of half a vector lane by lane).
template <class V, size_t... I>
[[gnu::always_inline]] inline auto words_of(V low_words, V high_words, int half,
                                            std::index_sequence<I...>) {
  constexpr int n = lanes_of<V>;
  constexpr bool low_first = std::endian::native == std::endian::little;
  using W = Vec<int(sizeof(V)), uint32_t>;
  if (half == 0)
    return bits<W>(__builtin_shufflevector(
        low_words, high_words, (int(I / 2) + ((I % 2 == 1) == low_first ? n : 0))...));
  return bits<W>(__builtin_shufflevector(
      low_words, high_words, (n / 2 + int(I / 2) + ((I % 2 == 1) == low_first ? n : 0))...));
}
template <class V>
[[gnu::always_inline]] inline auto words_of_low(V low_words, V high_words) {
  return words_of(low_words, high_words, 0, std::make_index_sequence<lanes_of<V>>{});
}
template <class V>
[[gnu::always_inline]] inline auto words_of_high(V low_words, V high_words) {
  return words_of(low_words, high_words, 1, std::make_index_sequence<lanes_of<V>>{});
}

// palette[idx[i]] for each lane, one scalar lookup each: independent loads the processor
// overlaps, cheaper than a gather and needing no padded copy of the palette.
template <class V, size_t... I>
[[gnu::always_inline]] inline V looked_up(const uint8_t* idx, const uint16_t* palette,
                                          std::index_sequence<I...>) {
  return V{palette[idx[I]]...};
}
// Wider than 16 bytes, by halves: compilers build a vector lane by lane well only within 16
// bytes.
template <class V>
[[gnu::always_inline]] inline V lookup(const uint8_t* idx, const uint16_t* palette) {
  if constexpr (sizeof(V) > 16) {
    using H = Vec<int(sizeof(V) / 2), LaneOf<V>>;
    return joined(lookup<H>(idx, palette), lookup<H>(idx + lanes_of<H>, palette));
  } else {
    return looked_up<V>(idx, palette, std::make_index_sequence<lanes_of<V>>{});
  }
}

// Lanes 0, 1, ..., as a vector.
template <class V, size_t... I>
[[gnu::always_inline]] inline V iota_of(std::index_sequence<I...>) {
  return V{LaneOf<V>(I)...};
}
template <class V>
[[gnu::always_inline]] inline V iota() {
  return iota_of<V>(std::make_index_sequence<lanes_of<V>>{});
}

}  // namespace
}  // namespace zsprite::detail::simd
