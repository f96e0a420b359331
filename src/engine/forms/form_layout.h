#pragma once
// Drawing forms: what draw_pic keeps per picture set to draw faster than by decoding the
// stream, derived from the streams and never written to a file.
//
//   'C', 'M', 'S', 'X'  a row index: for each row, the control byte of the run that holds the
//                       row's first pixel and how many pixels of that run lie before it, so a
//                       draw clipped at the top starts at its first visible row ('A' and 'Q'
//                       find their rows through their spans)
//   'C', 'Q', 'X'       per row, the spans of opaque pixels with their palette indices; a
//                       resolved copy per palette holds their colours, so drawing is a copy of
//                       spans ('C': with the key test in the vector lanes)
//   'A'                 per row, spans of fully opaque pixels (their colour words, copied
//                       without reading the destination), blended spans (colours and
//                       opacities in lanes of eight, blended a vector at a time) and edged
//                       spans: a long opaque stretch with the few translucent pixels at its
//                       ends, its first and last eight pixels blended and the rest copied
//
// The kernels below are plain aggregates and function pointers, so that instruction-set files
// can provide them without sharing compiled code.
#include <cstddef>
#include <cstdint>

#include "encodings/clip_window.h"
#include "encodings/stream_codes.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// A horizontal run of drawn pixels inside one row: columns [x, x + n) of the picture. `at`
// indexes the set's pixel arrays (indices, colours); for 'A' a span whose top bit is set reads
// the destination, and the rest of `at` below the kind bits is where its lanes begin.
struct FormSpan {
  uint16_t x, n;
  uint32_t at;
};
constexpr uint32_t translucent_span = 0x80000000u;
// With translucent_span: an edged span of n >= 16 pixels, whose pixels past its first eight
// and before its last eight are opaque. Its lanes are the groups (form_walk.h) of its ends,
// the first eight pixels and the last eight, then its n colour words, then one word of its
// rims: the low byte how many of its first pixels hold every translucent one of the first
// eight (0..8), the high byte how many of its last pixels hold those of the last eight. A row
// of soft-edged pixels is one span, both ends blended a group each and the middle copied; a
// walk pixel by pixel blends the rims alone.
constexpr uint32_t edged_span = 0x40000000u;
constexpr uint32_t span_kind_bits = translucent_span | edged_span;
constexpr int32_t edged_min_pixels = 16;
constexpr uint32_t edged_colours_at = 32;  // lanes before the colours of an edged span

// Colour and opacity (in the low byte) of pixel k of a span with lanes, blended or edged.
struct LanePixel {
  uint16_t colour, opacity;
};
static inline LanePixel lane_pixel(uint32_t at, const uint16_t* all_lanes, int32_t n, int32_t k) {
  const uint16_t* lanes = all_lanes + (at & ~span_kind_bits);
  if (at & edged_span) {
    if (k >= 8 && k < n - 8)
      return {lanes[edged_colours_at + uint32_t(k)], alpha_code::replacing_opacity};
    const uint16_t* group = k < 8 ? lanes : lanes + 16;
    const int32_t lane = k < 8 ? k : k - (n - 8);
    return {group[lane], group[8 + lane]};
  }
  const uint16_t* group = lanes + k / 8 * 16;
  return {group[k % 8], group[8 + k % 8]};
}

// The visible part of one picture, settled before the first pixel.
struct FormDraw {
  const FormSpan* spans;
  const uint32_t* row_first;  // spans of picture row j: [row_first[j], row_first[j + 1])
  const uint16_t* colours;    // colour of span pixel `at`
  const uint16_t* lanes;      // 'A': colours and opacities of blended spans (form_walk.h)
  uint8_t* dest;              // first byte of the first visible destination row
  ptrdiff_t pitch;            // from one visible row to the next: negative when drawn upside down
  int32_t px;                 // destination column of picture column 0
  int32_t first_row, rows;    // visible picture rows
  int32_t left, right;        // visible picture columns, inclusive
  bool whole_rows;            // every column visible: no span needs cutting
  bool blends_widely;         // 'A': rows asked for early (PicForm::blends_widely)
};
using FormWalkFn = void (*)(const FormDraw& f);

struct FormKernels {
  FormWalkFn copy = nullptr;  // 'X', 'Q'
  FormWalkFn key = nullptr;   // 'C': only onto the key colour 0x001F
  FormWalkFn alpha565 = nullptr, alpha555 = nullptr;
};

// Span stores for n >= 1 pixels, per level; tested against the plain ones.
using SpanCopyFn = void (*)(uint16_t* dst, const uint16_t* src, int32_t n);
// One group of eight blended lanes (form_walk.h) at dst.
using Blend8Fn = void (*)(uint16_t* dst, const uint16_t* lanes);
struct SpanStores {
  SpanCopyFn copy = nullptr, key = nullptr;
  Blend8Fn blend565 = nullptr, blend555 = nullptr;
};

}  // namespace zsprite::detail

namespace zsprite {
struct TPicSet;
namespace detail {

struct EncodingKernels;

// One draw of one picture, settled by draw_pic before the first pixel.
struct PictureDraw {
  const TPicSet& set;
  uint16_t pic_id;            // checked by draw_pic
  const TPalette16* palette;  // not nullptr for an encoding that reads one
  uint8_t* dest;              // the layer's first pixel
  uint32_t pitch;
  ClipWindow window;  // not empty
  int32_t px, py;     // destination of the picture's top-left pixel
};

// draw_pic's entry: draws the picture through its set's forms, and says false when it did not
// (forms off, no form yet, or none for this palette), so that the caller draws from the
// stream. May build the forms first (a rare path under a lock).
bool draw_from_forms(const EncodingKernels& encoding, const PictureDraw& d);

// For tests: how many draws of this thread went through spans, through the row index, or were
// left to the stream path, how many builds it made, and how many transformed draws
// (draw_pic_ex) went through spans.
struct FormCounters {
  uint64_t spans = 0, row_index = 0, stream = 0, builds = 0, transformed = 0;
};
FormCounters form_counters();
}  // namespace detail
}  // namespace zsprite
