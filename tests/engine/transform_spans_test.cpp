// The span stores of transformed draws on every level against their plain versions: every
// length from 0 to past twice the widest vector and beyond, at every offset within a vector,
// with sentinels before and after the span; mix and modulate also in place, mix at opacity 16
// and others.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/levels/level_kernels.h"
#include "engine/transform/transform_spans.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

using detail::Modulation;
using detail::TransformSpanKernels;

constexpr int32_t guard = 24;  // sentinels each side of a span

struct Buffers {
  std::vector<uint16_t> src, dst;
};

Buffers random_buffers(std::mt19937& rng, int32_t n) {
  Buffers b{std::vector<uint16_t>(size_t(n + 2 * guard)),
            std::vector<uint16_t>(size_t(n + 2 * guard))};
  for (uint16_t& c : b.src) c = uint16_t(rng());
  for (uint16_t& c : b.dst) c = uint16_t(rng());
  return b;
}

TEST(TransformSpans, EveryLevelMatchesPlainForEveryLengthAndOffset) {
  std::mt19937 rng(19);
  const TransformSpanKernels plain = detail::plain_transform_spans();
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const TransformSpanKernels got = detail::level_kernels().transform_spans;
    const char* name = simd_level_name(level);
    for (int32_t n = 0; n <= 100; ++n) {
      for (int32_t offset = 0; offset < 16; ++offset) {
        const Buffers b = random_buffers(rng, n + offset);
        const int32_t at = guard + offset;
        auto expect_same = [&](const std::vector<uint16_t>& want, const std::vector<uint16_t>& have,
                               const char* kernel) {
          ASSERT_EQ(want, have) << name << " " << kernel << " n " << n << " offset " << offset;
        };
        {
          std::vector<uint16_t> want = b.dst, have = b.dst;
          plain.copy_reversed(want.data() + at, b.src.data() + at, n);
          got.copy_reversed(have.data() + at, b.src.data() + at, n);
          expect_same(want, have, "copy_reversed");
        }
        {
          // A scaled span: a map that runs either way at a step of a quarter to three pixels,
          // reaching the last readable pixel at one end.
          const double step = 0.25 + (rng() % 12) * 0.25;
          const bool ascending = rng() % 2;
          std::vector<int32_t> map(static_cast<size_t>(n));
          for (int32_t k = 0; k < n; ++k) {
            const auto i = int32_t(k * step);
            map[size_t(k)] = ascending ? i : int32_t((n - 1) * step) - i;
          }
          // The pixels end at the last one read, so that a read past it is caught under ASan.
          const int32_t first = int32_t(rng() % 5);
          const int32_t readable = n == 0 ? 0 : first + int32_t((n - 1) * step) + 1;
          std::vector<uint16_t> pixels(static_cast<size_t>(readable));
          for (uint16_t& c : pixels) c = uint16_t(rng());
          const uint16_t* src = pixels.data();
          std::vector<uint16_t> want = b.dst, have = b.dst;
          plain.copy_mapped(want.data() + at, src, first, map.data(), n, readable);
          got.copy_mapped(have.data() + at, src, first, map.data(), n, readable);
          expect_same(want, have, "copy_mapped");
        }
        {
          // Half size: every other pixel, the pixels ending at the last one read or a little
          // after it.
          const int32_t readable = n == 0 ? int32_t(rng() % 2) : 2 * n - 1 + int32_t(rng() % 3);
          std::vector<uint16_t> pixels(static_cast<size_t>(readable));
          for (uint16_t& c : pixels) c = uint16_t(rng());
          std::vector<uint16_t> want = b.dst, have = b.dst;
          plain.copy_halved(want.data() + at, pixels.data(), n, readable);
          got.copy_halved(have.data() + at, pixels.data(), n, readable);
          expect_same(want, have, "copy_halved");
        }
        // Half and half has a path of its own: a quarter of the cases take it.
        const unsigned opacity = offset % 4 == 0 ? 16 : 1 + rng() % 31;
        const Modulation m{uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 2 ? 255 : rng())};
        for (bool mode565 : {false, true}) {
          if (n % 16 == 0) {  // n / 16 groups of 'A' lanes
            std::vector<uint16_t> want = b.dst, have = b.dst;
            (mode565 ? plain.modulate_lanes565 : plain.modulate_lanes555)(
                want.data() + at, b.src.data() + at, n / 16, m);
            (mode565 ? got.modulate_lanes565 : got.modulate_lanes555)(have.data() + at,
                                                                      b.src.data() + at, n / 16, m);
            expect_same(want, have, mode565 ? "modulate_lanes565" : "modulate_lanes555");
          }
          for (bool in_place : {false, true}) {
            std::vector<uint16_t> want = b.dst, have = b.dst;
            const uint16_t* want_src = in_place ? want.data() + at : b.src.data() + at;
            const uint16_t* have_src = in_place ? have.data() + at : b.src.data() + at;
            (mode565 ? plain.mix565 : plain.mix555)(want.data() + at, want_src, n, opacity);
            (mode565 ? got.mix565 : got.mix555)(have.data() + at, have_src, n, opacity);
            expect_same(want, have, mode565 ? "mix565" : "mix555");
            want = have = b.dst;
            want_src = in_place ? want.data() + at : b.src.data() + at;
            have_src = in_place ? have.data() + at : b.src.data() + at;
            (mode565 ? plain.modulate565 : plain.modulate555)(want.data() + at, want_src, n, m);
            (mode565 ? got.modulate565 : got.modulate555)(have.data() + at, have_src, n, m);
            expect_same(want, have, mode565 ? "modulate565" : "modulate555");
          }
        }
      }
    }
  }
}

// The plain stores against their rules on a few pixels worked by hand.
TEST(TransformSpans, PlainStoresFollowTheirRules) {
  const TransformSpanKernels plain = detail::plain_transform_spans();
  const uint16_t src[3] = {1, 2, 3};
  uint16_t mirrored[3] = {};
  plain.copy_reversed(mirrored, src, 3);
  EXPECT_EQ(std::vector<uint16_t>(mirrored, mirrored + 3), (std::vector<uint16_t>{3, 2, 1}));
  // White at 8/32 over black: floor(31 * 8 / 32) = 7 per channel; bit 15 from the colour.
  uint16_t d555 = 0x0000;
  const uint16_t white555 = 0xFFFF;
  plain.mix555(&d555, &white555, 1, 8);
  EXPECT_EQ(d555, 0x8000 | 7 << 10 | 7 << 5 | 7);
  // 5-6-5 green 63 modulated by 127: (63 * 128) >> 8 = 31; red by 0: 0.
  uint16_t d565 = 0;
  const uint16_t white565 = 0xFFFF;
  plain.modulate565(&d565, &white565, 1, Modulation{0, 127, 255});
  EXPECT_EQ(d565, 31 << 5 | 31);
  // A group of lanes: its colours modulated so, its opacities (the second eight) untouched.
  uint16_t lanes[16], modulated[16] = {};
  for (int k = 0; k < 16; ++k) lanes[k] = k < 8 ? 0xFFFF : uint16_t(0x8181 + k);
  plain.modulate_lanes565(modulated, lanes, 1, Modulation{0, 127, 255});
  for (int k = 0; k < 16; ++k) EXPECT_EQ(modulated[k], k < 8 ? (31 << 5 | 31) : lanes[k]) << k;
}

}  // namespace
}  // namespace zsprite
