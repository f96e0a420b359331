// draw_pic: its checks in order with their texts, the choice of blitter, and the edges of the
// clip window.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

// Builds the file bytes and passes them through the real loader, so a stream has to cover its
// picture for a letter the loader knows. In 555 mode loading also converts the colour words of
// 'A', so rgb565 has to be set before this call. A failed load is only recorded and gives null,
// which draw_pic accepts without a message.
std::unique_ptr<TPicSet> make_set(uint8_t type, std::vector<EncodedPicture> pics) {
  std::string error;
  auto set = load_pics_from_memory(write_pic_set(type, pics), "test.gmx", &error);
  EXPECT_TRUE(set) << error;
  return set;
}

// Returns "" whenever draw_pic does not throw, so an empty string covers both a finished draw and
// a quiet return.
std::string message_of(TLayer* layer, const TPicSet* set, uint16_t pic_id,
                       const TPalette16* palette, int32_t x = 0, int32_t y = 0) {
  try {
    draw_pic(layer, x, y, set, pic_id, palette);
  } catch (const EPicException& e) {
    return e.what();
  }
  return "";
}

// Most rows carry a second fault that a later check would report, so the expected text also pins
// the order. The nil layer, for instance, comes with pic_id 9 and no palette.
TEST(DrawPic, ChecksComeInOrderWithTheirTexts) {
  TPalette16 palette{};
  auto layer = create_layer(8, 8);
  auto empty_layer = create_layer(0, 8);
  auto set_x = make_set('X', {{2, 2, 0, 0, {0x84, 1}}});
  auto set_a = make_set('A', {{1, 1, 0, 0, {0x01}}});
  auto no_pictures = make_set('X', {});
  // The loader takes letters it does not know without checking their streams, so these empty ones
  // load and the letter is left for draw_pic to refuse.
  auto unknown = make_set('Z', {{1, 1, 0, 0, {}}});
  auto lower_case = make_set('x', {{1, 1, 0, 0, {}}});
  // On the 8 x 8 layer the first clip ends at 4 + 5 = 9, one column too far; the empty one starts
  // at 8 and ends at 8, which is still inside.
  TClip outside{4, 0, 5, 8}, negative{-1, 0, 2, 2}, empty_clip{8, 8, 0, 0};
  // The right edge, INT32_MAX + 1, would wrap to a negative number in 32-bit arithmetic and look
  // as if it were inside.
  TClip overflowing{INT32_MAX, 0, 1, 1};

  struct Case {
    const char* what;
    TLayer* layer;
    TClip* clip;
    const TPicSet* set;
    uint16_t pic_id;
    const TPalette16* palette;
    std::string message;
  } cases[] = {
      {"nil set before anything", nullptr, nullptr, nullptr, 9, nullptr, ""},
      {"nil layer", nullptr, nullptr, set_x.get(), 9, nullptr, "draw_pic: dest_layer=nil"},
      {"empty layer", empty_layer.get(), nullptr, set_x.get(), 9, nullptr, "draw_pic: dx or dy <1"},
      {"pic_id too large", layer.get(), &outside, set_x.get(), 2, nullptr,
       "draw_pic: pic_id > pic_count"},
      {"clip past the right edge", layer.get(), &outside, set_x.get(), 0, nullptr,
       "draw_pic: crazy cliper!"},
      {"clip left of 0", layer.get(), &negative, set_x.get(), 1, &palette,
       "draw_pic: crazy cliper!"},
      {"clip edge overflowing 32 bits", layer.get(), &overflowing, set_x.get(), 1, &palette,
       "draw_pic: crazy cliper!"},
      {"empty clip is inside", layer.get(), &empty_clip, set_x.get(), 1, &palette, ""},
      {"no pictures, pic_id 1", layer.get(), nullptr, no_pictures.get(), 1, nullptr,
       "draw_pic: pic_id > pic_count"},
      {"no pictures, pic_id 0", layer.get(), nullptr, no_pictures.get(), 0, nullptr, ""},
      {"pic_id 0", layer.get(), nullptr, unknown.get(), 0, nullptr, "draw_pic: pic_id=0"},
      {"unknown letter", layer.get(), nullptr, unknown.get(), 1, nullptr,
       "draw_pic: unknow pic type!"},
      {"lower-case letter", layer.get(), nullptr, lower_case.get(), 1, &palette,
       "draw_pic: unknow pic type!"},
      {"palette encoding without palette", layer.get(), nullptr, set_x.get(), 1, nullptr,
       "draw_pic: palette=nil"},
      {"'A' needs no palette", layer.get(), nullptr, set_a.get(), 1, nullptr, ""},
  };
  for (Case& c : cases) {
    if (c.layer) c.layer->clip = c.clip;
    EXPECT_EQ(message_of(c.layer, c.set, c.pic_id, c.palette), c.message) << c.what;
    // The layers are shared between rows, so a clip must not stay behind for the next one.
    if (c.layer) c.layer->clip = nullptr;
  }
  TLayer negative_height;
  negative_height.dx = 4;
  negative_height.dy = -1;
  EXPECT_EQ(message_of(&negative_height, set_x.get(), 1, &palette), "draw_pic: dx or dy <1");
}

