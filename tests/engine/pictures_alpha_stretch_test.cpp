// The vector levels of 'A' take consecutive pixel codes in steps of eight or sixteen and may
// read ahead of the stream within a page. Each case is a row of pixel codes of every length
// at every column, with every control byte, between transparent runs, drawn through clips
// that cut the row anywhere; the stream sits at every distance from an inaccessible page,
// followed by junk bytes (pixel codes among them) that must never reach a pixel.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

using test::Clip16;
using test::GuardedBytes;
using test::Surface;

struct Case {
  uint16_t dx, dy;
  std::vector<uint8_t> stream;  // the picture's codes, then junk
};

void push_transparent(std::vector<uint8_t>& out, unsigned n) {
  for (; n > 0;) {
    unsigned run = n < 128 ? n : 128;
    out.push_back(uint8_t(run == 128 ? 0 : run));
    n -= run;
  }
}

// Each row: a transparent lead of 0-20, then stretches of pixel codes (length 1-40, every
// control byte 0x80-0xFF) split by short transparent runs, the rest transparent.
Case stretch_case(std::mt19937& rng) {
  Case k;
  k.dx = uint16_t(17 + rng() % 64);
  k.dy = uint16_t(1 + rng() % 3);
  unsigned pending = 0;  // transparent pixels carried across row ends
  for (int r = 0; r < k.dy; ++r) {
    unsigned c = rng() % 21 < k.dx ? rng() % 21 : 0;
    pending += c;
    while (c < k.dx) {
      unsigned len = 1 + rng() % 40;
      if (len > k.dx - c) len = k.dx - c;
      push_transparent(k.stream, pending);
      pending = 0;
      for (unsigned i = 0; i < len; ++i) {
        k.stream.push_back(uint8_t(0x80 | rng()));
        k.stream.push_back(uint8_t(rng()));
        k.stream.push_back(uint8_t(rng()));
      }
      c += len;
      unsigned gap = rng() % 4 == 0 ? k.dx - c : rng() % 4;
      if (gap > k.dx - c) gap = k.dx - c;
      pending += gap;
      c += gap;
    }
  }
  push_transparent(k.stream, pending);
  for (unsigned junk = rng() % 65; junk > 0; --junk) k.stream.push_back(uint8_t(rng() | 0x80));
  return k;
}

TEST(AlphaStretches, EveryLevelMatchesScalar) {
  for (uint32_t seed = 0; seed < 3000; ++seed) {
    SCOPED_TRACE("case " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Case k = stretch_case(rng);
    const bool mode565 = seed % 2;
    GuardedBytes stream(k.stream);
    const int32_t w = k.dx + 4, h = k.dy + 2;
    Surface dest(w, h, uint32_t(w * 2), 0);
    for (uint16_t& p : dest.pixels) p = uint16_t(rng() & (mode565 ? 0xFFFF : 0x7FFF));
    // Half the cases clip columns at random; the picture is at (2, 1).
    Clip16 clip{0, 0, uint16_t(w), uint16_t(h)};
    if (rng() % 2) {
      clip.x = uint16_t(rng() % w);
      clip.dx = uint16_t(1 + rng() % (w - clip.x));
    }

    Surface expected = dest;
    {
      ScopedSimdLevel scalar(SimdLevel::scalar);
      test::blit('A', mode565, stream.data(), expected.bytes(), expected.pitch, nullptr, 2, 1, k.dx,
                 k.dy, 0, 0, clip);
    }
    for (SimdLevel level : supported_simd_levels()) {
      ScopedSimdLevel forced(level);
      Surface got = dest;
      test::blit('A', mode565, stream.data(), got.bytes(), got.pitch, nullptr, 2, 1, k.dx, k.dy, 0,
                 0, clip);
      ASSERT_EQ(got.pixels, expected.pixels) << simd_level_name(level) << " picture " << k.dx << "x"
                                             << k.dy << " clip " << clip.x << " " << clip.dx;
    }
  }
}

}  // namespace
}  // namespace zsprite
