#pragma once
// The run stream shared by encodings 'C' and 'X', and its reader.
//
//   control byte  run          count            bytes that follow
//   0x00 - 0x7F   transparent  b & 0x7F (0-127)  none
//   0x80 - 0xBF   fill         b & 0x3F (0-63)   one palette index
//   0xC0 - 0xFF   literal      b & 0x3F (0-63)   count palette indices
//
// Runs go on across row ends; nothing marks a row or the end. A run of count 0 yields no pixel
// (a fill run's index byte is still read). Index 0 is an ordinary colour.
//
// Every reader of the stream takes the runs from this file: PaletteRunReader (the draws from
// the stream at every level, in palette_runs.h, the drawing forms' builder and the decoded
// rectangles of transformed draws) and palette_run_of (the validator, which checks each run
// against the stream's end).
#include <cstdint>

#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

enum class PaletteRunKind : uint8_t { transparent, fill, literal };

// What a control byte says.
struct PaletteRunCode {
  PaletteRunKind kind;
  int32_t count;
};
constexpr PaletteRunCode palette_run_of(uint8_t control) {
  if (control < palette_code::opaque) return {PaletteRunKind::transparent, control};
  return {control & palette_code::literal ? PaletteRunKind::literal : PaletteRunKind::fill,
          control & palette_code::count_bits};
}

// Reads a palette run stream in pixel order, keeping one pending run between calls: passing
// over n pixels drops whole runs by their counts (a literal run by stepping over its index
// bytes) and leaves the rest of the last one pending. It has no bounds tests: streams reaching
// it have been checked to cover their pictures (stream_validation.h), and it reads no run after
// the one holding the last pixel taken or passed over.
struct PaletteRunReader {
  const uint8_t* at;  // the next control byte, or the next index byte of a pending literal run
  PaletteRunKind kind = PaletteRunKind::transparent;  // of the pending run
  int32_t pending = 0;                                // pixels of the pending run not yet taken
  uint8_t fill_index = 0;

  void pass_over(int64_t n) {
    const uint8_t* s = at;
    while (n > pending) {
      n -= pending;
      if (kind == PaletteRunKind::literal) s += pending;
      const PaletteRunCode run = palette_run_of(*s++);
      kind = run.kind;
      pending = run.count;
      if (kind == PaletteRunKind::fill) fill_index = *s++;
    }
    pending -= static_cast<int32_t>(n);
    if (kind == PaletteRunKind::literal) s += n;
    at = s;
  }

  // Takes the next end - from pixels, numbered from .. end - 1 (a draw numbers them by their
  // destination column); each call covers t >= 1 pixels from pixel p:
  //   sink.transparent(p, t)
  //   sink.fill(p, index, t)       one palette index
  //   sink.literal(p, indices, t)  indices[0 .. t - 1]
  //   sink.run_starts(control, p, count)  a run's control byte read here, its first pixel p
  //                                       (any count, 0 included; before the run's pixels)
  // It tests the control byte as the table reads, the transparent kind first, rather than
  // through palette_run_of, so that each kind keeps a branch of its own in the draws' loops.
  template <class Sink>
  void take(int32_t from, int32_t end, Sink& sink) {
    int32_t p = from;
    // What is left of the pending run, then whole runs while they fit.
    if (pending > 0) {
      const int32_t t = end - p < pending ? end - p : pending;
      if (kind == PaletteRunKind::fill) {
        sink.fill(p, fill_index, t);
      } else if (kind == PaletteRunKind::literal) {
        sink.literal(p, at, t);
        at += t;
      } else {
        sink.transparent(p, t);
      }
      p += t;
      pending -= t;
    }
    const uint8_t* s = at;  // a local cursor: the loop keeps it in a register
    while (p < end) {
      const uint8_t b = *s++;
      const int32_t room = end - p;
      if (b < palette_code::opaque) {
        sink.run_starts(s - 1, p, b);
        if (b > room) {  // the run goes on after pixel end - 1
          sink.transparent(p, room);
          kind = PaletteRunKind::transparent;
          pending = b - room;
          break;
        }
        if (b > 0) sink.transparent(p, b);
        p += b;
        continue;
      }
      const int32_t count = b & palette_code::count_bits;
      sink.run_starts(s - 1, p, count);
      if (b & palette_code::literal) {
        if (count > room) {
          sink.literal(p, s, room);
          s += room;
          kind = PaletteRunKind::literal;
          pending = count - room;
          break;
        }
        if (count > 0) sink.literal(p, s, count);
        s += count;
      } else {
        const uint8_t index = *s++;
        if (count > room) {
          sink.fill(p, index, room);
          kind = PaletteRunKind::fill;
          fill_index = index;
          pending = count - room;
          break;
        }
        if (count > 0) sink.fill(p, index, count);
      }
      p += count;
    }
    at = s;
  }
};

}  // namespace
}  // namespace zsprite::detail
