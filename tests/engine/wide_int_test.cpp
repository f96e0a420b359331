// The 128-bit integer of 32-bit targets against the compiler's __int128, where this machine has
// one: every operator on the edges of the range (0, +-1, the 32-, 64- and 127-bit limits and
// their neighbours) and on random values of every length; and the transformed draws' row walk
// settled with it against the same walk in __int128, at matrices and positions far beyond what
// 64 bits hold. On a target without __int128, the transformed-draw tests run through Int128.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "engine/base/wide_int.h"
#include "engine/transform/transformed_draw.h"

#if defined(__SIZEOF_INT128__)

namespace zsprite {
namespace {

using detail::Int128;
using native = __int128;

native as_native(Int128 v) {
  return native(static_cast<unsigned __int128>(uint64_t(v.high())) << 64 | v.low());
}
Int128 as_wide(native v) {
  return Int128::from_halves(int64_t(uint64_t(static_cast<unsigned __int128>(v) >> 64)),
                             uint64_t(v));
}

// Hex of a value, for failure messages.
std::string text(native v) {
  char out[40];
  const auto u = static_cast<unsigned __int128>(v);
  std::snprintf(out, sizeof out, "%016llx%016llx", (unsigned long long)(u >> 64),
                (unsigned long long)(uint64_t(u)));
  return out;
}

std::vector<native> edge_values() {
  const native max = native(~static_cast<unsigned __int128>(0) >> 1), min = -max - 1;
  std::vector<native> v;
  for (native base : {native(0), native(INT32_MAX), native(INT32_MIN), native(UINT32_MAX),
                      native(INT64_MAX), native(INT64_MIN), native(UINT64_MAX),
                      native(UINT64_MAX) + 1, native(1) << 100, max, min})
    for (int d = -2; d <= 2; ++d) {
      // Wrapping at the ends, as the values of the type do: in unsigned arithmetic, where a
      // signed overflow would be undefined.
      using unsigned_native = unsigned __int128;
      v.push_back(native(unsigned_native(base) + unsigned_native(native(d))));
      v.push_back(native(unsigned_native(0) - unsigned_native(v.back())));
    }
  return v;
}

std::vector<native> random_values(size_t count) {
  std::mt19937_64 rng(128);
  std::vector<native> v;
  for (size_t k = 0; k < count; ++k) {
    const int bits = int(rng() % 128) + 1;
    const auto u = (static_cast<unsigned __int128>(rng()) << 64 | rng()) >> (128 - bits);
    v.push_back(rng() % 2 ? native(u) : -native(u));
  }
  return v;
}

void expect_same_operations(native a, native b) {
  const Int128 x = as_wide(a), y = as_wide(b);
  const std::string at = text(a) + " and " + text(b);
  // Sums, differences and products wrap modulo 2^128: done in unsigned to stay defined.
  using u128 = unsigned __int128;
  EXPECT_EQ(as_native(x + y), native(u128(a) + u128(b))) << at;
  EXPECT_EQ(as_native(x - y), native(u128(a) - u128(b))) << at;
  EXPECT_EQ(as_native(x * y), native(u128(a) * u128(b))) << at;
  const native min = native(u128(1) << 127);
  if (b != 0 && !(a == min && b == -1)) {
    EXPECT_EQ(as_native(x / y), a / b) << at;
    EXPECT_EQ(as_native(x % y), a % b) << at;
  }
  EXPECT_EQ(x == y, a == b) << at;
  EXPECT_EQ(x < y, a < b) << at;
  EXPECT_EQ(x > y, a > b) << at;
  EXPECT_EQ(x <= y, a <= b) << at;
  EXPECT_EQ(x >= y, a >= b) << at;
}

TEST(WideInt, OperatorsMatchTheCompilersOnTheEdges) {
  const std::vector<native> edges = edge_values();
  for (native a : edges)
    for (native b : edges) expect_same_operations(a, b);
  for (native a : edges) {
    const Int128 x = as_wide(a);
    EXPECT_EQ(as_native(-x), native(-static_cast<unsigned __int128>(a))) << text(a);
    EXPECT_EQ(static_cast<int64_t>(x), static_cast<int64_t>(a)) << text(a);
    EXPECT_EQ(static_cast<int32_t>(x), static_cast<int32_t>(a)) << text(a);
    for (int n = 0; n < 128; ++n) {
      EXPECT_EQ(as_native(x << n), native(static_cast<unsigned __int128>(a) << n)) << text(a) << n;
      EXPECT_EQ(as_native(x >> n), a >> n) << text(a) << " >> " << n;
    }
  }
}

TEST(WideInt, OperatorsMatchTheCompilersOnRandomValues) {
  const std::vector<native> values = random_values(4000);
  for (size_t k = 0; k + 1 < values.size(); ++k) expect_same_operations(values[k], values[k + 1]);
  const std::vector<native> edges = edge_values();
  for (size_t k = 0; k < values.size(); k += 7)
    for (native e : edges) {
      expect_same_operations(values[k], e);
      expect_same_operations(e, values[k]);
    }
}

TEST(WideInt, BuildsFromEveryIntegerType) {
  EXPECT_EQ(as_native(Int128(-1)), native(-1));
  EXPECT_EQ(as_native(Int128(int8_t{-128})), native(-128));
  EXPECT_EQ(as_native(Int128(UINT64_MAX)), native(UINT64_MAX));
  EXPECT_EQ(as_native(Int128(INT64_MIN)), native(INT64_MIN));
  EXPECT_EQ(as_native(Int128(uint32_t{4000000000u})), native(4000000000u));
  constexpr Int128 unit = 131072;  // usable in constant expressions
  static_assert(unit * unit == Int128(int64_t{1} << 34));
}

// The row walk of a transformed draw settled in Int128 and in __int128: entries, hot spots and
// offsets anywhere in 32 bits (and so sums of products up to 2^66), rows anywhere in the layer.
TEST(WideInt, TransformedRowsMatchTheCompilersWalk) {
  std::mt19937_64 rng(35);
  const int32_t edges[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, 0, 1, -1, 65536,
                           -65536};
  auto entry = [&] { return rng() % 3 ? edges[rng() % 9] : int32_t(rng()); };
  int walked = 0, beyond_64_bits = 0;
  for (int round = 0; round < 6000; ++round) {
    detail::TransformedDraw d{nullptr,  0,       entry(), entry(), rng() % 2 ? entry() : 0,
                              rng() % 2 ? entry() : 0, entry(), entry(), entry(), entry(),
                              detail::DestRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    if (native(d.xx) * d.yy == native(d.xy) * d.yx) continue;
    const int32_t i0 = int32_t(rng() % 30000), j0 = int32_t(rng() % 30000);
    const detail::PictureRect r{i0, j0, int32_t(1 + rng() % 2000), int32_t(1 + rng() % 2000)};
    const detail::PictureDiagonals diagonals{i0 + j0 + int32_t(rng() % 50), i0 + j0 + r.w + r.h,
                                             i0 - j0 - r.h + int32_t(rng() % 50), i0 - j0 + r.w};
    const detail::PictureDiagonals* cut = rng() % 2 ? &diagonals : nullptr;
    detail::DestRect box;
    if (!detail::destination_rect(d, r, box)) continue;
    const int64_t first_row = box.y0 + int64_t(rng() % uint64_t(box.y1 - box.y0 + 1));
    const int64_t last_row = std::min(first_row + int64_t(rng() % 32), box.y1);
    const detail::RowColumnsOf<native> compilers(d, r, first_row, last_row, cut);
    const detail::RowColumnsOf<Int128> ours(d, r, first_row, last_row, cut);
    ASSERT_EQ(compilers.empty(), ours.empty()) << round;
    if (compilers.empty()) continue;
    beyond_64_bits += !detail::settle_in_64_bits(d, r, first_row, last_row, cut);
    ASSERT_EQ(compilers.first_row(), ours.first_row()) << round;
    ASSERT_EQ(compilers.last_row(), ours.last_row()) << round;
    detail::RowColumnsOf<native> c = compilers;
    detail::RowColumnsOf<Int128> o = ours;
    for (int64_t y = c.first_row(); y <= c.last_row(); ++y, c.next(), o.next()) {
      int64_t ca = box.x0, cb = box.x1, oa = ca, ob = cb;
      const bool has = c.columns(ca, cb);
      ASSERT_EQ(has, o.columns(oa, ob)) << round << " row " << y;
      if (has) ++walked;
      ASSERT_EQ(ca, oa) << round << " row " << y;
      ASSERT_EQ(cb, ob) << round << " row " << y;
    }
  }
  EXPECT_GT(walked, 1000) << "rows that hold columns";
  EXPECT_GT(beyond_64_bits, 100) << "walks that 64 bits cannot settle";
}

}  // namespace
}  // namespace zsprite

#endif  // __SIZEOF_INT128__
