#pragma once
// A rectangle of a picture decoded from its stream into one record per pixel, so that a
// transformed draw can take picture pixels in any order. Each record says whether the pixel
// draws at all and, for the colour encodings, its colour (already modulated) and for 'A' its
// opacity nibble: what draw_pic would do at that pixel, short of the destination.
//
// The stream is read the way the blitters read it: passing over the pixels before the
// rectangle and between its rows run by run, and nothing after the rectangle's last pixel.
// The grammars are tabled in alpha_runs.h ('A'), palette_runs.h ('C', 'X') and mask_runs.h
// ('M', 'S'); 'Q' is one palette index a pixel, 0 transparent.
#include <cstddef>
#include <cstdint>

#include "base/byte_order.h"
#include "encodings/palette_run_reader.h"
#include "encodings/stream_codes.h"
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

namespace rect_decoding {

// A reader keeps its place in the stream between calls: skip(n) passes over n pixels,
// take(n, out) writes the records of the next n pixels.

struct AlphaReader {
  const uint8_t* s;
  int64_t count = 0;  // what is left of a pending transparent run; codes are never pending
  uint16_t (*colour)(uint16_t, const void*);
  const void* effect;

  void skip(int64_t n) {
    while (n > count) {
      n -= count;
      count = 0;
      const uint8_t b = *s++;
      if (b & alpha_code::pixel) {
        s += 2;
        n -= 1;
      } else {
        count = b ? b : alpha_code::zero_run_length;
      }
    }
    count -= n;
  }
  void take(int32_t n, DecodedPixel* out) {
    int32_t k = 0;
    while (k < n) {
      if (count == 0) {
        const uint8_t b = *s;
        if (b & alpha_code::pixel) {
          out[k++] = DecodedPixel{colour(read_le16(s + 1), effect), 1, b};
          s += 3;
          continue;
        }
        ++s;
        count = b ? b : alpha_code::zero_run_length;
      }
      const int32_t t = count < n - k ? static_cast<int32_t>(count) : n - k;
      for (int32_t e = k + t; k < e; ++k) out[k] = DecodedPixel{0, 0, 0};
      count -= t;
    }
  }
};

struct PaletteRunReader {
  const uint8_t* s;
  const uint16_t* palette;
  PaletteRun run;

  void read_run() { run.read(s); }
  void skip(int64_t n) { run.pass_over(s, n); }
  void take(int32_t n, DecodedPixel* out) {
    using Kind = PaletteRun::Kind;
    int32_t k = 0;
    while (k < n) {
      while (run.count == 0) read_run();
      const int32_t t = run.count < n - k ? run.count : n - k;
      for (int32_t e = k + t; k < e; ++k) {
        if (run.kind == Kind::transparent)
          out[k] = DecodedPixel{0, 0, 0};
        else
          out[k] = DecodedPixel{palette[run.kind == Kind::fill ? run.fill_index : *s++], 1, 0};
      }
      run.count -= t;
    }
  }
};

struct MaskRunReader {
  const uint8_t* s;
  bool inside = false;
  int64_t count = 0;

  void read_run() {
    const uint8_t b = *s++;
    inside = (b & mask_code::inside) != 0;
    count = b & mask_code::count_bits;
  }
  void skip(int64_t n) {
    while (n > count) {
      n -= count;
      read_run();
    }
    count -= n;
  }
  void take(int32_t n, DecodedPixel* out) {
    int32_t k = 0;
    while (k < n) {
      while (count == 0) read_run();
      const int32_t t = count < n - k ? static_cast<int32_t>(count) : n - k;
      for (int32_t e = k + t; k < e; ++k) out[k] = DecodedPixel{0, uint8_t(inside), 0};
      count -= t;
    }
  }
};

struct RawIndexReader {
  const uint8_t* s;
  const uint16_t* palette;

  void skip(int64_t n) { s += n; }
  void take(int32_t n, DecodedPixel* out) {
    for (int32_t k = 0; k < n; ++k, ++s)
      out[k] = *s ? DecodedPixel{palette[*s], 1, 0} : DecodedPixel{0, 0, 0};
  }
};

template <class Reader>
void decode_rows(Reader reader, int32_t dx, const PictureRect& r, DecodedPixel* out,
                 DrawnExtent* extents) {
  reader.skip(int64_t{r.j0} * dx + r.i0);
  for (int32_t j = 0; j < r.h; ++j) {
    if (j != 0) reader.skip(dx - r.w);
    DecodedPixel* row = out + size_t(j) * size_t(r.w);
    reader.take(r.w, row);
    int32_t first = 0, last = r.w - 1;
    while (first <= last && !row[first].draws) ++first;
    while (last > first && !row[last].draws) --last;
    extents[j] = DrawnExtent{first, last};
  }
}

}  // namespace rect_decoding

// Decodes rectangle r (not empty, inside the picture) of a picture dx pixels wide into out,
// r.w records a row, and the extent of each row into extents. palette: the colours of 'C', 'Q'
// and 'X' (modulated already); alpha_colour(word, effect): the colour an 'A' colour word draws.
inline void decode_picture_rect(Grammar grammar, const uint8_t* stream, int32_t dx,
                                const PictureRect& r, const uint16_t* palette,
                                uint16_t (*alpha_colour)(uint16_t, const void*), const void* effect,
                                DecodedPixel* out, DrawnExtent* extents) {
  using namespace rect_decoding;
  switch (grammar) {
    case Grammar::alpha_runs:
      decode_rows(AlphaReader{stream, 0, alpha_colour, effect}, dx, r, out, extents);
      break;
    case Grammar::palette_runs:
      decode_rows(PaletteRunReader{stream, palette, {}}, dx, r, out, extents);
      break;
    case Grammar::mask_runs: decode_rows(MaskRunReader{stream}, dx, r, out, extents); break;
    case Grammar::raw_indices:
      decode_rows(RawIndexReader{stream, palette}, dx, r, out, extents);
      break;
  }
}

}  // namespace zsprite::detail
