// The helpers that build the inverse matrices of transformed draws. They work in doubles (or
// 128 bits for products) and round once, to the nearest 16.16 value with halves away from
// zero, saturating to the int32 range; a value that is not a number becomes 0.
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/wide_int.h"
#include "zsprite/draw_params.h"

namespace zsprite {
namespace {

constexpr double one = 65536.0;

int32_t saturate(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t to_fixed(double v) { return saturate(std::round(static_cast<long double>(v) * one)); }

// n / 65536 rounded to nearest, halves away from zero.
int32_t fixed_quotient(detail::wide_int n) {
  const detail::wide_int half = 32768;
  const detail::wide_int q = n >= 0 ? (n + half) / 65536 : -((-n + half) / 65536);
  if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (q < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(q);
}

}  // namespace

TTransform transform_flip(bool flip_x, bool flip_y) {
  return TTransform{flip_x ? -65536 : 65536, 0, 0, flip_y ? -65536 : 65536};
}

// The picture grows by sx across, so a destination step is 1/sx picture columns. A factor of
// 0 has no inverse: its entry stays 0 and the matrix is singular.
TTransform transform_scale(double sx, double sy) {
  return TTransform{sx == 0 ? 0 : to_fixed(1.0 / sx), 0, 0, sy == 0 ? 0 : to_fixed(1.0 / sy)};
}

// Turning the picture by t counter-clockwise on a screen whose y grows downwards moves a
// picture point (p, q) to (p cos t + q sin t, -p sin t + q cos t), times scale; the inverse
// is the transposed rotation divided by scale.
TTransform transform_rotate(double degrees, double scale) {
  if (scale == 0) return TTransform{0, 0, 0, 0};
  // Reduced first, so that the turns by multiples of 90 degrees give exact zeros and ones.
  const double reduced = std::fmod(degrees, 360.0);
  double c, s;
  if (reduced == 0) {
    c = 1, s = 0;
  } else if (reduced == 90 || reduced == -270) {
    c = 0, s = 1;
  } else if (reduced == 180 || reduced == -180) {
    c = -1, s = 0;
  } else if (reduced == 270 || reduced == -90) {
    c = 0, s = -1;
  } else {
    const double t = reduced * (3.14159265358979323846 / 180.0);
    c = std::cos(t);
    s = std::sin(t);
  }
  return TTransform{to_fixed(c / scale), to_fixed(-s / scale), to_fixed(s / scale),
                    to_fixed(c / scale)};
}

TTransform operator*(const TTransform& a, const TTransform& b) {
  auto dot = [](int32_t p, int32_t q, int32_t r, int32_t s) {
    return fixed_quotient(detail::wide_int{p} * q + detail::wide_int{r} * s);
  };
  return TTransform{dot(a.xx, b.xx, a.xy, b.yx), dot(a.xx, b.xy, a.xy, b.yy),
                    dot(a.yx, b.xx, a.yy, b.yx), dot(a.yx, b.xy, a.yy, b.yy)};
}

}  // namespace zsprite
