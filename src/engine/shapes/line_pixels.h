#pragma once
// The pixels of a line, exactly, and the walk along the part of them inside a clip window.
//
// A line runs along its major axis a (x when |x1 - x0| >= |y1 - y0|, else y) with its minor
// axis b. With the ends ordered so that a0 <= a1, D = a1 - a0 and E = b1 - b0 (|E| <= D), it
// sets for t = 0 .. D the pixel
//   a = a0 + t,   b = b0 + floor((2 t E + D) / (2 D))          (= floor(b0 + t E / D + 1/2))
// and the single point (a0, b0) when D = 0. The real number b0 + t E / D is the same from
// either end, so ordering the ends changes no pixel: each is set once, whichever end comes first.
//
// Exactly, in 64 bits: D < 2^32 and t, |E| <= D, so t |E| < 2^64. With t |E| = q D + r
// (0 <= r < D), floor((2 t E + D) / (2 D)) is q + [2 r >= D] for E >= 0 and -q - [2 r > D]
// for E < 0 (line_minor_at). The walk keeps n(t) = 2 t E + D modulo 2 D, a number below 2^34,
// and steps it by 2 |E|: one compare a pixel, no division (walk_line).
#include <algorithm>
#include <cstdint>

#include "shapes/shape_window.h"

namespace zsprite::detail {

struct LineFrame {
  bool x_major;
  int64_t a0, b0;   // the end with the smaller major coordinate
  uint64_t d;       // D = a1 - a0
  uint64_t e;       // |E|
  bool descending;  // E < 0
};

static inline LineFrame line_frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
  int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int64_t e = b1 - b0;
  return {x_major, a0, b0, uint64_t(a1 - a0), uint64_t(e < 0 ? -e : e), e < 0};
}

// The rule: the minor coordinate of pixel t, 0 <= t <= D.
static inline int64_t line_minor_at(const LineFrame& f, uint64_t t) {
  if (f.d == 0) return f.b0;
  const uint64_t te = t * f.e;
  const uint64_t q = te / f.d, r = te % f.d;
  return f.descending ? f.b0 - int64_t(q) - int64_t(2 * r > f.d)
                      : f.b0 + int64_t(q) + int64_t(2 * r >= f.d);
}

