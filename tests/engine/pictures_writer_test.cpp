// The writer: random pictures, encoded, written, loaded and drawn, give their source pixels;
// and the run splits it chooses.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

// Sends generated pictures through an encoder, write_pic_set, load_pics_from_memory and draw_pic,
// then compares each drawn pixel with its source. The layer starts from a known fill, so
// transparent pixels can be checked too. Two further tests skip the drawing: one pins the exact
// bytes of chosen run splits, the other the inputs that must throw. The mask and alpha tests set
// the global rgb565, which drawing and expected values both depend on, and put it back at the end.
constexpr uint16_t background = 0x0421;

// The set holds one picture, which callers reach as pics[0] but draw with id 1. A failed load is
// recorded without stopping the test, and the null pointer goes back to the caller.
std::unique_ptr<TPicSet> round_trip(uint8_t type, uint16_t dx, uint16_t dy,
                                    std::vector<uint8_t> stream, int16_t ox = 0, int16_t oy = 0) {
  std::string error;
  auto set = load_pics_from_memory(write_pic_set(type, {{dx, dy, ox, oy, std::move(stream)}}),
                                   "round.gmx", &error);
  EXPECT_TRUE(set) << error;
  return set;
}

// The pitch is in bytes, so half of it is the row length in pixels; the fill covers any padding as
// well.
std::unique_ptr<TLayer> layer_of(int32_t dx, int32_t dy, uint16_t fill) {
  auto layer = create_layer(dx, dy);
  std::fill_n(layer->data, size_t(layer->pitch / 2) * size_t(dy), fill);
  return layer;
}

uint16_t pixel(const TLayer& l, int32_t c, int32_t r) { return l.data[r * (l.pitch / 2) + c]; }

TEST(PicWriter, PaletteEncodingsRoundTrip) {
  for (uint32_t seed = 0; seed < 60; ++seed) {
    std::mt19937 rng(seed);
    uint16_t dx = uint16_t(1 + rng() % 90), dy = uint16_t(1 + rng() % 30);
    TPalette16 palette = test::random_palette(rng);
    // A palette colour equal to either fill would make a drawn pixel look like an untouched one,
    // so both are swapped for 0x7000.
    for (uint16_t& c : palette)
      if (c == 0x001F || c == background) c = 0x7000;
    for (char letter : {'X', 'C', 'Q'}) {
      SCOPED_TRACE(std::string(1, letter) + " case " + std::to_string(seed));
      IndexedPicture pic = test::random_indexed(rng, dx, dy, letter == 'Q');
      auto set =
          round_trip(uint8_t(letter), dx, dy, letter == 'Q' ? encode_q(pic) : encode_x(pic), 3, -2);
      ASSERT_TRUE(set);
      EXPECT_EQ(set->pics[0].ox, 3);
      EXPECT_EQ(set->pics[0].oy, -2);
      // 'C' writes only where the layer holds 0x001F, so on the ordinary background it would draw
      // nothing.
      const uint16_t fill = letter == 'C' ? 0x001F : background;
      auto layer = layer_of(dx + 3, dy, fill);
      // The picture's offsets (3, -2) added to the position (0, 2) put its corner at column 3, row
      // 0, which is why the layer is dx + 3 wide.
      draw_pic(layer.get(), 0, 2, set.get(), 1, &palette);
      for (int32_t j = 0; j < dy; ++j)
        for (int32_t i = 0; i < dx; ++i) {
          int16_t index = pic.index[size_t(j) * dx + size_t(i)];
          ASSERT_EQ(pixel(*layer, 3 + i, j), index < 0 ? fill : palette[size_t(index)])
              << i << "," << j;
        }
    }
  }
}

