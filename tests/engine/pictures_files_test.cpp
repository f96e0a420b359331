// Loading set and palette files: layout, colour conversion, and the refusal of files that do
// not hold what they declare.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "picture_fixtures.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/set_file.h"

namespace zsprite {
namespace {

std::unique_ptr<TPicSet> load(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
  return load_pics_from_memory(bytes, "test.gmx", error);
}

TEST(PicFiles, LayoutOfHeaderAndEntries) {
  // Header block of 3 bytes; entry 1 without info block; entry 2 with 6 bytes of info.
  std::vector<uint8_t> file = {1, 2,    3,    4, 3, 0, 9, 9, 9,    'S', 2, 0,    0,    0,
                               2, 0,    1,    0, 1, 0, 0, 0, 0x82, 6,   0, 0xFE, 0xFF, 7,
                               0, 0x55, 0x55, 1, 0, 3, 0, 1, 0,    0,   0, 0x83, 0xAA};  // a
                                                                                         // trailing
                                                                                         // byte
                                                                                         // after
                                                                                         // the last
                                                                                         // entry is
                                                                                         // ignored
  auto set = load(file);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->pic_type, 'S');
  ASSERT_EQ(set->pic_count, 2);
  ASSERT_EQ(set->pics.size(), 2u);
  const TPic& a = set->pics[0];
  EXPECT_EQ(a.dx, 2);
  EXPECT_EQ(a.dy, 1);
  EXPECT_EQ(a.ox, 0);
  EXPECT_EQ(a.oy, 0);
  EXPECT_EQ(a.size, 1u);
  EXPECT_EQ(a.data, set->image.data() + 22);
  const TPic& b = set->pics[1];
  EXPECT_EQ(b.ox, -2);
  EXPECT_EQ(b.oy, 7);
  EXPECT_EQ(b.dx, 1);
  EXPECT_EQ(b.dy, 3);
  EXPECT_EQ(b.data, set->image.data() + 39);

  // No header block: type at 6, count at 7, no entries.
  auto empty = load({0, 0, 0, 0, 0, 0, 'X', 0, 0});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->pic_type, 'X');
  EXPECT_EQ(empty->pic_count, 0);
  EXPECT_TRUE(empty->pics.empty());
}

TEST(PicFiles, Rgb565To555) {
  EXPECT_EQ(rgb565to555(0xFFFF), 0x7FFF);
  EXPECT_EQ(rgb565to555(0x07E0), 0x03E0);
  EXPECT_EQ(rgb565to555(0xF800), 0x7C00);
  EXPECT_EQ(rgb565to555(0x001F), 0x001F);
  EXPECT_EQ(rgb565to555(0x0020), 0x0000);
}

TEST(PicFiles, OnlyAlphaColourWordsAreConvertedAndOnlyIn555) {
  const std::vector<uint8_t> alpha = {0x05, 0x81, 0xE0, 0x07, 0x00};
  for (bool mode565 : {false, true}) {
    ScopedColourMode mode(mode565);
    auto set = load(write_pic_set('A', {{6, 1, 0, 0, alpha}}));
    ASSERT_TRUE(set);
    std::vector<uint8_t> got(set->pics[0].data, set->pics[0].data + 5);
    EXPECT_EQ(got, mode565 ? alpha : (std::vector<uint8_t>{0x05, 0x81, 0xE0, 0x03, 0x00}));
    // The same bytes in a palette encoding are left alone.
    for (uint8_t type : {'C', 'X'}) {
      auto other = load(write_pic_set(type, {{1, 1, 0, 0, {0x81, 0xE0, 0x07}}}));
      ASSERT_TRUE(other);
      EXPECT_EQ(other->pics[0].data[2], 0x07);
    }
  }
  // A colour word cut short is left alone and nothing past the size is touched.
  std::vector<uint8_t> cut = {0x81, 0xFF, 0xFF, 0x82, 0xFF};
  convert_pic_a(cut.data(), 5);
  EXPECT_EQ(cut, (std::vector<uint8_t>{0x81, 0xFF, 0x7F, 0x82, 0xFF}));
}

