// The command line's image files without Qt: every written format read back, PNG's alpha and
// text keys (the hot spot that unpack writes and pack reads), the refusals of bad or oversized
// files before anything is allocated for them, and the background loader keeping every 16-bit
// colour of a BMP that the engine wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "command_fixture.h"
#include "image_files.h"
#include "zsprite/bmp_writer.h"
#include "zsprite/global.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

using cli::ArgbImage;
using cli::argb;

ArgbImage test_image(bool with_alpha) {
  ArgbImage image(7, 5);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.row(y)[x] = argb(x * 36, y * 60, (x * y * 17) & 255,
                             with_alpha ? (x + y * 7) * 7 : 255);
  return image;
}

uint32_t read_big_endian_32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TEST(ImageFiles, EveryWrittenFormatReadsBack) {
  const ArgbImage image = test_image(false);
  for (const char* format : {"png", "bmp", "tga", "ppm", "jpg"}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cli::encode_image(image, format, &bytes, &error)) << format << ": " << error;
    ArgbImage back;
    cli::TextKeys text;
    ASSERT_TRUE(cli::decode_image(bytes, &back, &text, &error)) << format << ": " << error;
    ASSERT_EQ(back.width, image.width) << format;
    ASSERT_EQ(back.height, image.height) << format;
    if (std::string(format) != "jpg") {
      EXPECT_EQ(back, image) << format;
      continue;
    }
    // JPEG is lossy (and halves the colour's resolution): near on average, not equal.
    double total = 0;
    for (size_t k = 0; k < image.pixels.size(); ++k)
      for (int shift : {0, 8, 16})
        total += std::abs(int(image.pixels[k] >> shift & 255) - int(back.pixels[k] >> shift & 255));
    EXPECT_LT(total / double(image.pixels.size() * 3), 16.0);
  }
  EXPECT_EQ(cli::image_format_for("a/b.JPEG"), "jpg");
  EXPECT_EQ(cli::image_format_for("frame"), "png");
  EXPECT_EQ(cli::image_format_for("-"), "png");
  EXPECT_EQ(cli::image_format_for("dir.d/frame"), "png");
  EXPECT_EQ(cli::image_format_for("x.xpm"), "");
}

TEST(ImageFiles, PngKeepsAlphaAndTextKeys) {
  const ArgbImage image = test_image(true);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(cli::encode_image(image, "png", &bytes, &error, {{"hotspot", "3,-4"}, {"k", ""}}))
      << error;
  ArgbImage back;
  cli::TextKeys text;
  ASSERT_TRUE(cli::decode_image(bytes, &back, &text, &error)) << error;
  EXPECT_EQ(back, image);
  EXPECT_EQ(text, (cli::TextKeys{{"hotspot", "3,-4"}, {"k", ""}}));
  // The key's chunk follows the header, with the CRC every PNG reader checks.
  ASSERT_GT(bytes.size(), 33u + 23u);
  EXPECT_EQ(read_big_endian_32(bytes, 33), 12u);  // "hotspot" NUL "3,-4"
  EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 41), "tEXt");
  EXPECT_EQ(read_big_endian_32(bytes, 33 + 8 + 12), 0x383bb4a4u);
  EXPECT_EQ(read_big_endian_32(bytes, bytes.size() - 4), 0xae426082u);  // IEND's
}

TEST(ImageFiles, RefusesBadAndOversizedFilesBeforeDecoding) {
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(cli::encode_image(test_image(false), "png", &png, &error));
  ArgbImage out;
  cli::TextKeys text;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> claims_too_much = png;
  claims_too_much[33] = 0x7F;  // the first chunk after the header claims 2 GiB
  // A BMP header claiming 60000 x 60000 pixels, with no pixels after it.
  std::vector<uint8_t> huge_bmp(54, 0);
  huge_bmp[0] = 'B', huge_bmp[1] = 'M', huge_bmp[10] = 54, huge_bmp[14] = 40;
  for (int at : {18, 22}) huge_bmp[at] = 0x60, huge_bmp[at + 1] = 0xEA;  // 60000
  huge_bmp[26] = 1, huge_bmp[28] = 24;
  std::vector<uint8_t> wide_bmp = huge_bmp;
  wide_bmp[18] = 0x70, wide_bmp[19] = 0x11, wide_bmp[20] = 0x01;  // 70000 wide
  const Case cases[] = {
      {"not an image", {'h', 'e', 'l', 'l', 'o'}, "not an image that can be read"},
      {"empty", {}, "not an image that can be read"},
      {"chunk past the end", claims_too_much, "claims"},
      {"too many pixels", huge_bmp, "60000x60000 is more than"},
      {"too wide", wide_bmp, "70000x60000 is larger than a picture can be"},
      {"truncated", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(cli::decode_image(c.bytes, &out, &text, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Every colour of the mode, written as a 24-bit BMP by the engine (channels widened with their
// top bits repeated) and loaded as the benchmark's background, comes back as it was; what the
// image does not cover stays 0, and what lies beyond the screen is cut.
TEST(ImageFiles, BackgroundKeepsEvery16BitColour) {
  for (bool mode565 : {false, true}) {
    ScopedColourMode mode(mode565);
    const int32_t w = 256, h = mode565 ? 256 : 128;
    auto layer = create_layer(w, h);
    for (int32_t k = 0; k < w * h; ++k) layer->data[k] = static_cast<uint16_t>(k);
    const std::vector<uint8_t> bmp = encode_bmp(*layer);
    auto bitmap = cli::load_background_from_memory(bmp, "colours.bmp", w + 3, h - 1);
    ASSERT_EQ(bitmap->width(), w + 3);
    ASSERT_EQ(bitmap->height(), h - 1);
    for (int32_t y = 0; y < h - 1; ++y) {
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(bitmap->row(y)[x], layer->data[y * w + x]) << mode565 << " " << x << "," << y;
      for (int32_t x = w; x < w + 3; ++x) ASSERT_EQ(bitmap->row(y)[x], 0) << x << "," << y;
    }
  }
  try {
    cli::load_background("/nonexistent/ground.bmp", 8, 8);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/ground.bmp: cannot open: ", 0), 0u)
        << e.what();
  }
}

// unpack writes each picture with its hot spot as a text key; pack reads it back: the 'A'
// sample set comes back byte for byte.
TEST(ImageFiles, UnpackThenPackGivesTheSetBack) {
  const std::string dir = testing::sample_dir('A');
  testing::ScratchDir out;
  testing::CliResult r = testing::run_cli({"unpack", dir + "/arab.gmx", "-o", out.path("pics")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> args = {"pack", "-e", "A", "-o", out.path("again.gmx")};
  for (int n = 1; n <= 40; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%05d.png", n);
    args.push_back(out.path("pics") + name);
  }
  r = testing::run_cli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(out.path("again.gmx")), bytes(dir + "/arab.gmx"));
}

}  // namespace
}  // namespace zsprite
