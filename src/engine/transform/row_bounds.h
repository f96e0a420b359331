#pragma once
// The columns of each destination row of a rotated or sheared draw, row after row, in 64 bits:
// the bounds transformed_draw.h settles for a draw (the picture rectangle's columns and rows, and
// the diagonals of its drawn pixels), each a floor quotient (n0 + k step) / d at row k, stepped
// side by side so that moving to the next row and cutting it are a few vector operations.
//
// Lanes 0..3 hold the first columns (a row starts at their largest), lanes 4..7 the last ones
// (it ends at their smallest); a bound that does not apply holds a quotient no column reaches,
// with no step.
//
// Plain data and `static inline` functions only: the levels include this and compile the
// functions with their own flags.
#include <cstdint>
#include <limits>

namespace zsprite::detail {

struct RowBounds {
  static constexpr int lanes = 8;
  // For each lane: the quotient and remainder (0 <= remainder < divisor) at the current row,
  // and the row's step of each (0 <= remainder_step < divisor).
  alignas(32) int64_t quotient[lanes];
  alignas(32) int64_t remainder[lanes];
  alignas(32) int64_t quotient_step[lanes];
  alignas(32) int64_t remainder_step[lanes];
  alignas(32) int64_t divisor[lanes];
};

// Beyond every quotient a walk in 64 bits takes (transformed_draw.h keeps them within 2^61): a
// bound that does not apply holds -row_bound_none as its first column, row_bound_none as its
// last.
constexpr int64_t row_bound_none = int64_t{1} << 62;

// The next row's quotients: the remainder wraps where its sum reaches the divisor, and the
// quotient gains one more. Without a branch: where it wraps varies from row to row.
static inline void next_row(RowBounds& b) {
  for (int k = 0; k < RowBounds::lanes; ++k) {
    const int64_t r = b.remainder[k] + b.remainder_step[k];
    const int64_t wraps = r >= b.divisor[k] ? -1 : 0;
    b.quotient[k] += b.quotient_step[k] - wraps;
    b.remainder[k] = r - (b.divisor[k] & wraps);
  }
}

// Narrows [x0, x1] to the current row's columns; false when none is left.
static inline bool row_columns(const RowBounds& b, int64_t& x0, int64_t& x1) {
  int64_t from = x0, to = x1;
  for (int k = 0; k < RowBounds::lanes / 2; ++k) {
    from = b.quotient[k] > from ? b.quotient[k] : from;
    to = b.quotient[k + 4] < to ? b.quotient[k + 4] : to;
  }
  x0 = from;
  x1 = to;
  return from <= to;
}

// Whether rows first_row .. last_row of a walk over columns [x0, x1] keep every quotient,
// remainder and divisor within 32 bits, so that a level may step all eight lanes in one vector:
// each divisor at most 2^30 (a remainder and its step then sum below 2^31), each quotient within
// int32 on every row, and x0, x1 strictly inside int32. A lane that never moves is clamped
// instead (clamped_lane_32): beyond x0 and x1 it bounds no column either way.
static inline bool row_bounds_fit_32_bits(const RowBounds& b, int64_t rows, int64_t x0,
                                          int64_t x1) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(),
                    hi = std::numeric_limits<int32_t>::max();
  if (rows < 0 || rows >= (int64_t{1} << 31) || x0 <= lo || x1 >= hi) return false;
  for (int k = 0; k < RowBounds::lanes; ++k) {
    if (b.quotient_step[k] == 0 && b.remainder_step[k] == 0) continue;
    if (b.divisor[k] > (int64_t{1} << 30)) return false;
    // Every row's quotient lies between q + rows dq and q + rows (dq + 1).
    const int64_t q = b.quotient[k], dq = b.quotient_step[k];
    if (q <= lo || q >= hi || dq <= lo || dq >= hi) return false;
    const int64_t first = q + rows * dq, last = first + rows;
    if (first <= lo || last >= hi) return false;
  }
  return true;
}

// Lane k's quotient in 32 bits, for a walk that fits them.
static inline int32_t clamped_lane_32(const RowBounds& b, int k) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(),
                    hi = std::numeric_limits<int32_t>::max();
  const int64_t q = b.quotient[k];
  return int32_t(q < lo ? lo : q > hi ? hi : q);
}

}  // namespace zsprite::detail