TEST(PicFiles, PaletteUsesTheFirst512BytesAndZerosWhatIsMissing) {
  std::array<uint16_t, 256> colours;
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = uint16_t(0xF800 + i * 0x21);
  std::vector<uint8_t> bytes = write_palette(colours);
  ASSERT_EQ(bytes.size(), 512u);
  bytes.insert(bytes.end(), {0x12, 0x34});
  {
    ScopedColourMode mode(true);
    auto p = load_palette_from_memory(bytes.data(), bytes.size());
    EXPECT_EQ(*p, colours);
    auto short_one = load_palette_from_memory(bytes.data(), 7);  // 3 whole entries and a byte
    EXPECT_EQ((*short_one)[2], colours[2]);
    EXPECT_EQ((*short_one)[3], 0);
    EXPECT_EQ((*short_one)[255], 0);
  }
  ScopedColourMode mode(false);
  auto p = load_palette_from_memory(bytes.data(), bytes.size());
  for (int i = 0; i < 256; ++i) EXPECT_EQ((*p)[size_t(i)], rgb565to555(colours[size_t(i)]));
}

TEST(PicFiles, LoadsThroughDataPathAndSaysWhyNot) {
  const std::string saved = data_path;
  data_path = testing::TempDir() + "zsprite_";
  const std::vector<uint8_t> file = write_pic_set('Q', {{2, 1, 0, 0, {1, 2}}});
  std::ofstream(data_path + "ok.gmx", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(data_path + "bad.gmx", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size() - 1));
  std::ofstream(data_path + "pal.p16", std::ios::binary).write("\x1F\x00", 2);

  std::string error;
  auto set = load_pics("ok.gmx", &error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->pics[0].data[1], 2);
  EXPECT_FALSE(load_pics("bad.gmx", &error));
  EXPECT_EQ(error,
            data_path + "bad.gmx: picture 1: stream of 2 bytes runs past the end of the file");
  EXPECT_FALSE(load_pics("missing.gmx", &error));
  EXPECT_EQ(error, data_path + "missing.gmx: cannot open: No such file or directory");
  EXPECT_FALSE(load_pics("missing.gmx"));
  EXPECT_FALSE(load_palette("missing.p16"));
  auto palette = load_palette("pal.p16");
  ASSERT_TRUE(palette);
  EXPECT_EQ((*palette)[0], 0x001F);
  for (const char* name : {"ok.gmx", "bad.gmx", "pal.p16"}) std::remove((data_path + name).c_str());

  data_path = testing::TempDir();  // a directory opens but does not read
  EXPECT_FALSE(load_pics("", &error));
  EXPECT_EQ(error, data_path + ": cannot read: Is a directory");
  data_path = saved;
}

std::vector<uint8_t> one_picture(uint8_t type, uint16_t dx, uint16_t dy,
                                 std::vector<uint8_t> stream) {
  return write_pic_set(type, {{dx, dy, 0, 0, std::move(stream)}});
}

