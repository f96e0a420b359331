// What each encoding draws, from small hand-made streams, from the stream and through the
// drawing forms.
#include <gtest/gtest.h>

#include "picture_fixtures.h"

namespace zsprite {
namespace {

using test::Clip16;
using test::GuardedBytes;
using test::Surface;

constexpr uint16_t background = 0x1234;

// Runs each test with test::blit drawing from the stream, then through the forms.
class PictureBlitters : public testing::TestWithParam<test::DrawPath> {
 protected:
  void SetUp() override { test::draw_path() = GetParam(); }
  void TearDown() override { test::draw_path() = test::DrawPath::stream; }
};

TPalette16 ramp_palette() {
  TPalette16 p;
  for (int i = 0; i < 256; ++i) p[size_t(i)] = static_cast<uint16_t>(0x4000 + i * 3);
  return p;
}

// Draws `stream` as a dx x dy picture at (1, 1) of a surface with a one-pixel border, unclipped
// inside the surface, and returns the picture area row-major.
std::vector<uint16_t> draw(char letter, bool mode565, const std::vector<uint8_t>& stream,
                           uint16_t dx, uint16_t dy, uint16_t fill = background,
                           const TPalette16* palette = nullptr) {
  Surface s(dx + 2, dy + 2, uint32_t(dx + 2) * 2, fill);
  GuardedBytes bytes(stream);
  test::blit(letter, mode565, bytes.data(), s.bytes(), s.pitch, palette, 1, 1, dx, dy, 0, 0,
             Clip16{0, 0, uint16_t(dx + 2), uint16_t(dy + 2)});
  std::vector<uint16_t> area;
  for (int32_t r = 0; r < s.dy; ++r)
    for (int32_t c = 0; c < s.dx; ++c) {
      bool in = r >= 1 && r <= dy && c >= 1 && c <= dx;
      if (in)
        area.push_back(s.at(c, r));
      else
        EXPECT_EQ(s.at(c, r), fill) << "outside the picture at " << c << "," << r;
    }
  return area;
}

// Expected pixels from palette indices, -1 for "unchanged".
std::vector<uint16_t> from_indices(const std::vector<int>& idx, const TPalette16& palette,
                                   uint16_t fill = background) {
  std::vector<uint16_t> out;
  for (int i : idx) out.push_back(i < 0 ? fill : palette[size_t(i)]);
  return out;
}

struct RunCase {
  const char* what;
  uint16_t dx, dy;
  std::vector<uint8_t> stream;
  std::vector<int> indices;  // -1: left alone
};

std::vector<RunCase> palette_run_cases() {
  std::vector<uint8_t> longest = {0x7F, 0xBF, 4, 0xFF};
  std::vector<int> longest_px(127, -1);
  longest_px.insert(longest_px.end(), 63, 4);
  for (int i = 0; i < 63; ++i) {
    longest.push_back(uint8_t(100 + i));
    longest_px.push_back(100 + i);
  }
  return {
      {"one fill run over two rows", 5, 2, {0x8A, 7}, std::vector<int>(10, 7)},
      {"literal run over two rows", 3, 2, {0xC6, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"empty runs change nothing",
       4,
       1,
       {0x00, 0xC0, 0x80, 9, 0xC2, 1, 2, 0x00, 0x01, 0x80, 5, 0x81, 3},
       {1, 2, -1, 3}},
      {"index 0 is a colour", 5, 1, {0x85, 0}, {0, 0, 0, 0, 0}},
      {"transparent run across a row end", 3, 2, {0x81, 9, 0x04, 0x81, 8}, {9, -1, -1, -1, -1, 8}},
      {"longest runs", 253, 1, longest, longest_px},
      {"single transparent run", 10, 10, {0x7F}, std::vector<int>(100, -1)},
  };
}

TEST_P(PictureBlitters, XStoresWhatItsRunsYield) {
  TPalette16 palette = ramp_palette();
  for (const RunCase& c : palette_run_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(draw('X', false, c.stream, c.dx, c.dy, background, &palette),
              from_indices(c.indices, palette));
  }
}

TEST_P(PictureBlitters, CDrawsOnlyOntoTheKeyColour) {
  TPalette16 palette = ramp_palette();
  for (const RunCase& c : palette_run_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(draw('C', false, c.stream, c.dx, c.dy, 0x001F, &palette),
              from_indices(c.indices, palette, 0x001F));
    // Nothing that merely resembles the key is the key.
    for (uint16_t near_key : {uint16_t(0x801F), uint16_t(0x001E), uint16_t(0x003F)})
      EXPECT_EQ(draw('C', false, c.stream, c.dx, c.dy, near_key, &palette),
                std::vector<uint16_t>(size_t(c.dx) * c.dy, near_key));
  }
}

TEST_P(PictureBlitters, QStoresNonZeroBytesAndNeverReadsAPaletteForZeros) {
  TPalette16 palette = ramp_palette();
  EXPECT_EQ(draw('Q', false, {1, 0, 255, 0, 3, 0}, 3, 2, background, &palette),
            from_indices({1, -1, 255, -1, 3, -1}, palette));
  EXPECT_EQ(draw('Q', false, {7}, 1, 1, background, &palette), from_indices({7}, palette));
  // All transparent: drawn without a palette at all.
  EXPECT_EQ(draw('Q', false, std::vector<uint8_t>(64, 0), 16, 4, background, nullptr),
            std::vector<uint16_t>(64, background));
}

// Each channel of d as the weight table says: w eighths of it, built from halves, quarters and
// eighths of each channel separately.
uint16_t weighted(uint16_t d, unsigned w, bool mode565) {
  const unsigned shifts[3] = {0, 5, mode565 ? 11u : 10u};
  const unsigned widths[3] = {5, mode565 ? 6u : 5u, 5};
  unsigned out = 0;
  for (int k = 0; k < 3; ++k) {
    unsigned c = (d >> shifts[k]) & ((1u << widths[k]) - 1);
    unsigned v = 0;
    switch (w) {
      case 0: v = 0; break;
      case 1: v = c / 8; break;
      case 2: v = c / 4; break;
      case 3: v = c / 4 + c / 8; break;
      case 4: v = c / 2; break;
      case 5: v = c / 2 + c / 8; break;
      case 6: v = c / 2 + c / 4; break;
      case 7: v = c - c / 8; break;
      case 8: v = c; break;
    }
    out |= v << shifts[k];
  }
  return static_cast<uint16_t>(out);
}

uint16_t alpha_one(bool mode565, uint8_t control, uint16_t colour, uint16_t dest) {
  return draw('A', mode565, {control, uint8_t(colour), uint8_t(colour >> 8)}, 1, 1, dest)[0];
}

TEST_P(PictureBlitters, AlphaWeightsInBothModes) {
  // The worked numbers.
  uint16_t n1 = alpha_one(true, 0x81, 0x0000, 0xFFFF);
  EXPECT_EQ(n1 >> 11, 28);
  EXPECT_EQ((n1 >> 5) & 0x3F, 56);
  EXPECT_EQ(n1 & 0x1F, 28);
  EXPECT_EQ(alpha_one(true, 0x84, 0x0000, 0xFFFF), 0x7BEF);
  EXPECT_EQ(alpha_one(true, 0x87, 0x0000, 0xFFFF), 0x18E3);
  EXPECT_EQ(alpha_one(false, 0x84, 0x0000, 0x7FFF), 0x3DEF);
  EXPECT_EQ(alpha_one(true, 0x80, 0x001F, 0x0001), 0x0020);  // n = 0 adds: blue carries
  EXPECT_EQ(alpha_one(true, 0x88, 0xBEEF, 0x1234), 0xBEEF);
  EXPECT_EQ(alpha_one(false, 0x80, 0x7C00, 0x7C00), 0xF800);  // red carries into bit 15

  // Every opacity on many destinations: colour + each channel weighted, with the weight
  // (8 - n) mod 8 and 8 for n = 0; bits 4-6 of the control byte change nothing.
  std::mt19937 rng(3);
  for (bool mode565 : {false, true})
    for (unsigned n = 0; n < 16; ++n)
      for (int k = 0; k < 20; ++k) {
        uint16_t d = static_cast<uint16_t>(rng()), colour = static_cast<uint16_t>(rng());
        if (!mode565) d &= 0x7FFF;
        unsigned w = n == 0 ? 8 : (8 - n) % 8;
        uint16_t want = static_cast<uint16_t>(colour + weighted(d, w, mode565));
        uint8_t high_bits = static_cast<uint8_t>((rng() % 8) << 4);
        ASSERT_EQ(alpha_one(mode565, uint8_t(0x80 | high_bits | n), colour, d), want)
            << "n=" << n << " d=" << d << " mode565=" << mode565;
      }
}

TEST_P(PictureBlitters, AlphaRunsOf128AndAcrossRows) {
  // 0x00 is 128 transparent pixels; the next code lands on pixel 128.
  std::vector<uint16_t> px = draw('A', true, {0x00, 0x88, 0x21, 0x43, 0x01}, 130, 1);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(px[i], i == 128 ? 0x4321 : background) << i;
  // A transparent run of 4 crosses the end of the first row of a 3 x 3 picture.
  px = draw('A', true, {0x04, 0x88, 0x11, 0x11, 0x04}, 3, 3);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(px[i], i == 4 ? 0x1111 : background) << i;
}

TEST_P(PictureBlitters, ShadowNumbers) {
  auto shade = [](bool mode565, uint16_t d) { return draw('S', mode565, {0x81}, 1, 1, d)[0]; };
  uint16_t white = shade(true, 0xFFFF);
  EXPECT_EQ(white >> 11, 22);
  EXPECT_EQ((white >> 5) & 0x3F, 46);
  EXPECT_EQ(white & 0x1F, 22);
  EXPECT_EQ(shade(false, 0x7FFF), (22 << 10) | (22 << 5) | 22);
  for (bool mode565 : {false, true}) {
    EXPECT_EQ(shade(mode565, 0x0001), 0x0000);
    EXPECT_EQ(shade(mode565, 0x0003), 0x0001);
  }
  EXPECT_EQ(shade(false, 0x8000), 0x0000);
  EXPECT_EQ(shade(true, 0x8000), 0x6000);
  // Twice is darker twice.
  EXPECT_EQ(draw('S', true, {0x82}, 2, 1, 0xFFFF)[0], shade(true, 0xFFFF));
  Surface s(1, 1, 2, 0xFFFF);
  std::vector<uint8_t> one = {0x81};
  blit_s565(one.data(), s.bytes(), 2, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1);
  blit_s565(one.data(), s.bytes(), 2, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(s.at(0, 0), shade(true, white));
}

TEST_P(PictureBlitters, ShadowRunsWithEmptyRunsAndAcrossRows) {
  const uint16_t d = 0x7FFF, sd = (22 << 10) | (22 << 5) | 22;
  // 3 x 2: shadow 2, empty, empty, transparent 2, shadow 2 (across the row end).
  std::vector<uint16_t> px = draw('S', false, {0x82, 0x00, 0x80, 0x02, 0x82}, 3, 2, d);
  EXPECT_EQ(px, (std::vector<uint16_t>{sd, sd, d, d, sd, sd}));
}

TEST(PictureMask, SetsBytesOneColumnPerByte) {
  // Columns 1..4 of row 0 and 0..1 of row 1 of a byte-addressed destination, 8 bytes a row.
  std::vector<uint8_t> dest(16, 0x11);
  std::vector<uint8_t> stream = {0x00, 0x84, 0x02, 0x80, 0x02};  // 4 x 2 picture at (1, 0)
  blit_m(stream.data(), dest.data(), 8, 1, 0, 4, 2, 0, 0, 0, 0, 8, 2);
  EXPECT_EQ(dest, (std::vector<uint8_t>{0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11,  //
                                        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
  // A second mask adds to the first, never clears.
  std::vector<uint8_t> second = {0x82, 0x06};
  blit_m(second.data(), dest.data(), 8, 0, 1, 4, 2, 0, 0, 0, 0, 8, 2);
  EXPECT_EQ(dest[1], 0xFF);
  EXPECT_EQ(dest[8], 0xFF);
  EXPECT_EQ(dest[9], 0xFF);
  EXPECT_EQ(dest[10], 0x11);
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureBlitters,
                         testing::Values(test::DrawPath::stream, test::DrawPath::forms),
                         [](const testing::TestParamInfo<test::DrawPath>& info) {
                           return std::string(test::draw_path_name(info.param));
                         });

}  // namespace
}  // namespace zsprite
