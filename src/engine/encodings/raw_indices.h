#pragma once
// Encoding 'Q': one byte per pixel, row-major, dx * dy bytes with nothing between rows.
//   byte 0       transparent: the destination pixel keeps its value, the palette is not read
//   byte 1..255  the destination pixel becomes palette[byte]
// One pixel is one byte, so the clip window's skip counts are byte offsets into the stream.
//
// Its reader, for the draws from the stream, the drawing forms' builder and the decoded
// rectangles of transformed draws, and the rule of one visible row: the scalar level's kernel
// and the vector levels' heads and tails.
#include <cstdint>

namespace zsprite::detail {

static constexpr bool is_drawn_index(uint8_t index) { return index != 0; }

static inline void raw_row_plain(uint16_t* dst, const uint8_t* indices, const uint16_t* palette,
                                 int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (is_drawn_index(indices[i])) dst[i] = palette[indices[i]];
}

namespace {

// Reads a raw index stream in pixel order, as the run readers read theirs.
struct RawIndexReader {
  const uint8_t* at;  // the next pixel's index

  void pass_over(int64_t n) { at += n; }
  // Takes the next end - from pixels, numbered from .. end - 1: sink.indices(from, indices, n),
  // the indices of all n = end - from.
  template <class Sink>
  void take(int32_t from, int32_t end, Sink& sink) {
    sink.indices(from, at, end - from);
    at += end - from;
  }
};

}  // namespace
}  // namespace zsprite::detail
