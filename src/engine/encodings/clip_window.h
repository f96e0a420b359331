#pragma once
// The visible window of one picture, settled once per blitter call before the first pixel.
//
// left/top/right/bottom are 16-bit destination bounds (inclusive); right and bottom keep the
// 16-bit truncation of their sums, so a bound of -1 arrives as 65535 and ends the call, as
// does any bound beyond 32768. skip_first is the number of picture pixels before the first
// visible one; skip_row the number between the last visible pixel of a row and the first of
// the next. Both are counted in 64 bits: a 65535 x 65535 picture has more than 2^31 pixels.
#include <cstdint>

namespace zsprite::detail {

// A plain aggregate (no member functions), so kernels built with other instruction-set flags
// can take it without sharing compiled code.
struct ClipWindow {
  uint16_t left, top, right, bottom;
  int64_t skip_first, skip_row;
};

// False when nothing of the picture is visible; then the stream must not be read.
static inline bool compute_clip_window(int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox,
                                       int16_t oy, uint16_t clip_x, uint16_t clip_y,
                                       uint16_t clip_dx, uint16_t clip_dy, ClipWindow& w) {
  uint16_t left = clip_x, top = clip_y;
  uint16_t right = static_cast<uint16_t>(clip_x + clip_dx - 1);
  uint16_t bottom = static_cast<uint16_t>(clip_y + clip_dy - 1);
  int64_t skip_first = 0, skip_row = 0;
  // 64-bit sums: a position near the int32 limits draws nothing instead of overflowing.
  int64_t px = int64_t{x} + ox, py = int64_t{y} + oy;

  if (clip_dx == 0 || clip_dy == 0) return false;
  if (px + dx < left || py + dy < top || bottom < py || right < px) return false;

  if (left > px) {
    skip_first += left - px;
    skip_row += left - px;
  } else {
    left = static_cast<uint16_t>(px);
  }
  if (top > py) {
    skip_first += (top - py) * dx;
  } else {
    top = static_cast<uint16_t>(py);
  }
  if (px + dx - 1 > right) {
    skip_row += px + dx - 1 - right;
  } else {
    right = static_cast<uint16_t>(px + dx - 1);
  }
  if (py + dy - 1 < bottom) bottom = static_cast<uint16_t>(py + dy - 1);

  if (right > 32768 || bottom > 32768 || left > right || top > bottom) return false;
  w = ClipWindow{left, top, right, bottom, skip_first, skip_row};
  return true;
}

// The order in which a draw reads a stream inside its window: the reader (any of the grammar
// readers, which pass over pixels and take them in stream order) is passed over the pixels
// before each visible row, then draw_row(r) takes the row's right - left + 1 visible pixels.
template <class Reader, class DrawRow>
static inline void for_each_window_row(Reader& reader, const ClipWindow& w, DrawRow draw_row) {
  reader.pass_over(w.skip_first);
  for (int32_t r = w.top; r <= w.bottom; ++r) {
    if (r != w.top) reader.pass_over(w.skip_row);
    draw_row(r);
  }
}

}  // namespace zsprite::detail
