#pragma once
// The row walk over a picture's spans, shared by every instruction-set level: each level
// supplies only its span stores. Columns outside [left, right] are cut from the spans once
// per span, and not at all when every column is visible.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "encodings/alpha_runs.h"
#include "forms/form_layout.h"

namespace zsprite::detail {
namespace {

// Calls span(dst, at, cut, n, room, span_n) for the visible part of every span of the visible
// rows: `at` of the span, the pixels cut from its left end, the n >= 1 pixels to draw from dst,
// the visible columns from dst to the window's right edge (room >= n), and the span's pixels.
// ReadsDest: the spans read the destination ('C', 'A'), whose rows lie far apart; a later row
// is asked for early, a few rows ahead: a row of spans takes much less time than a load from
// memory, and the row must arrive before its spans are drawn. ask_early: whether a ReadsDest
// walk asks (one test a row, so that a walk that decides per picture keeps one copy of its
// span code).
// The draw's fields are read once, into locals: the span stores write pixels as bytes would be
// written, which may alias anything, so a field read through the reference would be read again
// after every span.
constexpr int32_t prefetch_rows_ahead = 4;
template <bool ReadsDest, class SpanFn>
static inline void for_each_visible_span(const FormDraw& f, SpanFn span, bool ask_early = true) {
  const FormSpan* const spans = f.spans;
  const uint32_t* const row_first = f.row_first;
  const ptrdiff_t pitch = f.pitch;
  const int32_t px = f.px, left = f.left, right = f.right, end = f.first_row + f.rows;
  // One loop for each case, so that the rows of a whole picture test nothing per row and keep
  // one register more for their spans.
  auto walk_rows = [&](auto whole_rows) {
    uint8_t* row = f.dest;
    for (int32_t j = f.first_row; j < end; ++j, row += pitch) {
      uint16_t* const origin = reinterpret_cast<uint16_t*>(row);
      if constexpr (ReadsDest) {
        if (ask_early && j + prefetch_rows_ahead < end) {
          const uint16_t* ahead =
              reinterpret_cast<const uint16_t*>(row + prefetch_rows_ahead * pitch) + px + left;
          for (int32_t k = 0; k <= right - left; k += 32) __builtin_prefetch(ahead + k, 1);
          __builtin_prefetch(ahead + (right - left), 1);
        }
      }
      const FormSpan* s = spans + row_first[j];
      const FormSpan* const last = spans + row_first[j + 1];
      if constexpr (decltype(whole_rows)::value) {
        for (; s != last; ++s)
          span(origin + (px + s->x), s->at, 0, int32_t{s->n}, right - s->x + 1, int32_t{s->n});
      } else {
        for (; s != last; ++s) {
          int32_t a = s->x, b = s->x + s->n - 1;
          if (b < left) continue;
          if (a > right) break;  // spans are in column order
          const int32_t cut = a < left ? left - a : 0;
          if (b > right) b = right;
          a += cut;
          span(origin + (px + a), s->at, cut, b - a + 1, right - a + 1, int32_t{s->n});
        }
      }
    }
  };
  if (f.whole_rows)
    walk_rows(std::true_type{});
  else
    walk_rows(std::false_type{});
}

// 'X', 'Q' ('C' with a key store): colours copied span by span.
template <void (*Store)(uint16_t*, const uint16_t*, int32_t), bool ReadsDest>
void walk_copy_spans(const FormDraw& f) {
  const uint16_t* colours = f.colours;
  for_each_visible_span<ReadsDest>(
      f, [colours](uint16_t* dst, uint32_t at, int32_t cut, int32_t n, int32_t, int32_t) {
        Store(dst, colours + at + cut, n);
      });
}

// The pixels [cut, cut + n) of an edged span of span_n pixels (form_layout.h) at dst, by the
// rule: its rims blended pixel by pixel from their lanes, the pixels between copied.
template <class Masks, void (*Copy)(uint16_t*, const uint16_t*, int32_t)>
static inline void edged_piece(uint16_t* dst, const uint16_t* lanes, int32_t cut, int32_t n,
                               int32_t span_n) {
  const uint16_t rims = lanes[edged_colours_at + uint32_t(span_n)];
  const int32_t end = cut + n, last = span_n - 8;
  const int32_t copied = span_n - (rims >> 8), head_rim = rims & 0xFF;  // copied: from here on
  int32_t k = cut;
  for (; k < end && k < head_rim; ++k)
    dst[k - cut] = blend_alpha_pixel<Masks>(uint8_t(lanes[8 + k]), lanes[k], dst[k - cut]);
  const int32_t copy_end = end < copied ? end : copied;
  if (k < copy_end) {
    Copy(dst + (k - cut), lanes + edged_colours_at + k, copy_end - k);
    k = copy_end;
  }
  for (; k < end; ++k)
    dst[k - cut] =
        blend_alpha_pixel<Masks>(uint8_t(lanes[24 + k - last]), lanes[16 + k - last], dst[k - cut]);
}

// 'A': opaque spans copied; blended spans (translucent pixels with short opaque stretches
// among them) from their lanes: in groups of eight pixels, eight colour words then eight
// opacities (each in both bytes of a word), so that a vector level blends a group in one
// step. Lanes past a span's end hold colour 0 and opacity 0, which leaves the destination as
// it is: a vector level may blend a whole last group where all eight columns are visible.
// A whole edged span at a vector level by Edged, a piece cut at one end only by EdgedEnd (the
// group of the end it holds whole) and edged_piece; other pieces, and the scalar level's
// (nullptr for both), by edged_piece.
// Blend8 (nullptr: the scalar level) blends one group of eight at dst.
template <class Masks, void (*Copy)(uint16_t*, const uint16_t*, int32_t),
          void (*Blend8)(uint16_t*, const uint16_t*),
          void (*Edged)(uint16_t*, const uint16_t*, int32_t) = nullptr,
          void (*EdgedEnd)(uint16_t*, const uint16_t*) = nullptr>
void walk_alpha_spans(const FormDraw& f) {
  const uint16_t* const colours = f.colours;
  const uint16_t* const all_lanes = f.lanes;
  const auto span = [colours, all_lanes](uint16_t* dst, uint32_t at, int32_t cut, int32_t n,
                                         int32_t room, int32_t span_n) {
    if (!(at & translucent_span)) {
      Copy(dst, colours + at + cut, n);
      return;
    }
    const uint16_t* lanes = all_lanes + (at & ~span_kind_bits);
    if (at & edged_span) {
      if constexpr (Edged != nullptr) {
        if (n == span_n) {
          Edged(dst, lanes, n);
          return;
        }
      }
      if constexpr (EdgedEnd != nullptr) {
        if (cut == 0 && n >= 8) {
          EdgedEnd(dst, lanes);
          edged_piece<Masks, Copy>(dst + 8, lanes, 8, n - 8, span_n);
          return;
        }
        if (cut + n == span_n && n >= 8) {
          EdgedEnd(dst + n - 8, lanes + 16);
          edged_piece<Masks, Copy>(dst, lanes, cut, n - 8, span_n);
          return;
        }
      }
      edged_piece<Masks, Copy>(dst, lanes, cut, n, span_n);
      return;
    }
    int32_t i = 0;
    if constexpr (Blend8 != nullptr) {
      if (cut == 0) {  // groups start at the span's first pixel
        for (; i + 8 <= n; i += 8) Blend8(dst + i, lanes + 2 * i);
        if (i < n && room - i >= 8) {
          Blend8(dst + i, lanes + 2 * i);
          return;
        }
      }
    }
    for (; i < n; ++i) {
      const int32_t k = cut + i, group = k / 8 * 16, lane = k % 8;
      dst[i] =
          blend_alpha_pixel<Masks>(uint8_t(lanes[group + 8 + lane]), lanes[group + lane], dst[i]);
    }
  };
  // Rows asked for early where blended spans read much of them (a vector level's, which is
  // fast enough to wait for them); where only edged spans' ends read them, asking costs more
  // than it saves.
  for_each_visible_span<Blend8 != nullptr>(f, span, f.blends_widely);
}

}  // namespace
}  // namespace zsprite::detail
