#pragma once
// The run stream shared by encodings 'C' and 'X', and its decoder. One stream, two store
// rules: 'X' stores every pixel a fill or literal run yields; 'C' stores it only onto the
// key colour 0x001F.
//
//   control byte  run          count           bytes that follow
//   0x00 - 0x7F   transparent  b & 0x7F (0-127) none
//   0x80 - 0xBF   fill         b & 0x3F (0-63)  one palette index
//   0xC0 - 0xFF   literal      b & 0x3F (0-63)  count palette indices
//
// Runs go on across row ends; nothing marks a row or the end. A run of count 0 yields no pixel
// (a fill run's index byte is still read). Index 0 is an ordinary colour.
//
// The decoder keeps one pending run across the clipped stretches: passing over n pixels drops
// whole runs by their counts (a literal run by stepping over its index bytes) and leaves the
// rest of the last one current. Streams reaching a blitter have been checked to cover their
// pixels, so the decoder has no bounds tests.
#include <cstddef>
#include <cstdint>

#include "encodings/clip_window.h"
#include "encodings/palette_run_reader.h"
#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

// A store rule provides, for n >= 1 pixels starting at dst:
//   fill(dst, colour, n)             one colour
//   literal(dst, indices, palette, n) palette[indices[i]] for each i
template <class Store>
void draw_palette_runs(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                       const uint16_t* palette, const ClipWindow& w) {
  using Kind = PaletteRun::Kind;
  PaletteRun run;

  run.pass_over(stream, w.skip_first);
  for (int32_t r = w.top; r <= w.bottom; ++r) {
    if (r != w.top) run.pass_over(stream, w.skip_row);
    uint16_t* row = reinterpret_cast<uint16_t*>(dest + size_t(r) * pitch);
    int32_t c = w.left;
    const int32_t end = w.right + 1;
    // What is left of the run pending from the previous row, then whole runs while they fit.
    if (run.count > 0) {
      int32_t n = end - c < run.count ? end - c : run.count;
      if (run.kind == Kind::fill) {
        Store::fill(row + c, palette[run.fill_index], n);
      } else if (run.kind == Kind::literal) {
        Store::literal(row + c, stream, palette, n);
        stream += n;
      }
      c += n;
      run.count -= n;
    }
    while (c < end) {
      const uint8_t b = *stream++;
      const int32_t room = end - c;
      if (b < palette_code::opaque) {
        if (b > room) {  // the run goes on in the next row
          run.kind = Kind::transparent;
          run.count = b - room;
          break;
        }
        c += b;
        continue;
      }
      const int32_t n = b & palette_code::count_bits;
      if (b & palette_code::literal) {
        if (n > room) {
          Store::literal(row + c, stream, palette, room);
          stream += room;
          run.kind = Kind::literal;
          run.count = n - room;
          break;
        }
        if (n > 0) Store::literal(row + c, stream, palette, n);
        stream += n;
      } else {
        const uint8_t index = *stream++;
        if (n > room) {
          Store::fill(row + c, palette[index], room);
          run.kind = Kind::fill;
          run.fill_index = index;
          run.count = n - room;
          break;
        }
        if (n > 0) Store::fill(row + c, palette[index], n);
      }
      c += n;
    }
  }
}

// The plain store rules; the reference the vector ones are tested against.
struct StoreAlways {
  static void fill(uint16_t* dst, uint16_t colour, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] = colour;
  }
  static void literal(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] = palette[indices[i]];
  }
};

struct StoreOnKey {
  static void fill(uint16_t* dst, uint16_t colour, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (dst[i] == key_colour) dst[i] = colour;
  }
  static void literal(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (dst[i] == key_colour) dst[i] = palette[indices[i]];
  }
};

// A store rule with faster fills and literal runs.
template <void (*Fill)(uint16_t*, uint16_t, int32_t),
          void (*Literal)(uint16_t*, const uint8_t*, const uint16_t*, int32_t)>
struct FastStore {
  static void fill(uint16_t* dst, uint16_t colour, int32_t n) { Fill(dst, colour, n); }
  static void literal(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
    Literal(dst, indices, palette, n);
  }
};

}  // namespace
}  // namespace zsprite::detail
