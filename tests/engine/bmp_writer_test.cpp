// Layers and bitmaps saved as BMP files, read back by a small reader of the format: the
// headers, bottom-up rows padded to 4 bytes, and the 5-5-5 or 5-6-5 pixels widened so that each
// channel's top bits give the pixel back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "zsprite/bmp_writer.h"
#include "zsprite/global.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

struct Rgb {
  int r, g, b;
};

uint32_t le32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t{f[at + 3]} << 24;
}
uint16_t le16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | f[at + 1] << 8);
}

// Reads a 24-bit bottom-up BMP as a viewer would: the pixels top row first. Fails the test on
// any header field that is not what such a file holds, and on a padding byte that is not 0.
std::vector<Rgb> read_bmp(const std::vector<uint8_t>& f, int32_t* width, int32_t* height) {
  EXPECT_GE(f.size(), 54u);
  if (f.size() < 54) return {};
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(le32(f, 2), f.size()) << "file size field";
  const uint32_t offset = le32(f, 10);
  EXPECT_EQ(le32(f, 14), 40u) << "BITMAPINFOHEADER";
  *width = static_cast<int32_t>(le32(f, 18));
  *height = static_cast<int32_t>(le32(f, 22));
  EXPECT_EQ(le16(f, 26), 1) << "planes";
  EXPECT_EQ(le16(f, 28), 24) << "bits a pixel";
  EXPECT_EQ(le32(f, 30), 0u) << "compression";
  const size_t row_bytes = (size_t(*width) * 3 + 3) / 4 * 4;
  EXPECT_EQ(le32(f, 34), row_bytes * size_t(*height)) << "image size field";
  EXPECT_EQ(offset + row_bytes * size_t(*height), f.size());
  std::vector<Rgb> pixels;
  for (int32_t y = 0; y < *height; ++y) {
    const size_t row = offset + row_bytes * size_t(*height - 1 - y);  // bottom-up
    for (int32_t x = 0; x < *width; ++x) {
      const uint8_t* p = &f[row + 3 * size_t(x)];
      pixels.push_back({p[2], p[1], p[0]});
    }
    for (size_t pad = size_t(*width) * 3; pad < row_bytes; ++pad)
      EXPECT_EQ(f[row + pad], 0) << "padding of row " << y;
  }
  return pixels;
}

// Pixels that reach every channel's extremes and many values between.
uint16_t pixel_at(int32_t x, int32_t y) {
  static const uint16_t edges[] = {0x0000, 0xFFFF, 0x7FFF, 0xF800, 0x07E0, 0x001F, 0x7C00, 0x03E0};
  const uint32_t k = static_cast<uint32_t>(x * 7 + y * 13);
  return k < 8 ? edges[k] : static_cast<uint16_t>(k * 40503u);
}

// Each channel of p, its bit count in this colour mode.
struct Channels {
  unsigned r, g, b, r_bits, g_bits, b_bits;
};
Channels channels(uint16_t pixel, bool mode565) {
  const unsigned p = pixel;
  if (mode565) return {p >> 11u, (p >> 5u) & 0x3Fu, p & 0x1Fu, 5, 6, 5};
  return {(p >> 10u) & 0x1Fu, (p >> 5u) & 0x1Fu, p & 0x1Fu, 5, 5, 5};
}

void expect_widened(int got, unsigned channel, unsigned bits) {
  const unsigned top = (1u << bits) - 1;
  EXPECT_EQ(static_cast<unsigned>(got) >> (8 - bits), channel) << "top bits give it back";
  EXPECT_LT(std::abs(got - channel * 255.0 / top), 1.0) << "the same intensity";
}

TEST(BmpWriter, LayersOfEveryRowPaddingInBothColourModes) {
  for (bool mode565 : {false, true}) {
    ScopedColourMode mode(mode565);
    for (int32_t width : {1, 2, 3, 4, 5, 7, 33}) {
      for (int32_t height : {1, 3}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                     (mode565 ? " 5-6-5" : " 5-5-5"));
        auto layer = create_layer(width, height);
        clear_layer(layer.get(), 0xFFFF);  // an odd width's pad pixel stays white
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x)
            layer->data[y * layer->pitch / 2 + x] = pixel_at(x, y);
        int32_t read_width = 0, read_height = 0;
        const std::vector<Rgb> read = read_bmp(encode_bmp(*layer), &read_width, &read_height);
        ASSERT_EQ(read_width, width);
        ASSERT_EQ(read_height, height);
        ASSERT_EQ(read.size(), size_t(width * height));
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const Channels c = channels(pixel_at(x, y), mode565);
            const Rgb& got = read[size_t(y * width + x)];
            expect_widened(got.r, c.r, c.r_bits);
            expect_widened(got.g, c.g, c.g_bits);
            expect_widened(got.b, c.b, c.b_bits);
          }
      }
    }
  }
  // Full intensity is 255, and 5-5-5 leaves bit 15 out.
  ScopedColourMode mode(false);
  auto layer = create_layer(2, 1);
  layer->data[0] = 0x7FFF;
  layer->data[1] = 0x8000;
  int32_t w, h;
  const std::vector<Rgb> read = read_bmp(encode_bmp(*layer), &w, &h);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].r + read[0].g + read[0].b, 3 * 255);
  EXPECT_EQ(read[1].r + read[1].g + read[1].b, 0);
}

// A bitmap over padded rows gives the file of a layer of the same pixels.
TEST(BmpWriter, BitmapRowsGiveTheLayersFile) {
  ScopedColourMode mode(true);
  const int32_t width = 5, height = 4, pitch = (width + 3) * 2;
  std::vector<uint16_t> memory(size_t(pitch / 2 * height), 0xABCD);
  MemoryBitmap16 bitmap(memory.data(), width, height, pitch);
  auto layer = create_layer(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      bitmap.row(y)[x] = layer->data[y * layer->pitch / 2 + x] = pixel_at(x, y);
  EXPECT_EQ(encode_bmp(bitmap), encode_bmp(*layer));
}

TEST(BmpWriter, FilesAreWrittenOrNamedWithTheReason) {
  auto layer = create_layer(3, 2);
  clear_layer(layer.get(), 0x1234);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bmp_writer_test." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "layer.bmp").string();
  std::string why;
  ASSERT_TRUE(write_bmp(*layer, path, &why)) << why;
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, encode_bmp(*layer));

  const std::string missing = (dir / "no" / "such.bmp").string();
  EXPECT_FALSE(write_bmp(*layer, missing, &why));
  EXPECT_EQ(why, missing + ": No such file or directory");
  EXPECT_FALSE(write_bmp(*layer, dir.string(), nullptr));  // a directory stands there
  std::filesystem::remove_all(dir);
}

TEST(BmpWriter, SurfacesWithoutPixelsAreRefused) {
  for (auto [width, height] : {std::pair{0, 5}, std::pair{4, 0}, std::pair{0, 0}}) {
    auto layer = create_layer(width, height);
    try {
      encode_bmp(*layer);
      ADD_FAILURE() << width << "x" << height << " was encoded";
    } catch (const ELayerException& e) {
      EXPECT_EQ(std::string(e.what()), "encode_bmp: a surface of " + std::to_string(width) + "x" +
                                           std::to_string(height) + " pixels makes no image");
    }
  }
}

}  // namespace
}  // namespace zsprite
