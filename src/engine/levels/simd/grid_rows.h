#pragma once
// The indexed rows through picture grids (transform/grid_rows.h) written once over the portable
// vectors (vectors.h): 'C', 'Q' and 'X', sixteen destination pixels a group (eight where the
// level's vectors hold eight), then half a group.
//
// A group computes its grid entries in 32-bit lanes and reads each entry's index and colour by
// scalar loads, which the processor overlaps; the colours are joined in general registers, two
// to a 32-bit word from the draw's low and high tables (GridColours) and two words to 64 bits,
// so that the vector takes one move for four pixels and needs no shuffles. The blank index reads
// the draw's absent colour, which no other index of the palette holds: a lane draws where its
// colour is not the absent one.
//
// A row's last pixels: without opacity a pixel drawn twice is drawn alike ('C': a pixel that
// took the colour is the key colour again only if the colour is), so a row ends with the
// narrowest group (of a whole, a half or a quarter of sixteen) that holds the pixels left, ending
// with the row and overlapping the group before. Below opacity 32 that group masks out the lanes
// the one before has drawn. Rows shorter than four pixels are drawn by the plain row: a group
// would touch pixels beyond them.
#include <cstdint>
#include <utility>

#include "levels/simd/transform_spans.h"
#include "levels/simd/vectors.h"
#include "transform/grid_rows.h"

namespace zsprite::detail::simd {
namespace {

// The draw's colour tables (GridColours) from its palette, with the blank index's entries
// emptied. The absent colour is the first, counting from 0, that no index but the blank one
// holds: 255 indices leave one among the first 256.
template <class Target>
inline void fill_grid_colours(GridColours& t, const uint16_t* palette, uint8_t blank) {
  using V = Vec<Target::bytes, uint16_t>;
  using I = Vec<Target::bytes, int16_t>;
  using H = Vec<Target::bytes / 2, uint16_t>;
  using W = Vec<Target::bytes, uint32_t>;
  constexpr int lanes = lanes_of<V>;
  uint16_t absent = 0;
  for (;; ++absent) {
    I found{};
    for (int k = 0; k < 256; k += lanes) {
      const V ids = iota<V>() + uint16_t(k);
      found |= (load<V>(palette + k) == absent) & (ids != blank);
    }
    if (Target::none(found)) break;
  }
  for (int k = 0; k < 256; k += lanes_of<W>) {
    const W c = __builtin_convertvector(load<H>(palette + k), W);
    store(t.plain + k, c | 0xFFFF0000u);
    store(t.low + k, c);
    store(t.high + k, c << 16);
  }
  t.plain[blank] = 0;
  t.low[blank] = absent;
  t.high[blank] = uint32_t(absent) << 16;
  t.absent = absent;
}

// Four 64-bit words as a vector of 16-bit lanes, or two.
template <class C, size_t... I>
[[gnu::always_inline]] inline C lanes_of_words(const uint64_t* q, std::index_sequence<I...>) {
  using C64 = Vec<int(sizeof(C)), uint64_t>;
  return bits<C>(C64{q[I]...});
}

template <class Target, bool Key, bool Translucent, bool Rgb565>
struct IndexedGridRows {
  // Pixels a group: sixteen, or eight where the level's vectors hold eight.
  static constexpr int32_t group_pixels = Target::bytes >= 32 ? 16 : 8;

  // A copy of the sampling: the destination's stores could otherwise be taken to change it.
  GridSampling g;
  uint32_t width, step_u, step_v;
  unsigned opacity;
  const uint8_t* indices;
  const uint32_t *low, *high;
  uint16_t absent;

  explicit IndexedGridRows(const GridSampling& from)
      : g(from),
        width(from.width),
        step_u(from.step_u),
        step_v(from.step_v),
        opacity(from.opacity),
        indices(from.indices),
        low(from.colours->low),
        high(from.colours->high),
        absent(from.colours->absent) {}

