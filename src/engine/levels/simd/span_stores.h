#pragma once
// The per-run stores of the run-length blitters and the drawing forms, written once over the
// portable vectors (vectors.h) for vectors of Bytes bytes: fills, fills onto the key colour,
// shading, byte runs, literal runs, and span copies with and without the key test. Every
// function handles n >= 1 pixels (bytes for set_bytes) from dst and touches nothing outside
// [dst, dst + n).
//
// Tails. Fills, key fills, copies and literal runs are idempotent (storing the same pixels
// again changes nothing, with or without the key test), so the last vector may overlap the one
// before. Shading is not, so its last vector is read and shaded before any store: the lanes it
// shares with the previous store get the same value twice. A store that reads the destination
// also loads its overlapping last vector before any store, since a load half over a store just
// made cannot take its data from the store buffer and waits for it. A run shorter than a
// vector goes to the next narrower one, and below 16 bytes to stores from both ends.
#include <cstdint>

#include "encodings/shade.h"
#include "encodings/stream_codes.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail::simd {
namespace {

// Fewer than eight pixels: two stores from both ends, overlapping (filling is idempotent).
[[gnu::always_inline]] inline void fill_short(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n >= 4) {
    const uint64_t four = colour * 0x0001000100010001ull;
    std::memcpy(dst, &four, 8);
    std::memcpy(dst + n - 4, &four, 8);
  } else if (n >= 2) {
    const uint32_t two = colour * 0x00010001u;
    std::memcpy(dst, &two, 4);
    std::memcpy(dst + n - 2, &two, 4);
  } else {
    dst[0] = colour;
  }
}

// Short: n < 2 lanes, as when a wider width has passed the run on; then two stores, no loop.
template <int Bytes, bool Short = false>
inline void fill(uint16_t* dst, uint16_t colour, int32_t n) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n < lanes) {
    if constexpr (Bytes > 16)
      fill<Bytes / 2, true>(dst, colour, n);
    else
      fill_short(dst, colour, n);
    return;
  }
  const V v = splat<V>(colour);
  if constexpr (Short) {
    store(dst, v);
    store(dst + n - lanes, v);
    return;
  }
  int32_t i = 0;
  for (; i + lanes <= n; i += lanes) store(dst + i, v);
  if (i < n) store(dst + n - lanes, v);
}

// A key-colour pixel becomes colour; every other pixel keeps its value.
template <class V>
[[gnu::always_inline]] inline V on_key(V d, V colour) {
  return select(d == splat<V>(key_colour), colour, d);
}

// n >= lanes pixels of dst made by op from dst, the last vector first (see the top).
template <class V, class Op>
[[gnu::always_inline]] inline void in_place_last_first(uint16_t* dst, int32_t n, Op op) {
  constexpr int32_t lanes = lanes_of<V>;
  const V last = op(load<V>(dst + n - lanes), n - lanes);
  for (int32_t i = 0; i + lanes < n; i += lanes) store(dst + i, op(load<V>(dst + i), i));
  store(dst + n - lanes, last);
}

// Any n >= 1 by in_place_last_first at the widest width that fits, down to four pixels;
// fewer by the plain rule. Below the widest width n < 2 lanes: two vectors, both made before
// either is stored.
template <int Bytes, bool Short = false, class Op, class Plain>
[[gnu::always_inline]] inline void in_place(uint16_t* dst, int32_t n, Op op, Plain plain) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n >= lanes) {
    if constexpr (Short) {
      const V first = op(load<V>(dst), 0), last = op(load<V>(dst + n - lanes), n - lanes);
      store(dst, first);
      store(dst + n - lanes, last);
    } else {
      in_place_last_first<V>(dst, n, op);
    }
  } else if constexpr (Bytes > 8) {
    in_place<Bytes / 2, true>(dst, n, op, plain);
  } else {
    plain(dst, n);
  }
}

template <int Bytes>
inline void fill_on_key(uint16_t* dst, uint16_t colour, int32_t n) {
  in_place<Bytes>(
      dst, n, [colour](auto d, int32_t) { return on_key(d, splat<decltype(d)>(colour)); },
      [colour](uint16_t* p, int32_t m) {
        for (int32_t i = 0; i < m; ++i)
          if (p[i] == key_colour) p[i] = colour;
      });
}

