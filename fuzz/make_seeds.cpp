// Writes the seed corpus of the fuzz targets with our own picture-set writer:
//   make_seeds DIR   ->  DIR/pic_set/*, DIR/palette/*, DIR/background/* (BMPs, with Qt)
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zsprite/pic_writer.h"

#ifdef ZSPRITE_SEEDS_BMP
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#endif

namespace fs = std::filesystem;
using namespace zsprite;

namespace {

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    std::exit(1);
  }
}

// A disc with a hole and a stripe: transparent runs, fill runs and literal runs all occur.
IndexedPicture indexed(uint16_t dx, uint16_t dy, bool zero_free) {
  IndexedPicture pic{dx, dy, {}};
  for (int j = 0; j < dy; ++j)
    for (int i = 0; i < dx; ++i) {
      int cx = i - dx / 2, cy = j - dy / 2;
      int r2 = cx * cx + cy * cy, outer = (dx * dx + dy * dy) / 8;
      int16_t v = -1;
      if (r2 <= outer && r2 > outer / 9) v = static_cast<int16_t>(j % 3 == 0 ? 7 : (i * 5 + j) % 256);
      if (zero_free && v == 0) v = 1;
      pic.index.push_back(v);
    }
  return pic;
}

ColourPicture colour(uint16_t dx, uint16_t dy) {
  ColourPicture pic{dx, dy, {}, {}};
  for (int j = 0; j < dy; ++j)
    for (int i = 0; i < dx; ++i) {
      pic.colour.push_back(static_cast<uint16_t>(0xF800 + i * 64 + j));
      pic.opacity.push_back(static_cast<uint8_t>((i + j) % 9));
    }
  return pic;
}

MaskPicture mask(uint16_t dx, uint16_t dy) {
  MaskPicture pic{dx, dy, {}};
  for (int j = 0; j < dy; ++j)
    for (int i = 0; i < dx; ++i) pic.inside.push_back((i * i + j * 3) % 7 < 4);
  return pic;
}

std::vector<uint8_t> seed(uint8_t flags, int8_t x, int8_t y, std::vector<uint8_t> file) {
  std::vector<uint8_t> bytes = {flags, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 3, 2, 40, 30};
  bytes.insert(bytes.end(), file.begin(), file.end());
  return bytes;
}

#ifdef ZSPRITE_SEEDS_BMP
// A gradient with a diagonal stripe, so that every channel and row differs.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(x, y, (x + y) % 7 == 0 ? QColor(255, 255, 255)
                                                 : QColor(x * 255 / width, y * 255 / height, 90));
  return image;
}

std::vector<uint8_t> bmp_by_qimage(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) {
    std::fprintf(stderr, "QImage cannot write a BMP\n");
    std::exit(1);
  }
  return {bytes.begin(), bytes.end()};
}

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// QImage writes no 16-bit BMP: a BITMAPINFOHEADER with 5-6-5 bit fields over QImage's
// RGB16 pixels, bottom-up, or top-down with a negative height.
std::vector<uint8_t> bmp_565(const QImage& source, bool top_down) {
  QImage image = source.convertToFormat(QImage::Format_RGB16);
  int width = image.width(), height = image.height();
  int stride = (width * 2 + 3) / 4 * 4;
  uint32_t offset = 14 + 40 + 12, file_size = offset + static_cast<uint32_t>(stride * height);
  std::vector<uint8_t> out = {'B', 'M'};
  put_le(out, file_size, 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  put_le(out, 40, 4);
  put_le(out, static_cast<uint32_t>(width), 4);
  put_le(out, static_cast<uint32_t>(top_down ? -height : height), 4);
  put_le(out, 1, 2);
  put_le(out, 16, 2);
  put_le(out, 3, 4);  // BI_BITFIELDS
  put_le(out, static_cast<uint32_t>(stride * height), 4);
  for (int i = 0; i < 4; ++i) put_le(out, 0, 4);
  for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) put_le(out, mask, 4);
  for (int j = 0; j < height; ++j) {
    const uchar* row = image.constScanLine(top_down ? j : height - 1 - j);
    out.insert(out.end(), row, row + width * 2);
    out.resize(out.size() + static_cast<size_t>(stride - width * 2), 0);
  }
  return out;
}

// Each seed: colour-mode byte, layer width and height bytes, then the BMP.
void write_background_seeds(const fs::path& dir) {
  fs::create_directories(dir);
  auto save = [&](const char* name, uint8_t mode, uint8_t dx, uint8_t dy, std::vector<uint8_t> bmp) {
    std::vector<uint8_t> bytes = {mode, dx, dy};
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    write_file(dir / name, bytes);
  };
  QImage small = pattern(13, 9), wide = pattern(48, 36);
  save("rgb24_small", 0, 40, 30, bmp_by_qimage(small));
  save("rgb24_cut_565", 1, 33, 20, bmp_by_qimage(wide));
  save("indexed8", 0, 40, 30, bmp_by_qimage(wide.convertToFormat(QImage::Format_Indexed8)));
  save("mono", 1, 17, 30, bmp_by_qimage(small.convertToFormat(QImage::Format_Mono)));
  save("rgb16_bottom_up", 1, 40, 30, bmp_565(wide, false));
  save("rgb16_top_down", 0, 21, 7, bmp_565(small, true));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  fs::path root = argv[1];
  fs::create_directories(root / "pic_set");
  fs::create_directories(root / "palette");

  const std::array<std::pair<uint16_t, uint16_t>, 3> sizes = {{{5, 4}, {13, 7}, {40, 33}}};
  for (char type : std::string("ACMQSX")) {
    std::vector<EncodedPicture> pics;
    for (auto [dx, dy] : sizes) {
      EncodedPicture pic{dx, dy, static_cast<int16_t>(-dx / 2), static_cast<int16_t>(-dy), {}};
      switch (type) {
        case 'A': pic.stream = encode_a(colour(dx, dy)); break;
        case 'C': case 'X': pic.stream = encode_x(indexed(dx, dy, false)); break;
        case 'Q': pic.stream = encode_q(indexed(dx, dy, true)); break;
        case 'M': case 'S': pic.stream = encode_s(mask(dx, dy)); break;
      }
      pics.push_back(std::move(pic));
    }
    std::vector<uint8_t> file = write_pic_set(static_cast<uint8_t>(type), pics);
    write_file(root / "pic_set" / (std::string(1, type) + "_inside"), seed(0, 4, 6, file));
    write_file(root / "pic_set" / (std::string(1, type) + "_clipped_565"), seed(3, -5, 9, file));
  }

  std::array<uint16_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint16_t>(i * 0x0101 ^ 0x0820);
  std::vector<uint8_t> palette = write_palette(colours);
  write_file(root / "palette" / "full", palette);
  write_file(root / "palette" / "short", std::vector<uint8_t>(palette.begin(), palette.begin() + 100));
#ifdef ZSPRITE_SEEDS_BMP
  write_background_seeds(root / "background");
#endif
  return 0;
}