  // u and v of a group's pixels in vectors of 32-bit lanes, Pixels of them.
  template <int32_t Pixels>
  struct Lanes {
    static constexpr int entry_bytes = Pixels * 4 < Target::bytes ? Pixels * 4 : Target::bytes;
    using E = Vec<entry_bytes, uint32_t>;
    static constexpr int vectors = Pixels / lanes_of<E>;
    E u[vectors], v[vectors];
    [[gnu::always_inline]] Lanes(uint32_t u0, uint32_t v0, uint32_t su, uint32_t sv) {
      const E k = iota<E>();
      for (int c = 0; c < vectors; ++c) {
        u[c] = splat<E>(u0 + uint32_t(c * lanes_of<E>) * su) + k * su;
        v[c] = splat<E>(v0 + uint32_t(c * lanes_of<E>) * sv) + k * sv;
      }
    }
  };

  // What a row reads, in locals: the destination's stores could otherwise be taken to change
  // the kernel's fields, and the compiler would read them again after every store.
  struct Reads {
    uint32_t width, step_u, step_v;
    unsigned opacity;
    const uint8_t* indices;
    const uint32_t *low, *high;
    uint16_t absent;
  };

  // The colours of the group's pixels (absent where blank), the lanes moved on to the next group.
  template <int32_t Pixels>
  [[gnu::always_inline]] static Vec<Pixels * 2, uint16_t> colours(const Reads& r,
                                                                  Lanes<Pixels>& at) {
    using L = Lanes<Pixels>;
    using E = typename L::E;
    using E64 = Vec<L::entry_bytes, uint64_t>;
    constexpr int pairs = lanes_of<E64>;
    uint64_t quads[Pixels / 4];
    const E w = splat<E>(r.width);
    const E next_u = splat<E>(uint32_t(Pixels) * r.step_u);
    const E next_v = splat<E>(uint32_t(Pixels) * r.step_v);
    for (int c = 0; c < L::vectors; ++c) {
      const E64 entries = bits<E64>((at.v[c] >> 17) * w + (at.u[c] >> 17));
      at.u[c] += next_u;
      at.v[c] += next_v;
      for (int p = 0; p < pairs; p += 2) {
        const uint64_t a = entries[p], b = entries[p + 1];
        const uint32_t first = r.low[r.indices[uint32_t(a)]] | r.high[r.indices[a >> 32]];
        const uint32_t second = r.low[r.indices[uint32_t(b)]] | r.high[r.indices[b >> 32]];
        quads[(c * pairs + p) / 2] = first | uint64_t(second) << 32;
      }
    }
    using C = Vec<Pixels * 2, uint16_t>;
    return lanes_of_words<C>(quads, std::make_index_sequence<Pixels / 4>{});
  }

  // One group at dst; where Masked, only the lanes of `lanes` draw.
  template <int32_t Pixels, bool Masked = false>
  [[gnu::always_inline]] static void group(const Reads& r, uint16_t* dst, Lanes<Pixels>& at,
                                           Vec<Pixels * 2, int16_t> lanes =
                                               splat<Vec<Pixels * 2, int16_t>>(0)) {
    using C = Vec<Pixels * 2, uint16_t>;
    using M = Vec<Pixels * 2, int16_t>;
    C colour = colours(r, at);
    M drawn = colour != splat<C>(r.absent);
    if constexpr (Masked) drawn &= lanes;
    const C d = load<C>(dst);
    if constexpr (Key) drawn &= d == splat<C>(key_colour);
    if constexpr (Translucent) {
      if (r.opacity == 16)
        colour = halve_vector<Rgb565>(colour, d);
      else
        colour = mix_vector<Rgb565>(colour, d, splat<C>(uint16_t(r.opacity)),
                                    splat<C>(uint16_t(32 - r.opacity)));
    }
    store(dst, select(drawn, colour, d));
  }