// The first t in [0, D + 1] whose minor coordinate has passed k: b(t) >= k on an ascending line,
// b(t) <= k on a descending one (D + 1 when none has). Its neighbours: b moves by at most one a
// pixel and toward k.
static inline uint64_t line_first_reaching(const LineFrame& f, int64_t k) {
  const int64_t K = f.descending ? f.b0 - k : k - f.b0;  // steps of b from b0 to k
  if (K <= 0) return 0;
  if (uint64_t(K) > f.e) return f.d + 1;
  // Ascending, b(t) >= b0 + K  <=>  2 t e + D >= 2 K D  <=>  t >= (2K - 1) D / (2e);
  // descending, b(t) <= b0 - K <=>  2 t e > (2K - 1) D  <=>  t > (2K - 1) D / (2e).
  const uint64_t n = 2 * uint64_t(K) - 1;  // below 2^33
  if (n <= UINT64_MAX / f.d) {
    const uint64_t p = n * f.d, m = 2 * f.e;
    return f.descending ? p / m + 1 : p / m + uint64_t(p % m != 0);
  }
  // The product passes 64 bits (D and K both above 2^31, ends far outside any layer): the
  // first t by halving [0, D] on the rule itself.
  uint64_t low = 0, high = f.d;  // b(high) has reached k, since K <= e
  while (low < high) {
    const uint64_t mid = low + (high - low) / 2;
    const int64_t b = line_minor_at(f, mid);
    if (f.descending ? b <= k : b >= k)
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

// The part of a line inside a window: `count` pixels from pixel t of the frame, at (a, b), and
// the walk's state there.
struct LineWalk {
  int64_t count;
  int64_t a, b;
  int64_t remainder;  // in [0, limit): n(t) mod 2D, or 2D - 1 minus it on a descending line
  int64_t increment;  // 2 |E|
  int64_t limit;      // 2 D
};

// False when no pixel of the line lies in the window.
static inline bool settle_line(const LineFrame& f, const ShapeRect& window, LineWalk& w) {
  if (window.empty()) return false;
  const int64_t a_min = f.x_major ? window.x0 : window.y0, a_max = (f.x_major ? window.x1 : window.y1) - 1;
  const int64_t b_min = f.x_major ? window.y0 : window.x0, b_max = (f.x_major ? window.y1 : window.x1) - 1;
  const int64_t d = int64_t(f.d);
  int64_t first = std::max<int64_t>(0, a_min - f.a0), last = std::min<int64_t>(d, a_max - f.a0);
  const int64_t b_end = f.descending ? f.b0 - int64_t(f.e) : f.b0 + int64_t(f.e);
  const int64_t b_low = std::min(f.b0, b_end), b_high = std::max(f.b0, b_end);
  if (first > last || b_high < b_min || b_low > b_max) return false;
  if (b_low < b_min || b_high > b_max) {  // the line leaves the window across b
    const int64_t enter = f.descending ? b_max : b_min, leave = f.descending ? b_min - 1 : b_max + 1;
    first = std::max(first, int64_t(line_first_reaching(f, enter)));
    last = std::min(last, int64_t(line_first_reaching(f, leave)) - 1);
    if (first > last) return false;
  }
  w.count = last - first + 1;
  w.a = f.a0 + first;
  w.limit = std::max<int64_t>(2 * d, 1);
  w.increment = 2 * int64_t(f.e);
  if (d == 0) {
    w.b = f.b0;
    w.remainder = 0;
    return true;
  }
  // n(first) mod 2D from first |E| = q D + r: 2 r + D, less 2D when that passes it (ascending),
  // or D - 2 r, plus 2D when that is negative (descending). A line that starts inside the
  // window (first 0, the common case) needs no division.
  uint64_t r = 0;
  if (first == 0) {
    w.b = f.b0;
  } else {
    w.b = line_minor_at(f, uint64_t(first));
    r = uint64_t(first) * f.e % f.d;
  }
  int64_t n = f.descending ? d - 2 * int64_t(r) : 2 * int64_t(r) + d;
  if (n >= 2 * d) n -= 2 * d;
  if (n < 0) n += 2 * d;
  w.remainder = f.descending ? 2 * d - 1 - n : n;
  return true;
}

// Calls set(base + offset) for the walk's pixels, the offset (in pixels) moving by `major` a
// pixel and by `minor` more where the minor coordinate moves (1 or a row's pixels, with their
// signs); `first` is the first pixel's offset.
//
// A step depends on the one before through the remainder, a chain of an addition, a comparison
// and a subtraction a pixel; four chains, each taking every fourth pixel, run side by side so
// that a pixel costs the processor's throughput rather than the chain's latency. Four pixels on
// are four increments on: 4 |2E| = q (2D) + r, so a chain adds r to its remainder and moves q or
// q + 1 times along the minor axis. The first four pixels are walked one by one, which gives each
// chain its start; each pixel is set once, in any order (no two are the same).
template <class SetPixel>
static inline void walk_line(uint16_t* base, int64_t first, const LineWalk& w, int64_t major,
                             int64_t minor, const SetPixel set) {
  constexpr int kChains = 4;
  int64_t remainder = w.remainder, offset = first;
  const int64_t limit = w.limit;
  auto step = [limit, minor](int64_t& r, int64_t& o, int64_t increment, int64_t along) {
    r += increment;
    o += along;
    if (r >= limit) {  // the minor coordinate moves
      r -= limit;
      o += minor;
    }
  };
  if (w.count < 16) {  // too short for the chains' start to pay
    set(base + offset);
    for (int64_t i = 1; i < w.count; ++i) {
      step(remainder, offset, w.increment, major);
      set(base + offset);
    }
    return;
  }
  int64_t r[kChains], o[kChains];
  r[0] = remainder;
  o[0] = offset;
  for (int k = 1; k < kChains; ++k) {
    r[k] = r[k - 1];
    o[k] = o[k - 1];
    step(r[k], o[k], w.increment, major);
  }
  int64_t increment = kChains * w.increment, moves = 0;  // at most kChains limits
  while (increment >= limit) increment -= limit, ++moves;
  const int64_t along = kChains * major + moves * minor;
  int64_t i = 0;
  for (; i + kChains <= w.count; i += kChains)
    for (int k = 0; k < kChains; ++k) {
      set(base + o[k]);
      step(r[k], o[k], increment, along);
    }
  for (int k = 0; i + k < w.count; ++k) set(base + o[k]);
}

}  // namespace zsprite::detail