// Every channel c becomes floor(c/2) + floor(c/4) (shade.h).
template <uint16_t HalfMask, class V>
[[gnu::always_inline]] inline V shaded(V d) {
  const V half = splat<V>(HalfMask);
  const V h = (d & half) >> 1;
  return h + ((h & half) >> 1);
}

template <int Bytes, uint16_t HalfMask>
inline void shade_span(uint16_t* dst, int32_t n) {
  in_place<Bytes>(
      dst, n, [](auto d, int32_t) { return shaded<HalfMask>(d); },
      [](uint16_t* p, int32_t m) { shade_span_plain<HalfMask>(p, m); });
}

// n >= 1 bytes set to 0xFF with stores from both ends (setting is idempotent, so they may
// overlap): short runs cost no call and no length dispatch.
[[gnu::always_inline]] inline void set_bytes_small(uint8_t* dst, int32_t n) {
  if (n >= 8) {
    const uint64_t ones = ~uint64_t{0};
    std::memcpy(dst, &ones, 8);
    std::memcpy(dst + n - 8, &ones, 8);
  } else if (n >= 4) {
    const uint32_t ones = ~uint32_t{0};
    std::memcpy(dst, &ones, 4);
    std::memcpy(dst + n - 4, &ones, 4);
  } else {
    dst[0] = 0xFF;
    dst[n / 2] = 0xFF;
    dst[n - 1] = 0xFF;
  }
}

template <int Bytes, bool Short = false>
inline void set_bytes(uint8_t* dst, int32_t n) {
  using V = Vec<Bytes, uint8_t>;
  if (n < Bytes) {
    if constexpr (Bytes > 16)
      set_bytes<Bytes / 2, true>(dst, n);
    else
      set_bytes_small(dst, n);
    return;
  }
  const V ones = ~V{};
  if constexpr (Short) {
    store(dst, ones);
    store(dst + n - Bytes, ones);
    return;
  }
  for (int32_t i = 0; i + Bytes < n; i += Bytes) store(dst + i, ones);
  store(dst + n - Bytes, ones);
}

// Literal runs of a vector or more: one scalar lookup a lane, the last vector overlapping the
// one before; onto the key colour, each vector keeps the pixels that are not the key. Shorter
// runs take the plain rule.
template <int Bytes, class PlainRule, bool OnKey>
inline void literal(uint16_t* dst, const uint8_t* idx, const uint16_t* palette, int32_t n) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n < lanes) {
    PlainRule::literal(dst, idx, palette, n);
    return;
  }
  if constexpr (OnKey) {
    in_place_last_first<V>(dst, n, [idx, palette](V d, int32_t i) {
      return on_key(d, lookup<V>(idx + i, palette));
    });
  } else {
    int32_t i = 0;
    for (; i + lanes <= n; i += lanes) store(dst + i, lookup<V>(idx + i, palette));
    if (i < n) store(dst + n - lanes, lookup<V>(idx + n - lanes, palette));
  }
}

[[gnu::always_inline]] inline void copy_short(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n >= 4) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 4, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 4, &b, 8);
  } else if (n >= 2) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 2, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 2, &b, 4);
  } else {
    dst[0] = src[0];
  }
}

template <int Bytes, bool Short = false>
inline void copy_span(uint16_t* dst, const uint16_t* src, int32_t n) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n < lanes) {
    if constexpr (Bytes > 16)
      copy_span<Bytes / 2, true>(dst, src, n);
    else
      copy_short(dst, src, n);
    return;
  }
  const V last = load<V>(src + n - lanes);
  if constexpr (Short) {
    store(dst, load<V>(src));
    store(dst + n - lanes, last);
    return;
  }
  for (int32_t i = 0; i + lanes < n; i += lanes) store(dst + i, load<V>(src + i));
  store(dst + n - lanes, last);
}

// src's colours onto the key-colour pixels of dst.
template <int Bytes>
inline void key_span(uint16_t* dst, const uint16_t* src, int32_t n) {
  in_place<Bytes>(
      dst, n,
      [src](auto d, int32_t i) { return on_key(d, load<decltype(d)>(src + i)); },
      [src](uint16_t* p, int32_t m) {
        for (int32_t i = 0; i < m; ++i)
          if (p[i] == key_colour) p[i] = src[i];
      });
}

}  // namespace
}  // namespace zsprite::detail::simd