  // All ones in the last n lanes of a group of Pixels (1 <= n <= Pixels).
  template <int32_t Pixels>
  static Vec<Pixels * 2, int16_t> last_lanes(int32_t n) {
    using M = Vec<Pixels * 2, int16_t>;
    return iota<M>() >= splat<M>(int16_t(Pixels - n));
  }

  // The narrowest group: four pixels.
  static constexpr int32_t least_group = 4;

  // The last `left` pixels of a row of n >= Pixels (1 <= left <= Pixels), by the narrowest group
  // that holds them, ending with the row.
  template <int32_t Pixels>
  [[gnu::always_inline]] static void row_end(const Reads& r, uint16_t* dst, int32_t n,
                                             int32_t left, uint32_t u, uint32_t v) {
    if constexpr (Pixels > least_group) {
      if (left <= Pixels / 2) {
        row_end<Pixels / 2>(r, dst, n, left, u, v);
        return;
      }
    }
    // A pixel mixed twice would not come out alike: below opacity 32 the lanes drawn already
    // are masked out.
    const uint32_t from = uint32_t(n - Pixels);
    Lanes<Pixels> at(u + from * r.step_u, v + from * r.step_v, r.step_u, r.step_v);
    group<Pixels, Translucent>(r, dst + from, at, last_lanes<Pixels>(left));
  }

  // A row of n >= Pixels: groups of Pixels, then its end.
  template <int32_t Pixels>
  [[gnu::always_inline]] static void row_of(const Reads& r, uint16_t* dst, int32_t n, uint32_t u,
                                            uint32_t v) {
    Lanes<Pixels> at(u, v, r.step_u, r.step_v);
    int32_t k = 0;
    for (; k + Pixels <= n; k += Pixels) group<Pixels>(r, dst + k, at);
    if (k < n) row_end<Pixels>(r, dst, n, n - k, u, v);
  }

  [[gnu::always_inline]] void operator()(uint16_t* dst, int32_t n, uint32_t u, uint32_t v) const {
    constexpr int32_t P = group_pixels, H = P / 2;
    const Reads r{width, step_u, step_v, opacity, indices, low, high, absent};
    if (n >= P)
      row_of<P>(r, dst, n, u, v);
    else if (n >= H)
      row_of<H>(r, dst, n, u, v);
    else if (H > least_group && n >= least_group)
      row_of<least_group>(r, dst, n, u, v);
    else
      grid_row_indexed_plain<Key, Translucent, Rgb565>(dst, n, u, v, g);
  }
};

template <class Target, bool Key, bool Translucent, bool Rgb565>
inline void indexed_grid_row(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                             const GridSampling& g) {
  IndexedGridRows<Target, Key, Translucent, Rgb565>{g}(dst, n, u, v);
}

template <class Target, class Bounds, class Wide, bool Key, bool Translucent, bool Rgb565>
inline void fill_indexed_grid_row(GridRowKernels& k) {
  k.indexed[Key][Translucent][Rgb565] = indexed_grid_row<Target, Key, Translucent, Rgb565>;
  k.draw_indexed[Key][Translucent][Rgb565] =
      walk_grid_rows<Bounds, IndexedGridRows<Target, Key, Translucent, Rgb565>, Wide>;
}

// A level's indexed rows and their colour tables, its walks' rows stepped by Bounds (and by Wide
// where a walk does not fit Bounds).
template <class Target, class Bounds, class Wide = Bounds>
inline void fill_indexed_grid_rows(GridRowKernels& k) {
  k.colour_table = fill_grid_colours<Target>;
  fill_indexed_grid_row<Target, Bounds, Wide, false, false, false>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, false, false, true>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, false, true, false>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, false, true, true>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, true, false, false>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, true, false, true>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, true, true, false>(k);
  fill_indexed_grid_row<Target, Bounds, Wide, true, true, true>(k);
}

}  // namespace
}  // namespace zsprite::detail::simd
