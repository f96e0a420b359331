#pragma once
// The two-kind run stream shared by encodings 'S' (shadows) and 'M' (byte masks).
//
//   control byte  run          count            bytes that follow
//   0x00 - 0x7F   transparent  b & 0x7F (0-127)  none
//   0x80 - 0xFF   inside       b & 0x7F (0-127)  none
//
// 'S' shades the 16-bit pixels under inside runs, 'M' sets their bytes to 0xFF. Runs go on
// across row ends; a run of count 0 yields no pixel. Since no run carries bytes after its
// control byte, passing over pixels is arithmetic on counts.
#include <cstddef>
#include <cstdint>

#include "encodings/clip_window.h"
#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

// Store::inside(row, c, n) handles n >= 1 inside pixels from column c of a row whose first
// byte is row.
template <class Store>
void draw_mask_runs(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const ClipWindow& w) {
  bool inside = false;
  int32_t count = 0;

  auto read_run = [&] {
    uint8_t b = *stream++;
    inside = (b & mask_code::inside) != 0;
    count = b & mask_code::count_bits;
  };
  auto pass_over = [&](int64_t n) {
    while (n > count) {
      n -= count;
      read_run();
    }
    count -= static_cast<int32_t>(n);
  };

  pass_over(w.skip_first);
  for (int32_t r = w.top; r <= w.bottom; ++r) {
    if (r != w.top) pass_over(w.skip_row);
    uint8_t* row = dest + size_t(r) * pitch;
    int32_t c = w.left;
    const int32_t end = w.right + 1;
    // What is left of the run pending from the previous row, then whole runs while they fit.
    if (count > 0) {
      int32_t n = end - c < count ? end - c : count;
      if (inside) Store::inside(row, c, n);
      c += n;
      count -= n;
    }
    while (c < end) {
      uint8_t b = *stream++;
      int32_t n = b & mask_code::count_bits;
      if (n > end - c) {  // the run goes on in the next row
        inside = (b & mask_code::inside) != 0;
        count = n - (end - c);
        if (inside) Store::inside(row, c, end - c);
        break;
      }
      if (b > mask_code::inside) Store::inside(row, c, n);  // inside, and not empty
      c += n;
    }
  }
}

}  // namespace
}  // namespace zsprite::detail
