#pragma once
// Drawing the palette run stream of encodings 'C' and 'X' (its table and reader are in
// palette_run_reader.h) at every level. One stream, two store rules: 'X' stores every pixel a
// fill or literal run yields; 'C' stores it only onto the key colour 0x001F.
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
  struct Stores {
    uint16_t* row;
    const uint16_t* palette;
    void fill(int32_t c, uint8_t index, int32_t n) { Store::fill(row + c, palette[index], n); }
    void literal(int32_t c, const uint8_t* indices, int32_t n) {
      Store::literal(row + c, indices, palette, n);
    }
    void transparent(int32_t, int32_t) {}
    void run_starts(const uint8_t*, int32_t, int32_t) {}
  };
  PaletteRunReader reader{stream};
  for_each_window_row(reader, w, [&](int32_t r) {
    Stores stores{reinterpret_cast<uint16_t*>(dest + size_t(r) * pitch), palette};
    reader.take(w.left, w.right + 1, stores);
  });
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
