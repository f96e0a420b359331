#pragma once
// A rectangle of a picture decoded from its stream into one record per pixel, so that a
// transformed draw can take picture pixels in any order. Each record says whether the pixel
// draws at all and, for the colour encodings, its colour (already modulated) and for 'A' its
// opacity nibble: what draw_pic would do at that pixel, short of the destination.
//
// The stream is read with its grammar's reader (alpha_runs.h, palette_run_reader.h,
// mask_runs.h, raw_indices.h), as the draws from the stream read it: passing over the pixels
// before the rectangle and between its rows, and nothing after the rectangle's last pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "encodings/alpha_runs.h"
#include "encodings/mask_runs.h"
#include "encodings/palette_run_reader.h"
#include "encodings/raw_indices.h"
#include "zsprite/encodings.h"

namespace zsprite::detail {

struct DecodedPixel {
  uint16_t colour;  // 'A', 'C', 'Q', 'X': the colour drawn ('A': its colour word)
  uint8_t draws;    // 0: the picture is transparent here
  uint8_t control;  // 'A': the pixel code's control byte (its opacity in the low four bits)
};

// Columns i0 .. i0 + w - 1 of rows j0 .. j0 + h - 1 of a picture dx pixels wide.
struct PictureRect {
  int32_t i0, j0, w, h;
};

// Bounds on i + j and i - j over a picture's pixels that draw: with their bounding rectangle,
// an octagon around them, which a rotated draw need not walk outside.
struct PictureDiagonals {
  int32_t sum_lo, sum_hi;    // i + j
  int32_t diff_lo, diff_hi;  // i - j
};

// The records of a decoded row from its first pixel that draws to its last (first > last: none
// draws), so that walks pass over transparent margins without visiting them.
struct DrawnExtent {
  int32_t first, last;
};

namespace {

// What each grammar's pixels become as records, for the readers' take (sinks that write the
// records of pixels k .. k + t - 1 into out[k ..]).
struct AlphaRecords {
  DecodedPixel* out;
  uint16_t (*colour)(uint16_t, const void*);
  const void* effect;
  int32_t pixels(int32_t k, const uint8_t* code, int32_t) {
    out[k] = DecodedPixel{colour(colour_word(code), effect), 1, code[0]};
    return 1;
  }
  void transparent(int32_t k, int32_t t) { std::fill_n(out + k, t, DecodedPixel{0, 0, 0}); }
};

struct PaletteRecords {
  DecodedPixel* out;
  const uint16_t* palette;
  void transparent(int32_t k, int32_t t) { std::fill_n(out + k, t, DecodedPixel{0, 0, 0}); }
  void fill(int32_t k, uint8_t index, int32_t t) {
    std::fill_n(out + k, t, DecodedPixel{palette[index], 1, 0});
  }
  void literal(int32_t k, const uint8_t* indices, int32_t t) {
    for (int32_t e = 0; e < t; ++e) out[k + e] = DecodedPixel{palette[indices[e]], 1, 0};
  }
  void run_starts(const uint8_t*, int32_t, int32_t) {}
};

struct MaskRecords {
  DecodedPixel* out;
  void inside(int32_t k, int32_t t) { std::fill_n(out + k, t, DecodedPixel{0, 1, 0}); }
  void outside(int32_t k, int32_t t) { std::fill_n(out + k, t, DecodedPixel{0, 0, 0}); }
  void run_starts(const uint8_t*, int32_t, int32_t) {}
};

struct RawRecords {
  DecodedPixel* out;
  const uint16_t* palette;
  void indices(int32_t k, const uint8_t* indices, int32_t n) {
    for (int32_t e = 0; e < n; ++e)
      out[k + e] = is_drawn_index(indices[e]) ? DecodedPixel{palette[indices[e]], 1, 0}
                                              : DecodedPixel{0, 0, 0};
  }
};

// The records of the next n pixels of `reader` into out.
template <class Reader, class Records>
void take_records(Reader& reader, Records records, int32_t n, DecodedPixel* out) {
  records.out = out;
  reader.take(0, n, records);
}

template <class Reader, class Records>
void decode_rows(Reader reader, Records records, int32_t dx, const PictureRect& r, DecodedPixel* out,
                 DrawnExtent* extents) {
  reader.pass_over(int64_t{r.j0} * dx + r.i0);
  for (int32_t j = 0; j < r.h; ++j) {
    if (j != 0) reader.pass_over(dx - r.w);
    DecodedPixel* row = out + size_t(j) * size_t(r.w);
    take_records(reader, records, r.w, row);
    int32_t first = 0, last = r.w - 1;
    while (first <= last && !row[first].draws) ++first;
    while (last > first && !row[last].draws) --last;
    extents[j] = DrawnExtent{first, last};
  }
}

// Decodes rectangle r (not empty, inside the picture) of a picture dx pixels wide into out,
// r.w records a row, and the extent of each row into extents. palette: the colours of 'C', 'Q'
// and 'X' (modulated already); alpha_colour(word, effect): the colour an 'A' colour word draws.
inline void decode_picture_rect(Grammar grammar, const uint8_t* stream, int32_t dx,
                                const PictureRect& r, const uint16_t* palette,
                                uint16_t (*alpha_colour)(uint16_t, const void*), const void* effect,
                                DecodedPixel* out, DrawnExtent* extents) {
  switch (grammar) {
    case Grammar::alpha_runs:
      decode_rows(AlphaRunReader{stream}, AlphaRecords{nullptr, alpha_colour, effect}, dx, r, out,
                  extents);
      break;
    case Grammar::palette_runs:
      decode_rows(PaletteRunReader{stream}, PaletteRecords{nullptr, palette}, dx, r, out, extents);
      break;
    case Grammar::mask_runs:
      decode_rows(MaskRunReader{stream}, MaskRecords{nullptr}, dx, r, out, extents);
      break;
    case Grammar::raw_indices:
      decode_rows(RawIndexReader{stream}, RawRecords{nullptr, palette}, dx, r, out, extents);
      break;
  }
}

}  // namespace
}  // namespace zsprite::detail
