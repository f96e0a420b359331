#pragma once
// Where a transformed picture lands, settled once per call: the destination rectangle it may
// reach, the picture pixels that rectangle reaches, and the columns of each destination row
// whose picture pixel lies in a rectangle of the picture.
//
// Destination pixel (X, Y) takes picture pixel (i, j) with
//   sx = xx*(2(X - x) + 1) + xy*(2(Y - y) + 1),  i = floor(sx / 2^17) - ox
//   sy = yx*(2(X - x) + 1) + yy*(2(Y - y) + 1),  j = floor(sy / 2^17) - oy
// so i lies in [i0, i1] exactly when sx lies in [2^17 (i0 + ox), 2^17 (i1 + ox + 1) - 1]. Along
// a destination row sx and sy are linear in X, so the columns whose (i, j) falls in the source
// rectangle are one interval, its ends floor quotients whose numerators move by a constant
// from row to row: divided once per call, then stepped (RowColumns); the walk inside it steps
// sx and sy by 2 xx and 2 yx and tests no bound. Settling works in 128 bits (positions and
// entries span 32 bits, their products more than 64), or in 64 where the draw's values are
// small enough (settle_in_64_bits: every draw near a layer at a sane scale); inside an
// interval sx and sy stay within a few times 2^34 and fit 64 bits.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/wide_int.h"
#include "transform/decoded_rect.h"
#include "transform/row_bounds.h"

