#pragma once
// One run of the palette run stream of encodings 'C' and 'X' (its table is at the top of
// palette_runs.h), read a control byte at a time: the blitters and the picture regions both
// keep one pending run and pass over pixels run by run.
#include <cstdint>

#include "encodings/stream_codes.h"

namespace zsprite::detail {

struct PaletteRun {
  enum class Kind : uint8_t { transparent, fill, literal };
  Kind kind = Kind::transparent;
  int32_t count = 0;  // pixels of the run not yet taken
  uint8_t fill_index = 0;

  // Reads the run at s, leaving s on its first index byte for a literal run, past the run
  // otherwise.
  void read(const uint8_t*& s) {
    const uint8_t b = *s++;
    if (b < palette_code::opaque) {
      kind = Kind::transparent;
      count = b;
    } else {
      count = b & palette_code::count_bits;
      if (b & palette_code::literal) {
        kind = Kind::literal;
      } else {
        kind = Kind::fill;
        fill_index = *s++;
      }
    }
  }
  // Passes over n pixels: whole runs by their counts (a literal run by stepping over its index
  // bytes), leaving the rest of the last one pending.
  void pass_over(const uint8_t*& s, int64_t n) {
    while (n > count) {
      n -= count;
      if (kind == Kind::literal) s += count;
      read(s);
    }
    count -= static_cast<int32_t>(n);
    if (kind == Kind::literal) s += n;
  }
};

}  // namespace zsprite::detail
