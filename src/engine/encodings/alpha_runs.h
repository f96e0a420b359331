#pragma once
// Encoding 'A': transparent runs and single pixels, each with its own colour word and opacity.
//
//   control byte  code                    bytes that follow          pixels
//   0x00          transparent run of 128  none                       128
//   0x01 - 0x7F   transparent run of b    none                       b
//   0x80 - 0xFF   pixel, opacity b & 0x0F colour word, low byte first 1
//
// A pixel of opacity n leaves w eighths of the destination D and adds its colour word C:
//   n = 0 -> w = 8;  otherwise w = (8 - n) mod 8  (n = 8 replaces, n = 9..15 act as n - 8)
//   result = (C + D * w / 8) mod 65536, with D * w / 8 built per channel from
//   H = (D & half) >> 1, Q = (D & quarter) >> 2, E = (D & eighth) >> 3:
//   w: 1 E, 2 Q, 3 Q+E, 4 H, 5 H+E, 6 H+Q, 7 D-E
// The masks clear the low bits of each channel so no shift moves a bit into a neighbour; the
// final addition is plain, so an overflowing channel carries into the next one.
// The colour word is already scaled by the encoder and is never scaled here.
//
// Every reader of 'A' takes the codes from this file: AlphaRunReader below (the draws from the
// stream at every level, the drawing forms' builder, the decoded rectangles of transformed
// draws), the code helpers (the validator and the load-time conversion, which check each code
// against the stream's end) and pixel_code_bytes (the vector levels' steps over many codes).
//
// The whole-picture draw is shared by every level; a vector level takes over at each pixel
// code (Stretch::blend(dst, codes, room)): it blends that code and as many of the pixel codes
// right after it as it likes, at most room (the visible columns left in the row), and says
// how many it took.
#include <cstddef>
#include <cstdint>

#include "base/byte_order.h"
#include "encodings/clip_window.h"
#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

// A pixel code: the control byte, then the colour word.
constexpr int32_t pixel_code_bytes = 3;
constexpr int32_t colour_word_offset = 1;

constexpr bool is_pixel_code(uint8_t control) { return (control & alpha_code::pixel) != 0; }
constexpr uint8_t opacity_of(uint8_t control) { return control & alpha_code::opacity_bits; }
constexpr int32_t transparent_run_length(uint8_t control) {
  return control ? control : alpha_code::zero_run_length;
}
// The stream bytes of the code that starts with `control`.
constexpr int32_t alpha_code_bytes(uint8_t control) {
  return is_pixel_code(control) ? pixel_code_bytes : 1;
}
static inline uint16_t colour_word(const uint8_t* pixel_code) {
  return read_le16(pixel_code + colour_word_offset);
}

// Reads an 'A' stream in pixel order, keeping what is left of a transparent run between calls
// (pixel codes are never left pending). It has no bounds tests: streams reaching it have been
// checked to cover their pictures (stream_validation.h), and it reads no code after the one
// holding the last pixel taken or passed over.
struct AlphaRunReader {
  const uint8_t* at;    // the next code
  int32_t pending = 0;  // pixels of the transparent run before `at` not yet taken

  void pass_over(int64_t n) {
    while (n > pending) {
      n -= pending;
      pending = 0;
      const uint8_t b = *at;
      if (is_pixel_code(b)) {
        at += pixel_code_bytes;
        n -= 1;
      } else {
        at += 1;
        pending = transparent_run_length(b);
      }
    }
    pending -= static_cast<int32_t>(n);
  }

  // Takes the next end - from pixels, numbered from .. end - 1 (a draw numbers them by their
  // destination column):
  //   sink.transparent(p, t)      t >= 1 transparent pixels from pixel p
  //   sink.pixels(p, code, room)  pixel p is the pixel code at `code`, with room = end - p pixels
  //                               left to take; the sink handles it and as many of the pixel
  //                               codes right after it as it likes (at most room), and returns
  //                               how many (at least 1).
  template <class Sink>
  void take(int32_t from, int32_t end, Sink& sink) {
    int32_t p = from;
    while (p < end) {
      if (pending == 0) {
        const uint8_t b = *at;
        if (is_pixel_code(b)) {
          const int32_t done = sink.pixels(p, at, end - p);
          at += pixel_code_bytes * done;
          p += done;
          continue;
        }
        ++at;
        pending = transparent_run_length(b);
      }
      const int32_t t = end - p < pending ? end - p : pending;
      sink.transparent(p, t);
      p += t;
      pending -= t;
    }
  }
};

