#pragma once
// The two-kind run stream shared by encodings 'S' (shadows) and 'M' (byte masks), its reader
// and its whole-picture draw.
//
//   control byte  run          count            bytes that follow
//   0x00 - 0x7F   transparent  b & 0x7F (0-127)  none
//   0x80 - 0xFF   inside       b & 0x7F (0-127)  none
//
// 'S' shades the 16-bit pixels under inside runs, 'M' sets their bytes to 0xFF. Runs go on
// across row ends; a run of count 0 yields no pixel. Since no run carries bytes after its
// control byte, passing over pixels is arithmetic on counts.
//
// Every reader of the stream takes the runs from this file: MaskRunReader (the draws from the
// stream at every level, the drawing forms' builder, the decoded rectangles of transformed
// draws) and mask_run_count (the validator, which checks each run against the stream's end).
#include <cstddef>
#include <cstdint>

#include "encodings/clip_window.h"
#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

constexpr bool is_inside_run(uint8_t control) { return (control & mask_code::inside) != 0; }
constexpr int32_t mask_run_count(uint8_t control) { return control & mask_code::count_bits; }

// Reads a mask run stream in pixel order, keeping one pending run between calls. It has no
// bounds tests: streams reaching it have been checked to cover their pictures
// (stream_validation.h), and it reads no run after the one holding the last pixel taken or
// passed over.
struct MaskRunReader {
  const uint8_t* at;    // the next control byte
  bool inside = false;  // the pending run's kind
  int32_t pending = 0;  // pixels of the pending run not yet taken

  void pass_over(int64_t n) {
    const uint8_t* s = at;
    while (n > pending) {
      n -= pending;
      const uint8_t b = *s++;
      inside = is_inside_run(b);
      pending = mask_run_count(b);
    }
    pending -= static_cast<int32_t>(n);
    at = s;
  }

  // Takes the next end - from pixels, numbered from .. end - 1 (a draw numbers them by their
  // destination column); each call covers t >= 1 pixels from pixel p:
  //   sink.inside(p, t)
  //   sink.outside(p, t)
  //   sink.run_starts(control, p, count)  a run's control byte read here, its first pixel p
  //                                       (any count, 0 included; before the run's pixels)
  template <class Sink>
  void take(int32_t from, int32_t end, Sink& sink) {
    int32_t p = from;
    // What is left of the pending run, then whole runs while they fit.
    if (pending > 0) {
      const int32_t t = end - p < pending ? end - p : pending;
      if (inside)
        sink.inside(p, t);
      else
        sink.outside(p, t);
      p += t;
      pending -= t;
    }
    const uint8_t* s = at;  // a local cursor: the loop keeps it in a register
    while (p < end) {
      const uint8_t b = *s++;
      const int32_t count = mask_run_count(b);
      sink.run_starts(s - 1, p, count);
      if (count > end - p) {  // the run goes on after pixel end - 1
        inside = is_inside_run(b);
        pending = count - (end - p);
        if (inside)
          sink.inside(p, end - p);
        else
          sink.outside(p, end - p);
        break;
      }
      if (b > mask_code::inside)  // inside, and not empty
        sink.inside(p, count);
      else if (count > 0)
        sink.outside(p, count);
      p += count;
    }
    at = s;
  }
};

// Store::inside(row, c, n) handles n >= 1 inside pixels from column c of a row whose first
// byte is row.
template <class Store>
void draw_mask_runs(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const ClipWindow& w) {
  struct Inside {
    uint8_t* row;
    void inside(int32_t c, int32_t n) { Store::inside(row, c, n); }
    void outside(int32_t, int32_t) {}
    void run_starts(const uint8_t*, int32_t, int32_t) {}
  };
  MaskRunReader reader{stream};
  for_each_window_row(reader, w, [&](int32_t r) {
    Inside inside{dest + size_t(r) * pitch};
    reader.take(w.left, w.right + 1, inside);
  });
}

}  // namespace
}  // namespace zsprite::detail