// Each mode draws 'A' and 'S' with its own masks; 'C', 'M', 'Q', 'X' have one blitter.
TEST(DrawPic, ColourModeChoosesTheAlphaAndShadowBlitter) {
  const bool saved = rgb565;
  for (bool mode565 : {false, true}) {
    // Set before the sets are made, because both the loader and draw_pic depend on the mode.
    rgb565 = mode565;
    auto alpha = make_set('A', {{1, 1, 0, 0, {0x84, 0x00, 0x00}}});
    auto shadow = make_set('S', {{1, 1, 0, 0, {0x81}}});
    auto layer = create_layer(2, 1);
    layer->data[0] = 0xFFFF;
    draw_pic(layer.get(), 0, 0, alpha.get(), 1, nullptr);
    // Opacity 4 with colour 0 leaves half of each channel: 31 becomes 15, and the six-bit green 63
    // becomes 31. In 555 mode bit 15 belongs to no channel and is dropped.
    EXPECT_EQ(layer->data[0], mode565 ? 0x7BEF : 0x3DEF);
    layer->data[0] = 0x8000;
    draw_pic(layer.get(), 0, 0, shadow.get(), 1, nullptr);
    // In 565 mode 0x8000 is red 16, shaded to 8 + 4 = 12, which is 0x6000; in 555 mode no channel
    // holds that bit, so the result is 0.
    EXPECT_EQ(layer->data[0], mode565 ? 0x6000 : 0x0000);
  }
  rgb565 = saved;
}

// Both pictures have the offset (3, 2) and are drawn at (1, 1), so only the handling of the offset
// and the size of a column tell their targets apart.
TEST(DrawPic, OffsetsMoveEveryEncodingButTheMask) {
  TPalette16 palette{};
  palette[5] = 0x2222;
  auto layer = create_layer(8, 8);
  auto mask = make_set('M', {{1, 1, 3, 2, {0x81}}});
  auto raw = make_set('Q', {{1, 1, 3, 2, {5}}});
  std::fill_n(layer->data, 64, 0);
  draw_pic(layer.get(), 1, 1, mask.get(), 1, nullptr);
  draw_pic(layer.get(), 1, 1, raw.get(), 1, &palette);
  auto byte_at = [&](int c, int r) {
    // pitch counts bytes, and a mask column is one byte, not one 16-bit pixel.
    return reinterpret_cast<uint8_t*>(layer->data)[r * layer->pitch + c];
  };
  EXPECT_EQ(byte_at(1, 1), 0xFF);             // the mask at (x, y), byte-addressed
  EXPECT_EQ(layer->data[3 * 8 + 4], 0x2222);  // the raw picture at (x + 3, y + 2)
}