struct AlphaMasks565 {
  static constexpr uint16_t half = 0xF7DE, quarter = 0xE79C, eighth = 0xC718;
};
struct AlphaMasks555 {
  static constexpr uint16_t half = 0x7BDE, quarter = 0x739C, eighth = 0x6318;
};

// The weight table as masks: Dw = D&d + H&h + Q&q + E&e - E&m, each mask 0 or 0xFFFF. A
// lookup instead of a switch: opacities vary from pixel to pixel, and a branch on them is
// mispredicted about as often as not.
struct WeightTerms {
  uint16_t d, h, q, e, minus_e;
};
constexpr uint16_t all_bits = 0xFFFF;
constexpr WeightTerms weight_terms[9] = {
    {0, 0, 0, 0, 0},                // w 0: the colour word replaces D
    {0, 0, 0, all_bits, 0},         // w 1: E
    {0, 0, all_bits, 0, 0},         // w 2: Q
    {0, 0, all_bits, all_bits, 0},  // w 3: Q + E
    {0, all_bits, 0, 0, 0},         // w 4: H
    {0, all_bits, 0, all_bits, 0},  // w 5: H + E
    {0, all_bits, all_bits, 0, 0},  // w 6: H + Q
    {all_bits, 0, 0, 0, all_bits},  // w 7: D - E
    {all_bits, 0, 0, 0, 0},         // w 8: D
};

// Opacity n (low four bits of the control byte) to weight: n = 0 keeps all of D.
constexpr uint8_t weight_of_opacity[16] = {8, 7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1};

// A pixel's control byte as one byte of flags for a vector level: bit 7 the pixel bit, bits 6,
// 5, 4, 3, 2 its weight terms d, h, q, e, minus_e. A shift left by 1 to 5 brings a term's flag
// to the top of the byte, where a byte blend selects by it; none of bits 6-2 set means the
// colour word replaces D.
constexpr uint8_t weight_flags(uint8_t control) {
  const WeightTerms& t = weight_terms[weight_of_opacity[opacity_of(control)]];
  return uint8_t((control & alpha_code::pixel) | (t.d ? 0x40 : 0) | (t.h ? 0x20 : 0) |
                 (t.q ? 0x10 : 0) | (t.e ? 0x08 : 0) | (t.minus_e ? 0x04 : 0));
}
constexpr uint8_t weight_flag_bits = 0x7C;

template <class Masks>
static inline uint16_t blend_alpha_pixel(uint8_t control, uint16_t colour, uint16_t d) {
  const WeightTerms& t = weight_terms[weight_of_opacity[opacity_of(control)]];
  uint16_t h = (d & Masks::half) >> 1, q = (d & Masks::quarter) >> 2, e = (d & Masks::eighth) >> 3;
  unsigned weighted = (d & t.d) + (h & t.h) + (q & t.q) + (e & t.e) - (e & t.minus_e);
  return static_cast<uint16_t>(colour + weighted);
}

// The scalar level: one pixel code at a time.
struct OneAlphaCode {
  static constexpr bool available = false;
  static int32_t blend(uint16_t*, const uint8_t*, int32_t) { return 0; }
};

template <class Masks, class Stretch>
void draw_alpha_runs(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const ClipWindow& w) {
  struct Blend {
    uint16_t* row;
    int32_t pixels(int32_t c, const uint8_t* code, int32_t room) {
      if constexpr (Stretch::available) {
        return Stretch::blend(row + c, code, room);
      } else {
        row[c] = blend_alpha_pixel<Masks>(code[0], colour_word(code), row[c]);
        return 1;
      }
    }
    void transparent(int32_t, int32_t) {}
  };
  AlphaRunReader reader{stream};
  for_each_window_row(reader, w, [&](int32_t r) {
    uint16_t* row = reinterpret_cast<uint16_t*>(dest + size_t(r) * pitch);
    if constexpr (Stretch::available) {
      // Blending reads the destination, whose rows lie far apart: ask for a later row early.
      if (r + 2 <= w.bottom) {
        const uint16_t* ahead = reinterpret_cast<const uint16_t*>(dest + size_t(r + 2) * pitch);
        for (int32_t k = w.left; k <= w.right; k += 32) __builtin_prefetch(ahead + k, 1);
        __builtin_prefetch(ahead + w.right, 1);
      }
    }
    Blend blend{row};
    reader.take(w.left, w.right + 1, blend);
  });
}

}  // namespace
}  // namespace zsprite::detail