TEST(PicFiles, RefusesWhatDoesNotHoldItsPictures) {
  std::vector<uint8_t> two = write_pic_set('Q', {{1, 1, 0, 0, {1}}});
  two[7] = 2;  // claims a second entry
  std::vector<uint8_t> short_info = one_picture('Q', 1, 1, {1});
  short_info[9] = 2;  // info block of 2 bytes
  struct Case {
    std::vector<uint8_t> file;
    std::string error;
  } cases[] = {
      {{1, 2, 3, 4, 0}, "test.gmx: file of 5 bytes is too short for a picture-set header"},
      {{0, 0, 0, 0, 100, 0, 'Q', 0, 0, 0, 0, 0},
       "test.gmx: header block of 100 bytes runs past the end of the file (12 bytes)"},
      {two, "test.gmx: picture 2: entry begins past the end of the file"},
      {short_info, "test.gmx: picture 1: info block of 2 bytes cannot hold ox and oy"},
      {{0, 0, 0, 0, 0, 0, 'Q', 1, 0, 4, 0, 1, 0, 1, 0},
       "test.gmx: picture 1: entry header runs past the end of the file"},
      {one_picture('Q', 3, 2, {1, 2, 3, 4, 5}),
       "test.gmx: picture 1: stream covers 5 of 6 pixels in 5 bytes"},
      {one_picture('X', 2, 2, {0x83, 7}),
       "test.gmx: picture 1: stream covers 3 of 4 pixels in 2 bytes"},
      {one_picture('X', 2, 2, {0x01, 0x83}),
       "test.gmx: picture 1: stream covers 1 of 4 pixels in 2 bytes"},
      {one_picture('C', 2, 2, {0xC4, 1, 2}),
       "test.gmx: picture 1: stream covers 2 of 4 pixels in 3 bytes"},
      {one_picture('S', 10, 10, {0x32, 0x00}),
       "test.gmx: picture 1: stream covers 50 of 100 pixels in 2 bytes"},
      {one_picture('M', 10, 10, {0x32, 0xB1}),
       "test.gmx: picture 1: stream covers 99 of 100 pixels in 2 bytes"},
      {one_picture('A', 1, 1, {0x88, 0x00}),
       "test.gmx: picture 1: stream ends inside the colour word of pixel 1 at byte 0 of 2"},
      {one_picture('A', 200, 1, {0x00, 0x88, 1, 2}),
       "test.gmx: picture 1: stream covers 129 of 200 pixels in 4 bytes"},
      {one_picture('A', 3, 1, {0x01, 0x01, 0x88, 1}),
       "test.gmx: picture 1: stream ends inside the colour word of pixel 3 at byte 2 of 4"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(load(c.file, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// The container walk that 'info' shows: it goes on past an info block too short for ox and
// oy, keeps the entry whose stream runs past the end, and reports the first problem.
TEST(PicFiles, ContainerIsReadUpToItsDamage) {
  const std::vector<uint8_t> file = {
      'Z', 'S', 'P', 'S', 0, 0, 'Q', 2, 0, 2, 0,
      9,   9,   1,   0,   1, 0, 1,   0, 0, 0, 1,   // info of 2 bytes
      0,   0,   2,   0,   1, 0, 2,   0, 0, 0, 1};  // 1 of 2 stream bytes
  TSetContainer container = read_set_container(file.data(), file.size());
  ASSERT_TRUE(container.header_complete);
  EXPECT_EQ(container.pic_type, 'Q');
  EXPECT_EQ(container.pic_count, 2);
  ASSERT_EQ(container.pics.size(), 2u);
  EXPECT_EQ(container.pics[0].ox, 0);
  EXPECT_EQ(container.pics[0].dx, 1);
  EXPECT_EQ(container.pics[0].data, file.data() + 21);
  EXPECT_EQ(container.pics[1].size, 2u);
  EXPECT_EQ(container.pics[1].data, nullptr);
  EXPECT_EQ(container.problem_pic, 1u);
  EXPECT_EQ(container.problem, "info block of 2 bytes cannot hold ox and oy");

  container = read_set_container(file.data(), 8);
  EXPECT_FALSE(container.header_complete);
  EXPECT_TRUE(container.pics.empty());
  EXPECT_EQ(container.problem_pic, 0u);
}

// An 'A' stream whose codes cover every pixel may go on with bytes that no blitter reads, even
// a pixel code cut off by the end. It loads, draws like its covering codes, and the load-time
// conversion touches nothing past the end (the stream ends at a no-access page).
TEST(PicFiles, AlphaBytesAfterTheLastPixelAreAccepted) {
  // 4 x 2 pixels: a pixel, a run of 2, a pixel, a run of 4
  const std::vector<uint8_t> covering = {0x88, 0x1F, 0xF8, 0x02, 0x84, 0xE0, 0x07, 0x04};
  const std::vector<uint8_t> tails[] = {{0x85}, {0x85, 0x12}, {0x01, 0x86, 0x34, 0x12, 0x87, 0x34}};
  for (const std::vector<uint8_t>& tail : tails) {
    SCOPED_TRACE("tail of " + std::to_string(tail.size()) + " bytes");
    std::vector<uint8_t> stream = covering;
    stream.insert(stream.end(), tail.begin(), tail.end());
    for (bool mode : {false, true}) {
      ScopedColourMode colour_mode(mode);
      std::string error;
      auto set = load(one_picture('A', 4, 2, stream), &error);
      ASSERT_TRUE(set) << error;
      // the cut word at the end is left as it was
      const std::vector<uint8_t> image_tail(set->image.end() - 2, set->image.end());
      EXPECT_EQ(image_tail, std::vector<uint8_t>(stream.end() - 2, stream.end()));
    }
    {
      test::GuardedBytes guarded(stream);
      std::vector<uint8_t> converted(stream);
      convert_pic_a(guarded.mutable_data(), static_cast<uint32_t>(stream.size()));
      convert_pic_a(converted.data(), static_cast<uint32_t>(converted.size()));
      EXPECT_EQ(std::vector<uint8_t>(guarded.data(), guarded.data() + stream.size()), converted);
      EXPECT_EQ(converted[2], 0x7C) << "a whole colour word is converted";  // 0xF81F -> 0x7C1F
    }
    test::GuardedBytes guarded(stream), plain(covering);
    for (SimdLevel level : supported_simd_levels()) {
      ScopedSimdLevel forced(level);
      for (bool mode : {false, true}) {
        test::Surface with_tail(6, 4, 12, 0x1234), without(6, 4, 12, 0x1234);
        const test::Clip16 all{0, 0, 6, 4};
        test::blit('A', mode, guarded.data(), with_tail.bytes(), 12, nullptr, 1, 1, 4, 2, 0, 0,
                   all);
        test::blit('A', mode, plain.data(), without.bytes(), 12, nullptr, 1, 1, 4, 2, 0, 0, all);
        EXPECT_EQ(with_tail.pixels, without.pixels) << simd_level_name(level);
        EXPECT_NE(with_tail.at(1, 1), 0x1234);
      }
    }
  }
}

TEST(PicFiles, AcceptsWhatItDoesNotKnowAndWhatIsNeverRead) {
  // An unknown letter loads; draw_pic reports it.
  EXPECT_TRUE(load(one_picture('Z', 9, 9, {})));
  // A literal run longer than the picture needs, its unneeded bytes missing, is drawable.
  auto set = load(one_picture('X', 2, 1, {0xC5, 1, 2}));
  ASSERT_TRUE(set);
  TPalette16 palette{};
  palette[2] = 0x4444;
  auto layer = create_layer(2, 1);
  draw_pic(layer.get(), 0, 0, set.get(), 1, &palette);
  EXPECT_EQ(layer->data[1], 0x4444);
  // Runs after the last pixel need not exist; an empty picture needs no stream.
  EXPECT_TRUE(load(one_picture('S', 0, 7, {})));
}

// Damaged copies of valid sets are either refused or drawn, clipped anywhere, without
// reading outside the file (run under the address sanitizer to see it).
TEST(PicFiles, DamagedFilesAreRefusedOrDrawnSafely) {
  TPalette16 palette{};
  auto layer = create_layer(40, 30);
  int accepted = 0;
  for (uint32_t seed = 0; seed < 1500; ++seed) {
    std::mt19937 rng(seed);
    const char letters[] = "ACMQSX";
    const uint8_t type = uint8_t(letters[seed % 6]);
    std::vector<EncodedPicture> pics;
    for (int k = 0; k < 3; ++k) {
      uint16_t dx = uint16_t(1 + rng() % 20), dy = uint16_t(1 + rng() % 20);
      std::vector<uint8_t> stream;
      if (type == 'Q')
        stream = encode_q(test::random_indexed(rng, dx, dy, true));
      else if (type == 'C' || type == 'X')
        stream = encode_x(test::random_indexed(rng, dx, dy, false));
      else if (type == 'A')
        stream = encode_a(test::random_colour(rng, dx, dy, false));
      else
        stream = encode_s(test::random_mask(rng, dx, dy));
      pics.push_back({dx, dy, int16_t(rng() % 5), 0, stream});
    }
    std::vector<uint8_t> file = write_pic_set(type, pics);
    for (int damage = int(1 + rng() % 3); damage > 0; --damage) {
      switch (rng() % 6) {
        case 0: file.resize(rng() % file.size()); break;
        case 1: file.insert(file.begin() + long(rng() % file.size()), uint8_t(rng())); break;
        default: file[rng() % file.size()] = uint8_t(rng()); break;
      }
      if (file.empty()) break;
    }
    auto set = load(file);
    if (!set) continue;
    ++accepted;
    for (uint16_t id = 1; id <= set->pic_count; ++id)
      for (int k = 0; k < 4; ++k) {
        try {
          draw_pic(layer.get(), int(rng() % 60) - 20, int(rng() % 50) - 20, set.get(), id,
                   &palette);
        } catch (const EPicException&) {
          // an unknown letter made by the damage
        }
      }
  }
  EXPECT_GT(accepted, 300);  // enough damaged sets get through to be drawn
}

}  // namespace
}  // namespace zsprite