TEST(PicWriter, MaskAndShadowRoundTrip) {
  const bool saved = rgb565;
  // The expected values are 5-5-5: white 0x7FFF has 31 in each channel, and the shadow must bring
  // each to 22.
  rgb565 = false;
  for (uint32_t seed = 0; seed < 60; ++seed) {
    std::mt19937 rng(seed);
    uint16_t dx = uint16_t(1 + rng() % 300), dy = uint16_t(1 + rng() % 20);
    MaskPicture pic = test::random_mask(rng, dx, dy);
    // One stream serves both sets; only the type letter decides whether it darkens pixels or
    // writes mask bytes.
    std::vector<uint8_t> stream = encode_s(pic);
    auto shadow = round_trip('S', dx, dy, stream);
    auto mask = round_trip('M', dx, dy, stream);
    auto layer = layer_of(dx, dy, 0x7FFF);
    draw_pic(layer.get(), 0, 0, shadow.get(), 1, nullptr);
    auto bytes = layer_of(dx, dy, 0);
    draw_pic(bytes.get(), 0, 0, mask.get(), 1, nullptr);
    for (int32_t j = 0; j < dy; ++j)
      for (int32_t i = 0; i < dx; ++i) {
        bool inside = pic.inside[size_t(j) * dx + size_t(i)] != 0;
        ASSERT_EQ(pixel(*layer, i, j), inside ? (22 << 10 | 22 << 5 | 22) : 0x7FFF) << seed;
        // 'M' writes one byte per pixel, so the column counts bytes and the row offset uses the
        // pitch unhalved.
        ASSERT_EQ(reinterpret_cast<uint8_t*>(bytes->data)[j * bytes->pitch + i], inside ? 0xFF : 0)
            << seed;
      }
  }
  rgb565 = saved;
}

TEST(PicWriter, AlphaRoundTripInBothModes) {
  const bool saved = rgb565;
  for (bool mode565 : {false, true}) {
    rgb565 = mode565;
    for (uint32_t seed = 0; seed < 40; ++seed) {
      std::mt19937 rng(seed);
      uint16_t dx = uint16_t(1 + rng() % 200), dy = uint16_t(1 + rng() % 10);
      bool opaque = seed % 2 == 0;
      ColourPicture pic = test::random_colour(rng, dx, dy, opaque);
      auto set = round_trip('A', dx, dy, encode_a(pic));
      // White has each channel at its maximum, so any excess in a blend would carry into the next
      // channel.
      const uint16_t under = mode565 ? 0xFFFF : 0x7FFF;
      auto layer = layer_of(dx, dy, under);
      draw_pic(layer.get(), 0, 0, set.get(), 1, nullptr);
      for (int32_t j = 0; j < dy; ++j)
        for (int32_t i = 0; i < dx; ++i) {
          size_t k = size_t(j) * dx + size_t(i);
          uint16_t got = pixel(*layer, i, j);
          unsigned n = pic.opacity[k];
          // Source colours are 5-6-5 whatever the mode, so an opaque pixel is expected converted
          // in 5-5-5.
          uint16_t source = mode565 ? pic.colour[k] : rgb565to555(pic.colour[k]);
          if (n == 0) {
            ASSERT_EQ(got, under);
          } else if (n == 8) {
            ASSERT_EQ(got, source);
          } else {
            // Over white, each channel is the source channel scaled to n eighths (in 5-6-5,
            // as stored) plus what the weight table keeps of white, and never overflows.
            const unsigned w = 8 - n;
            const int green_bits = mode565 ? 6 : 5;
            const unsigned source565[3] = {pic.colour[k] & 0x1Fu, (pic.colour[k] >> 5) & 0x3Fu,
                                           unsigned(pic.colour[k]) >> 11};
            const int shifts[3] = {0, 5, 5 + green_bits}, widths[3] = {5, green_bits, 5};
            for (int ch = 0; ch < 3; ++ch) {
              unsigned max = (1u << widths[ch]) - 1;
              unsigned scaled = source565[ch] * n / 8;
              // Green is scaled with its six bits and halved afterwards. Green 3 at n = 6 gives 18
              // / 8 = 2, then 1; halving first would give 0.
              if (ch == 1 && !mode565) scaled >>= 1;
              // These are sums of truncated shares, not max * w / 8: for max = 31, w = 3 keeps 7 +
              // 3 = 10 rather than 11, and w = 7 keeps 31 - 3 = 28. With n = 1 a full channel adds
              // 3 and reaches exactly 31.
              const unsigned kept[9] = {
                  0,       max / 8,           max / 4,           max / 4 + max / 8,
                  max / 2, max / 2 + max / 8, max / 2 + max / 4, max - max / 8,
                  max};
              ASSERT_LE(scaled + kept[w], max) << "channel " << ch;
              ASSERT_EQ((got >> shifts[ch]) & max, scaled + kept[w]) << "channel " << ch;
            }
            if (!mode565) {
              ASSERT_EQ(got & 0x8000, 0);
            }
          }
        }
    }
  }
  rgb565 = saved;
}

