// The vector paths of the blitters against the scalar level, for every run length and start
// column across a few vector widths, with sentinel pixels on both sides of the row.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

using test::GuardedBytes;

// Crosses picture letters with stream generators and compares each supported SIMD level's drawn
// row with the scalar one. For each length and start column, one seeded generator yields the
// stream, then the palette, then the background, so that order fixes the data. Each draw works on
// its own copy of the background, and whole rows are compared, which catches stray writes as well
// as wrong pixels.
struct Span {
  const char* what;
  char letter;
  bool mode565;
  std::vector<uint8_t> (*stream)(int n, std::mt19937& rng);
};

std::vector<uint8_t> q_row(int n, std::mt19937& rng) {
  // Zeros in stretches, so whole transparent, whole opaque and mixed vectors all occur.
  std::vector<uint8_t> s(static_cast<size_t>(n));
  int mode = int(rng() % 3);
  for (uint8_t& b : s)
    b = mode == 0 ? 0 : mode == 1 ? uint8_t(1 + rng() % 255) : uint8_t(rng() % 3 ? rng() : 0);
  return s;
}
// The length has six bits, hence the step of 63: n = 80 gives 0xBF, index, 0x91, index (63 + 17),
// and n = 0 an empty stream.
std::vector<uint8_t> fill_runs(int n, std::mt19937& rng) {
  std::vector<uint8_t> s;
  uint8_t index = uint8_t(rng());
  for (int left = n; left > 0; left -= 63) {
    s.push_back(uint8_t(0x80 | std::min(left, 63)));
    s.push_back(index);
  }
  return s;
}
std::vector<uint8_t> literal_runs(int n, std::mt19937& rng) {
  std::vector<uint8_t> s;
  for (int left = n; left > 0; left -= 63) {
    s.push_back(uint8_t(0xC0 | std::min(left, 63)));
    for (int k = 0; k < std::min(left, 63); ++k) s.push_back(uint8_t(rng()));
  }
  return s;
}
// Here the length has seven bits, so even n = 80 is a single byte, 0xD0.
std::vector<uint8_t> inside_runs(int n, std::mt19937&) {
  std::vector<uint8_t> s;
  for (int left = n; left > 0; left -= 127) s.push_back(uint8_t(0x80 | std::min(left, 127)));
  return s;
}

TEST(PictureSpans, EveryLevelMatchesScalarForEveryLengthAndStart) {
  const Span spans[] = {
      {"Q row", 'Q', false, q_row},
      {"X fill", 'X', false, fill_runs},
      {"X literal", 'X', false, literal_runs},
      {"C fill", 'C', false, fill_runs},
      {"C literal", 'C', false, literal_runs},
      {"S565 shadow", 'S', true, inside_runs},
      {"S555 shadow", 'S', false, inside_runs},
      {"M mask", 'M', false, inside_runs},
  };
  // The furthest run ends at column 18 + 80 = 98, leaving 22 pixels to show an overrun; start 1
  // leaves one before.
  constexpr int row = 120;
  for (const Span& span : spans) {
    for (int n = 0; n <= 80; ++n) {
      for (int start = 1; start <= 18; ++start) {
        std::mt19937 rng(uint32_t(n * 100 + start));
        GuardedBytes stream(span.stream(n, rng));
        TPalette16 palette = test::random_palette(rng);
        std::vector<uint16_t> before(row);
        // About half the pixels hold 0x001F because 'C' draws only onto that key colour; the
        // others must survive it.
        for (uint16_t& p : before) p = rng() % 2 ? 0x001F : uint16_t(rng());
        auto draw = [&](SimdLevel level) {
          ScopedSimdLevel forced(level);
          std::vector<uint16_t> px = before;
          test::blit(span.letter, span.mode565, stream.data(), px.data(), row * 2, &palette, start,
                     0, uint16_t(n), 1, 0, 0, test::Clip16{0, 0, row, 1});
          return px;
        };
        std::vector<uint16_t> want = draw(SimdLevel::scalar);
        for (SimdLevel level : supported_simd_levels())
          ASSERT_EQ(draw(level), want)
              << span.what << " n=" << n << " start=" << start << " " << simd_level_name(level);
      }
    }
  }
}

}  // namespace
}  // namespace zsprite