namespace zsprite::detail {

using wide = wide_int;

static inline wide floor_div(wide a, wide b) {
  // Most values fit 64 bits, whose division costs far less than a 128-bit one.
  if (a == static_cast<int64_t>(a) && b == static_cast<int64_t>(b) && b != -1) {
    const auto a64 = static_cast<int64_t>(a), b64 = static_cast<int64_t>(b);
    int64_t q = a64 / b64;
    if ((a64 % b64 != 0) && ((a64 < 0) != (b64 < 0))) --q;
    return q;
  }
  wide q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The same in Int: wide, or int64_t where the caller has bounded every value well within it.
template <class Int>
static inline Int floor_quotient(Int a, Int b) {
  if constexpr (std::is_same_v<Int, wide>) {
    return floor_div(a, b);
  } else {
    Int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
  }
}
template <class Int>
static inline Int ceil_quotient(Int a, Int b) {
  return -floor_quotient<Int>(-a, b);
}

// Destination pixels, inclusive bounds.
struct DestRect {
  int64_t x0, y0, x1, y1;
};

// Everything a transformed draw needs, settled before the first pixel.
struct TransformedDraw {
  uint8_t* dest;
  size_t pitch;
  int64_t x, y;    // the hot spot
  int64_t ox, oy;  // the picture's offsets (0 for 'M')
  int64_t xx, xy, yx, yy;
  DestRect clip;  // the layer's clip window, not empty
};

// sx (or sy) at destination (X, Y), for the row (ex, ey) of the matrix.
template <class Int = wide>
static inline Int picture_coordinate(const TransformedDraw& d, int64_t ex, int64_t ey, int64_t X,
                                     int64_t Y) {
  return Int{ex} * (2 * (Int{X} - d.x) + 1) + Int{ey} * (2 * (Int{Y} - d.y) + 1);
}

// The integer X in [lo_x, hi_x] with lo <= a + b X <= hi; false when there is none.
template <class Int>
static inline bool solve_linear(Int a, Int b, Int lo, Int hi, int64_t& lo_x, int64_t& hi_x) {
  Int from = lo_x, to = hi_x;
  if (b == 0) return lo <= a && a <= hi;
  if (b > 0) {
    from = std::max(from, ceil_quotient<Int>(lo - a, b));
    to = std::min(to, floor_quotient<Int>(hi - a, b));
  } else {
    from = std::max(from, ceil_quotient<Int>(hi - a, b));
    to = std::min(to, floor_quotient<Int>(lo - a, b));
  }
  if (from > to) return false;
  lo_x = static_cast<int64_t>(from);
  hi_x = static_cast<int64_t>(to);
  return true;
}

// The range of sx values that fall in columns r.i0 .. r.i0 + r.w - 1 (rows: of sy).
template <class Int = wide>
static inline Int first_coordinate(int64_t first, int64_t offset) {
  return Int{first + offset} * 131072;
}
template <class Int = wide>
static inline Int last_coordinate(int64_t first, int64_t count, int64_t offset) {
  return Int{first + count + offset} * 131072 - 1;
}

// floor((n0 + k step) / d) for rows k = 0, 1, 2 ..., d > 0, exactly and without a division per
// row: the quotient and remainder move by those of step.
template <class Int>
class SteppedQuotientOf {
 public:
  SteppedQuotientOf() = default;
  // The step divided already: step = dq d + dr, 0 <= dr < d.
  SteppedQuotientOf(Int n0, Int dq, int64_t dr, int64_t d) : dq_(dq), dr_(dr), d_(d) {
    q_ = floor_quotient<Int>(n0, d);
    r_ = static_cast<int64_t>(n0 - q_ * d);
  }
  Int value() const { return q_; }
  // Without a branch: where the remainder wraps varies from row to row.
  void next() {
    r_ += dr_;
    const int64_t wraps = r_ >= d_;
    q_ += dq_ + wraps;
    r_ -= d_ & -wraps;
  }
  // Into lane k of a 64-bit walk; the caller has checked that every row's quotient fits.
  void to_lane(RowBounds& b, int k) const {
    b.quotient[k] = static_cast<int64_t>(q_);
    b.remainder[k] = r_;
    b.quotient_step[k] = static_cast<int64_t>(dq_);
    b.remainder_step[k] = dr_;
    b.divisor[k] = d_;
  }

 private:
  Int q_ = 0, dq_ = 0;
  int64_t r_ = 0, dr_ = 0, d_ = 1;
};

// lo <= a + b X + c Y <= hi, over destination columns X and rows Y.
template <class Int>
struct LinearBoundOf {
  Int a, b, c, lo, hi;
};

// The columns X of row Y with lo <= a + b X + c Y <= hi, row after row: for b > 0 they are
// ceil((lo - a_Y) / b) .. floor((hi - a_Y) / b) with a_Y = a + c Y, for b < 0 the same with the
// bounds' roles swapped. A bound with b = 0 holds for every column of a row or for none:
// RowColumns narrows the rows to those where it holds, and the walk takes it as met.
template <class Int>
class ColumnBoundOf {
  using SteppedQuotient = SteppedQuotientOf<Int>;

 public:
  ColumnBoundOf() = default;
  // Rows first_row .. last_row.
  ColumnBoundOf(const LinearBoundOf<Int>& e, int64_t first_row, int64_t last_row) {
    if (e.b == 0) return;
    flat_ = false;
    const Int a_y = e.a + e.c * first_row, rows = Int{last_row} - first_row;
    const Int d = e.b > 0 ? e.b : -e.b, sign = e.b > 0 ? 1 : -1;
    // from = ceil(sign (lo' - a_Y) / d) = floor((sign (lo' - a_Y) + d - 1) / d), with lo' the
    // bound that gives the smaller X.
    const Int near = e.b > 0 ? e.lo : e.hi, far = e.b > 0 ? e.hi : e.lo;
    const Int from = sign * (near - a_y) + d - 1, to = sign * (far - a_y), step = -sign * e.c;
    // Both ends step alike: the step is divided once.
    const Int dq = floor_quotient<Int>(step, d);
    const auto dr = static_cast<int64_t>(step - dq * d);
    from_ = SteppedQuotient(from, dq, dr, static_cast<int64_t>(d));
    to_ = SteppedQuotient(to, dq, dr, static_cast<int64_t>(d));
    // The numerators move in one direction and no quotient is larger than its numerator.
    const Int limit = Int{1} << 61;
    auto fits = [&](Int v) { return -limit < v && v < limit; };
    small_ = fits(from) && fits(from + step * rows) && fits(to) && fits(to + step * rows);
  }
  // Narrows [x0, x1] to this row's columns; false when none is left.
  bool narrow(int64_t& x0, int64_t& x1) const {
    if (flat_) return true;
    const Int from = from_.value(), to = to_.value();
    if (from > x0) x0 = from > x1 ? x1 + 1 : static_cast<int64_t>(from);
    if (to < x1) x1 = to < x0 ? x0 - 1 : static_cast<int64_t>(to);
    return x0 <= x1;
  }
  void next() {
    if (flat_) return;
    from_.next();
    to_.next();
  }
  // Whether every row's quotients fit 64 bits with room to spare (row_bound_none beyond them).
  bool small() const { return small_; }
  // Into lanes k and k + 4 of a 64-bit walk.
  void to_lanes(RowBounds& b, int k) const {
    if (flat_) {
      SteppedQuotient(-row_bound_none, 0, 0, 1).to_lane(b, k);
      SteppedQuotient(row_bound_none, 0, 0, 1).to_lane(b, k + 4);
      return;
    }
    from_.to_lane(b, k);
    to_.to_lane(b, k + 4);
  }

 private:
  bool flat_ = true;
  SteppedQuotient from_, to_;
  bool small_ = true;
};

// Row by row from a first row: the columns of each row whose picture pixel lies in rectangle r
// (both coordinates in range), and, given the diagonals of the pixels that draw, only those
// columns whose picture pixel may lie within them.
//
// The diagonals bound i + j and i - j, which are not linear in the destination column: i and j
// are floors. Their sums are bounded through the coordinates' sum and difference instead, which
// are: with K = 2^17, floor(sx / K) + floor(sy / K) is floor((sx + sy) / K) or one less, and
// floor(sx / K) - floor(sy / K) is floor((sx - sy) / K) or one more. So a pixel with
// sum_lo <= i + j <= sum_hi has (sum_lo + ox + oy) K <= sx + sy < (sum_hi + ox + oy + 2) K, and
// one with diff_lo <= i - j <= diff_hi has (diff_lo + ox - oy - 1) K <= sx - sy <
// (diff_hi + ox - oy + 1) K: bounds that hold every such pixel and lose none.
//
// Int is wide, or int64_t for a draw whose values settle_in_64_bits bounds well within it.
template <class Int>
class RowColumnsOf {
 public:
  // Rows first_row .. last_row, narrowed first to those where the bounds that do not depend
  // on the column hold (empty() when none is left).
  RowColumnsOf(const TransformedDraw& d, const PictureRect& r, int64_t first_row, int64_t last_row,
               const PictureDiagonals* diagonals = nullptr)
      : first_row_(first_row), last_row_(last_row) {
    constexpr Int unit = 131072;
    LinearBoundOf<Int> e[4];
    int count = 0;
    e[count++] = {picture_coordinate<Int>(d, d.xx, d.xy, 0, 0), 2 * Int{d.xx}, 2 * Int{d.xy},
                  first_coordinate<Int>(r.i0, d.ox), last_coordinate<Int>(r.i0, r.w, d.ox)};
    e[count++] = {picture_coordinate<Int>(d, d.yx, d.yy, 0, 0), 2 * Int{d.yx}, 2 * Int{d.yy},
                  first_coordinate<Int>(r.j0, d.oy), last_coordinate<Int>(r.j0, r.h, d.oy)};
    if (diagonals) {
      const PictureDiagonals& g = *diagonals;
      e[count++] = {picture_coordinate<Int>(d, d.xx + d.yx, d.xy + d.yy, 0, 0),
                    2 * (Int{d.xx} + d.yx), 2 * (Int{d.xy} + d.yy),
                    (Int{g.sum_lo} + d.ox + d.oy) * unit,
                    (Int{g.sum_hi} + d.ox + d.oy + 2) * unit - 1};
      e[count++] = {picture_coordinate<Int>(d, d.xx - d.yx, d.xy - d.yy, 0, 0),
                    2 * (Int{d.xx} - d.yx), 2 * (Int{d.xy} - d.yy),
                    (Int{g.diff_lo} + d.ox - d.oy - 1) * unit,
                    (Int{g.diff_hi} + d.ox - d.oy + 1) * unit - 1};
    }
    for (int k = 0; k < count; ++k)
      if (e[k].b == 0 && !solve_linear(e[k].a, e[k].c, e[k].lo, e[k].hi, first_row_, last_row_)) {
        empty_ = true;
        return;
      }
    for (int k = 0; k < count; ++k) bounds_[k] = ColumnBoundOf<Int>(e[k], first_row_, last_row_);
  }
  bool empty() const { return empty_; }
  int64_t first_row() const { return first_row_; }
  int64_t last_row() const { return last_row_; }
  // Narrows [x0, x1] to the current row's columns; false when none is left.
  bool columns(int64_t& x0, int64_t& x1) const {
    for (const ColumnBoundOf<Int>& b : bounds_)
      if (!b.narrow(x0, x1)) return false;
    return true;
  }
  void next() {
    for (ColumnBoundOf<Int>& b : bounds_) b.next();
  }
  // The same walk in 64 bits, from the first row; false when some row's bounds do not fit.
  bool in_64_bits(RowBounds& out) const {
    for (int k = 0; k < 4; ++k) {
      if (!bounds_[k].small()) return false;
      bounds_[k].to_lanes(out, k);
    }
    return true;
  }

 private:
  int64_t first_row_, last_row_;
  bool empty_ = false;
  ColumnBoundOf<Int> bounds_[4];  // the absent ones hold for every column
};
using RowColumns = RowColumnsOf<wide>;

// Whether RowColumnsOf<int64_t> may settle rows first_row .. last_row of a draw of rectangle r
// with these diagonals: the matrix entries within 2^24, the hot spot, offsets and rows within
// 2^28, the rectangle and diagonals within 2^17. Every value settling takes then stays below
// 2^58 (sums of products of an entry and a coordinate, and of a row step and a row count), and
// the quotients' bound of 2^61 holds as in 128 bits.
static inline bool settle_in_64_bits(const TransformedDraw& d, const PictureRect& r,
                                     int64_t first_row, int64_t last_row,
                                     const PictureDiagonals* diagonals) {
  const auto within = [](int64_t v, int bits) {
    return v > -(int64_t{1} << bits) && v < (int64_t{1} << bits);
  };
  if (diagonals && !(within(diagonals->sum_lo, 17) && within(diagonals->sum_hi, 17) &&
                     within(diagonals->diff_lo, 17) && within(diagonals->diff_hi, 17)))
    return false;
  return within(d.xx, 24) && within(d.xy, 24) && within(d.yx, 24) && within(d.yy, 24) &&
         within(d.x, 28) && within(d.y, 28) && within(d.ox, 28) && within(d.oy, 28) &&
         within(first_row, 28) && within(last_row, 28) && within(r.i0, 17) && within(r.j0, 17) &&
         within(int64_t{r.i0} + r.w, 17) && within(int64_t{r.j0} + r.h, 17);
}

// Calls span(Y, a, b) for each row Y of dest, top to bottom, that has columns [a, b] within
// dest's whose picture pixel lies in rectangle r (and, given diagonals, may lie within them):
// in 64 bits when every row's bounds fit them, in 128 otherwise.
template <class Span>
void for_each_row_span(const TransformedDraw& d, const PictureRect& r, const DestRect& dest,
                       Span span, const PictureDiagonals* diagonals = nullptr) {
  RowColumns rows(d, r, dest.y0, dest.y1, diagonals);
  if (rows.empty()) return;
  RowBounds bounds;
  if (rows.in_64_bits(bounds)) {
    for (int64_t Y = rows.first_row(); Y <= rows.last_row(); ++Y, next_row(bounds)) {
      int64_t a = dest.x0, b = dest.x1;
      if (row_columns(bounds, a, b)) span(Y, a, b);
    }
    return;
  }
  for (int64_t Y = rows.first_row(); Y <= rows.last_row(); ++Y, rows.next()) {
    int64_t a = dest.x0, b = dest.x1;
    if (rows.columns(a, b)) span(Y, a, b);
  }
}

// sx (or sy) at (X, Y) modulo 2^64: exact wherever the value fits 64 bits, as it does at every
// column RowColumns gives.
static inline int64_t coordinate_at(const TransformedDraw& d, int64_t ex, int64_t ey, int64_t X,
                                    int64_t Y) {
  const uint64_t u = 2 * (uint64_t(X) - uint64_t(d.x)) + 1,
                 v = 2 * (uint64_t(Y) - uint64_t(d.y)) + 1;
  return static_cast<int64_t>(uint64_t(ex) * u + uint64_t(ey) * v);
}

// The bounding box of r's preimage in destination coordinates, in the floating type Real.
template <class Real>
static inline void preimage_box(const TransformedDraw& d, int64_t s0, int64_t s1, int64_t t0,
                                int64_t t1, Real& lo_x, Real& hi_x, Real& lo_y, Real& hi_y) {
  const Real det = Real(d.xx) * Real(d.yy) - Real(d.xy) * Real(d.yx);
  lo_x = lo_y = INFINITY, hi_x = hi_y = -INFINITY;
  for (int64_t s : {s0, s1 + 1}) {
    for (int64_t t : {t0, t1 + 1}) {
      const Real u = (Real(d.yy) * Real(s) - Real(d.xy) * Real(t)) / det;
      const Real v = (Real(d.xx) * Real(t) - Real(d.yx) * Real(s)) / det;
      const Real X = Real(d.x) + (u - 1) / 2, Y = Real(d.y) + (v - 1) / 2;
      lo_x = std::min(lo_x, X), hi_x = std::max(hi_x, X);
      lo_y = std::min(lo_y, Y), hi_y = std::max(hi_y, Y);
    }
  }
}

// A rectangle of the clip window holding every destination pixel whose picture pixel lies in
// r: the bounding box of r's preimage, widened by two pixels against rounding (the row walks
// are exact; this only bounds them). False when it misses the clip window. The matrix must be
// invertible.
static inline bool destination_rect(const TransformedDraw& d, const PictureRect& r, DestRect& out) {
  // The coordinate bounds fit 64 bits (pictures and offsets are 16-bit).
  const auto s0 = static_cast<int64_t>(first_coordinate(r.i0, d.ox)),
             s1 = static_cast<int64_t>(last_coordinate(r.i0, r.w, d.ox));
  const auto t0 = static_cast<int64_t>(first_coordinate(r.j0, d.oy)),
             t1 = static_cast<int64_t>(last_coordinate(r.j0, r.h, d.oy));
  using real = long double;
  real lo_x, hi_x, lo_y, hi_y;
  // Where every product of an entry and a coordinate (and of two entries) is below 2^52,
  // doubles hold them and their differences exactly, and only the divisions and the last
  // sums round: as near as long doubles, without the x87 unit's slower arithmetic.
  const auto magnitude = [](int64_t a) { return a < 0 ? -uint64_t(a) : uint64_t(a); };
  const uint64_t entries =
      std::max({magnitude(d.xx), magnitude(d.xy), magnitude(d.yx), magnitude(d.yy)});
  const uint64_t coordinates =
      std::max({magnitude(s0), magnitude(s1) + 1, magnitude(t0), magnitude(t1) + 1});
  if ((entries < (uint64_t{1} << 26) && coordinates < (uint64_t{1} << 26)) ||
      (entries < (uint64_t{1} << 20) && coordinates < (uint64_t{1} << 32))) {
    double a, b, c, e;
    preimage_box<double>(d, s0, s1, t0, t1, a, b, c, e);
    lo_x = a, hi_x = b, lo_y = c, hi_y = e;
  } else {
    preimage_box<real>(d, s0, s1, t0, t1, lo_x, hi_x, lo_y, hi_y);
  }
  lo_x = std::max(lo_x - 2, real(d.clip.x0)), hi_x = std::min(hi_x + 2, real(d.clip.x1));
  lo_y = std::max(lo_y - 2, real(d.clip.y0)), hi_y = std::min(hi_y + 2, real(d.clip.y1));
  if (!(lo_x <= hi_x && lo_y <= hi_y)) return false;
  // Rounded through double (the bounds lie within the clip window, and are widened anyway):
  // x87 floor and ceil switch the rounding mode, which costs more than the rest of the call.
  auto floor_of = [](real r) {
    const double v = double(r);
    const auto t = static_cast<int64_t>(v);
    return t > v ? t - 1 : t;
  };
  auto ceil_of = [](real r) {
    const double v = double(r);
    const auto t = static_cast<int64_t>(v);
    return t < v ? t + 1 : t;
  };
  out = DestRect{floor_of(lo_x), floor_of(lo_y), ceil_of(hi_x), ceil_of(hi_y)};
  out.x0 = std::max(out.x0, d.clip.x0), out.y0 = std::max(out.y0, d.clip.y0);
  out.x1 = std::min(out.x1, d.clip.x1), out.y1 = std::min(out.y1, d.clip.y1);
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

// The picture pixels the destination rectangle reaches, within r: a linear function over a
// box of integer points is smallest and largest at its corners, and floor keeps the order.
// False when none of r is reached.
static inline bool picture_rect_reached(const TransformedDraw& d, const DestRect& dest,
                                        const PictureRect& r, PictureRect& out) {
  wide lo_s = 0, hi_s = 0, lo_t = 0, hi_t = 0;
  bool first = true;
  for (int64_t X : {dest.x0, dest.x1}) {
    for (int64_t Y : {dest.y0, dest.y1}) {
      const wide s = floor_div(picture_coordinate(d, d.xx, d.xy, X, Y), 131072) - d.ox;
      const wide t = floor_div(picture_coordinate(d, d.yx, d.yy, X, Y), 131072) - d.oy;
      if (first || s < lo_s) lo_s = s;
      if (first || s > hi_s) hi_s = s;
      if (first || t < lo_t) lo_t = t;
      if (first || t > hi_t) hi_t = t;
      first = false;
    }
  }
  const wide i0 = std::max(lo_s, wide{r.i0}), i1 = std::min(hi_s, wide{r.i0} + r.w - 1);
  const wide j0 = std::max(lo_t, wide{r.j0}), j1 = std::min(hi_t, wide{r.j0} + r.h - 1);
  if (i0 > i1 || j0 > j1) return false;
  out = PictureRect{int32_t(i0), int32_t(j0), int32_t(i1 - i0 + 1), int32_t(j1 - j0 + 1)};
  return true;
}

}  // namespace zsprite::detail