TEST(DrawPic, UsesTheLayersClipRectangle) {
  TPalette16 palette;
  palette.fill(0x5555);
  auto layer = create_layer(6, 4);
  std::fill_n(layer->data, 24, 0);
  TClip clip{1, 1, 3, 2};
  layer->clip = &clip;
  // 0x98 is a single fill run of 24 pixels, the whole 6 x 4 picture, so the blitter has to cut one
  // run at both clip edges on every visible row.
  auto set = make_set('X', {{6, 4, 0, 0, {0x98, 0}}});
  draw_pic(layer.get(), 0, 0, set.get(), 1, &palette);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(layer->data[r * 6 + c], c >= 1 && c <= 3 && r >= 1 && r <= 2 ? 0x5555 : 0)
          << c << "," << r;
}

// Windows that are empty: the stream is not read at all, so a null stream must be fine.
TEST(ClipWindow, EmptyWindowsReadNothing) {
  // Four different values, so that the weighted sum below comes to 1 + 20 + 300 + 4000 = 4321
  // while the pixels are untouched.
  uint16_t dest[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    int32_t x, y;
    uint16_t dx, dy;
    test::Clip16 clip;
  } cases[] = {
      {"ends just left of the clip", -3, 0, 3, 1, {0, 0, 4, 1}},
      {"ends just left of clip_x", 0, 0, 2, 1, {2, 0, 2, 1}},
      {"ends just above the clip", 0, -1, 1, 1, {0, 0, 4, 1}},
      {"right of the clip", 4, 0, 2, 1, {0, 0, 4, 1}},
      {"below the clip", 0, 1, 2, 1, {0, 0, 4, 1}},
      {"width 0", 0, 0, 0, 1, {0, 0, 4, 1}},
      {"height 0", 0, 0, 2, 0, {0, 0, 4, 1}},
      {"clip width 0", 0, 0, 2, 1, {1, 0, 0, 1}},
      {"clip height 0", 0, 0, 2, 1, {0, 0, 4, 0}},
      {"far left, int32 edge", INT32_MIN, 0, 2, 1, {0, 0, 4, 1}},
      {"far right, int32 edge", INT32_MAX, 0, 2, 1, {0, 0, 4, 1}},
  };
  TPalette16 palette{};
  for (const Case& c : cases)
    for (char letter : {'A', 'C', 'M', 'Q', 'S', 'X'}) {
      // The pitch of 8 bytes is the four pixels of dest. The null stream makes a read of even one
      // code fail.
      test::blit(letter, false, nullptr, dest, 8, &palette, c.x, c.y, c.dx, c.dy, 0, 0, c.clip);
      EXPECT_EQ(dest[0] + dest[1] * 10 + dest[2] * 100 + dest[3] * 1000, 4321)
          << c.what << " " << letter;
    }
}

TEST(ClipWindow, BoundsBeyond32768DrawNothing) {
  // A window whose right edge would pass column 32768 draws nothing, not even its part
  // left of that column.
  auto layer = create_layer(33000, 1);
  // 7 is a value that shading changes: blue 7 becomes 3 + 1 = 4 in either colour mode.
  std::fill_n(layer->data, 33000, 7);
  auto set = make_set('S', {{20, 1, 0, 0, {0x94}}});
  // The picture would end at 32760 + 20 = 32780. The layer is wide enough to hold it, so the
  // layer's own edge is not what stops the drawing.
  draw_pic(layer.get(), 32760, 0, set.get(), 1, nullptr);
  for (int c = 32750; c < 33000; ++c) ASSERT_EQ(layer->data[c], 7) << c;
  draw_pic(layer.get(), 32740, 0, set.get(), 1, nullptr);  // ends at 32759: drawn
  EXPECT_NE(layer->data[32740], 7);
}

}  // namespace
}  // namespace zsprite