TEST(PicWriter, SplitsRunsForDrawingSpeed) {
  auto indexed = [](std::vector<int16_t> v) {
    return IndexedPicture{uint16_t(v.size()), 1, std::move(v)};
  };
  // The 200 transparent pixels split as 127 + 73 (0x7F, 0x49) and the 70 fives as 63 + 7 (0xBF,
  // 0x87). The closing pair of fours stays in the literal run of five, 0xC5.
  std::vector<int16_t> v(200, -1);
  v.insert(v.end(), 70, 5);
  v.insert(v.end(), {1, 2, 3, 4, 4});
  EXPECT_EQ(encode_x(indexed(v)),
            (std::vector<uint8_t>{0x7F, 0x49, 0xBF, 5, 0x87, 5, 0xC5, 1, 2, 3, 4, 4}));
  // A pair between transparent pixels is a fill run; between literal pixels it stays literal.
  EXPECT_EQ(encode_x(indexed({-1, 7, 7, -1})), (std::vector<uint8_t>{0x01, 0x82, 7, 0x01}));
  // One literal run takes 5 bytes; breaking it around a fill for the sevens would take 6.
  EXPECT_EQ(encode_x(indexed({1, 7, 7, 2})), (std::vector<uint8_t>{0xC4, 1, 7, 7, 2}));
  // Alternating indices leave no fill to find, so 70 pixels become literals of 63 and 7: 1 + 63 +
  // 1 + 7 = 72 bytes, with the second header at 64.
  std::vector<int16_t> noise(70);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = int16_t(i % 2);
  std::vector<uint8_t> long_literal = encode_x(indexed(noise));
  EXPECT_EQ(long_literal.size(), 72u);
  EXPECT_EQ(long_literal[0], 0xFF);
  EXPECT_EQ(long_literal[64], 0xC7);

  ColourPicture a{300, 1, std::vector<uint16_t>(300), std::vector<uint8_t>(300, 0)};
  a.opacity[299] = 8;
  a.colour[299] = 0xABCD;
  // The colour 0xABCD is stored low byte first.
  EXPECT_EQ(encode_a(a), (std::vector<uint8_t>{0x00, 0x00, 0x2B, 0x88, 0xCD, 0xAB}));
  MaskPicture m{200, 1, std::vector<uint8_t>(200, 1)};
  m.inside[199] = 0;
  // The 199 inside pixels split as 127 + 72 (0xFF, 0xC8), and 0x01 is the one outside.
  EXPECT_EQ(encode_s(m), (std::vector<uint8_t>{0xFF, 0xC8, 0x01}));
}

// Besides the index limits, an opacity above 8 and an array whose size is not dx * dy must throw.
TEST(PicWriter, RefusesPicturesItCannotEncode) {
  EXPECT_THROW(encode_q(IndexedPicture{2, 1, {1, 0}}), std::invalid_argument);  // 0 is transparent
  EXPECT_THROW(encode_x(IndexedPicture{2, 1, {1, 256}}), std::invalid_argument);
  EXPECT_THROW(encode_x(IndexedPicture{2, 2, {1, 2, 3}}), std::invalid_argument);
  EXPECT_THROW(encode_a(ColourPicture{1, 1, {0}, {9}}), std::invalid_argument);
  EXPECT_THROW(encode_s(MaskPicture{3, 1, {1}}), std::invalid_argument);
}

}  // namespace
}  // namespace zsprite
