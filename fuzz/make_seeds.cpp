// Writes the seed corpus of the fuzz targets with our own picture-set writer:
//   make_seeds DIR   ->  DIR/pic_set/*, DIR/transformed_draw/*, DIR/palette/*,
//                        DIR/font/*, DIR/text_layout/*,
//                        DIR/background/* (BMPs, with Qt),
//                        DIR/pack_image/* (PNG, BMP, GIF with the pack settings, with Qt)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_font.h"
#include "zsprite/pic_writer.h"
#include "zsprite/text.h"

#ifdef ZSPRITE_SEEDS_BMP
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#endif

namespace fs = std::filesystem;
using namespace zsprite;

namespace {

// Testing the stream after the write catches a failed open as well as a failed write, since a
// stream that never opened stays in its failed state. Either one ends the whole run with status 1.
// Parent directories are not made here, so each caller creates them first.
void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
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
      // Both radii are compared as squares, which avoids roots. For 13 x 7, outer is (169 + 49) /
      // 8 = 27 and the hole reaches 27 / 9 = 3, so the pixels with r2 from 4 to 27 are painted and
      // the others stay -1, transparent.
      int r2 = cx * cx + cy * cy, outer = (dx * dx + dy * dy) / 8;
      int16_t v = -1;
      if (r2 <= outer && r2 > outer / 9)
        v = static_cast<int16_t>(j % 3 == 0 ? 7 : (i * 5 + j) % 256);
      // The sum i * 5 + j gives index 0 at multiples of 256, as at i = 51, j = 1, and zero_free
      // turns that into 1. The largest size main uses, 40 x 33, reaches only 227, so this matters
      // once wider pictures are added.
      if (zero_free && v == 0) v = 1;
      pic.index.push_back(v);
    }
  return pic;
}

// Opacity runs through 0 to 8 along the diagonals, so clear, partial and full pixels lie next to
// each other. The colour is cut to 16 bits: from column 32 on the sum passes 0xFFFF and wraps, so
// i = 32, j = 0 gives 0.
ColourPicture colour(uint16_t dx, uint16_t dy) {
  ColourPicture pic{dx, dy, {}, {}};
  for (int j = 0; j < dy; ++j)
    for (int i = 0; i < dx; ++i) {
      pic.colour.push_back(static_cast<uint16_t>(0xF800 + i * 64 + j));
      pic.opacity.push_back(static_cast<uint8_t>((i + j) % 9));
    }
  return pic;
}

// The squares make runs of uneven length: row 0 begins in, in, out, in, in, out, in. The term j *
// 3 shifts the remainders from row to row, and the pattern repeats after seven columns and seven
// rows.
MaskPicture mask(uint16_t dx, uint16_t dy) {
  MaskPicture pic{dx, dy, {}};
  for (int j = 0; j < dy; ++j)
    for (int i = 0; i < dx; ++i) pic.inside.push_back((i * i + j * 3) % 7 < 4);
  return pic;
}

// Builds the seven placement bytes that read_placement in pic_set_fuzz.cpp takes apart, so the two
// must change together. Bit 0 of flags picks 5-6-5 and bit 1 turns the clip on. The target doubles
// x and y, so -5 draws at -10. The clip bytes survive its remainders unchanged: 40 % (61 - 3 + 1)
// is 40 and 30 % (47 - 2 + 1) is 30.
std::vector<uint8_t> seed(uint8_t flags, int8_t x, int8_t y, std::vector<uint8_t> file) {
  std::vector<uint8_t> bytes = {flags, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 3, 2, 40,
                                30};
  bytes.insert(bytes.end(), file.begin(), file.end());
  return bytes;
}

// Low byte first whatever the host's order: 0x20AC in two bytes becomes AC 20. Bits above the
// requested bytes are dropped, and bytes may be at most 4, as a larger shift would exceed the
// width of value.
void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// transformed_draw seeds: flags, x, y, clip, matrix kind, four 32-bit entries, the source
// rectangle as four 16-bit values, opacity and modulation, then the set.
std::vector<uint8_t> transformed_seed(uint8_t flags, int8_t x, int8_t y,
                                      std::array<int32_t, 4> matrix, std::array<int16_t, 4> source,
                                      uint8_t opacity, std::array<uint8_t, 3> modulate,
                                      const std::vector<uint8_t>& file) {
  // These 8 bytes, 16 of matrix, 8 of source rectangle, 1 of opacity and 3 of modulation put the
  // set at byte 36.
  std::vector<uint8_t> bytes = {
      flags, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 2, 3, 30, 22, 0};
  // The casts keep the two's complement pattern, so -65536 is stored as 00 00 FF FF.
  for (int32_t entry : matrix) put_le(bytes, static_cast<uint32_t>(entry), 4);
  for (int16_t value : source) put_le(bytes, static_cast<uint16_t>(value), 2);
  bytes.push_back(opacity);
  bytes.insert(bytes.end(), modulate.begin(), modulate.end());
  bytes.insert(bytes.end(), file.begin(), file.end());
  return bytes;
}

// Per encoding: a flip in 5-6-5 through a clip, a 2x scale of a source rectangle, and a turn
// of about 33 degrees at 1.5x (colour encodings also at opacity 16 and modulated).
void write_transformed_seeds(const fs::path& dir, char type, const std::vector<uint8_t>& file) {
  // Sets of type 'M' and 'S' refuse opacity and modulation, so their seeds keep the neutral
  // values, 32 and 255, and still reach the drawing code.
  const bool colour = type != 'M' && type != 'S';
  const std::string letter(1, type);
  // Matrix entries count 65536 as 1, so -65536 on the diagonal mirrors both axes.
  write_file(
      dir / (letter + "_flip_565"),
      transformed_seed(3, 18, 20, {-65536, 0, 0, -65536}, {0, 0, 0, 0}, 32, {255, 255, 255}, file));
  // The matrix maps destination to picture, so 32768, one half, draws at twice the size.
  write_file(dir / (letter + "_scale_source"),
             transformed_seed(0, 10, 24, {32768, 0, 0, 32768}, {1, 1, 9, 5}, colour ? 20 : 32,
                              {255, 255, 255}, file));
  // 36635 / 65536 is about 0.559 and 23791 / 65536 about 0.363. Their length is about 0.667, the
  // inverse of 1.5, and their ratio is the tangent of about 33 degrees.
  write_file(
      dir / (letter + "_rotate"),
      transformed_seed(
          0, 16, 14, {36635, 23791, -23791, 36635}, {0, 0, 0, 0}, colour ? 16 : 32,
          colour ? std::array<uint8_t, 3>{255, 96, 40} : std::array<uint8_t, 3>{255, 255, 255},
          file));
}

#ifdef ZSPRITE_SEEDS_BMP
// A gradient with a diagonal stripe, so that every channel and row differs.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(
          x, y,
          (x + y) % 7 == 0 ? QColor(255, 255, 255) : QColor(x * 255 / width, y * 255 / height, 90));
  return image;
}

// The buffer writes into bytes, so bytes is declared first and outlives it. A failed save ends the
// run instead of leaving an empty seed.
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

// QImage writes no 16-bit BMP: a BITMAPINFOHEADER with 5-6-5 bit fields over QImage's
// RGB16 pixels, bottom-up, or top-down with a negative height.
std::vector<uint8_t> bmp_565(const QImage& source, bool top_down) {
  QImage image = source.convertToFormat(QImage::Format_RGB16);
  int width = image.width(), height = image.height();
  // BMP rows are padded to a multiple of four bytes: a width of 13 needs 26 bytes and takes 28.
  int stride = (width * 2 + 3) / 4 * 4;
  // The three channel masks stand between the 40-byte header and the pixels, so the pixels begin
  // at byte 66.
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
  // Horizontal and vertical resolution, colours used and important colours, all left at 0.
  for (int i = 0; i < 4; ++i) put_le(out, 0, 4);
  for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) put_le(out, mask, 4);
  for (int j = 0; j < height; ++j) {
    // A positive height means the bottom row is stored first, so the rows are read in reverse
    // unless top_down is set. Only width * 2 bytes are copied, because the image's own row padding
    // need not match the file's.
    const uchar* row = image.constScanLine(top_down ? j : height - 1 - j);
    out.insert(out.end(), row, row + width * 2);
    out.resize(out.size() + static_cast<size_t>(stride - width * 2), 0);
  }
  return out;
}

std::vector<uint8_t> encoded_by_qimage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) {
    std::fprintf(stderr, "QImage cannot write %s\n", format);
    std::exit(1);
  }
  return {bytes.begin(), bytes.end()};
}

// Qt writes no GIF: a GIF89a of 4 colours whose LZW codes are all literals, a clear code
// before the table would grow past 3-bit codes.
std::vector<uint8_t> gif(int width, int height, bool transparent) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put_le(out, static_cast<uint32_t>(width), 2);
  put_le(out, static_cast<uint32_t>(height), 2);
  // In 0x81 the high bit announces a global table and the low three bits, 1, give its size as 2 to
  // the power 1 + 1.
  out.insert(out.end(), {0x81, 0, 0});  // global table of 4 colours
  out.insert(out.end(), {0, 0, 0, 255, 0, 0, 0, 200, 80, 250, 250, 250});
  if (transparent) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 0, 0});  // colour 0 transparent
  out.push_back(0x2C);
  put_le(out, 0, 4);
  put_le(out, static_cast<uint32_t>(width), 2);
  put_le(out, static_cast<uint32_t>(height), 2);
  out.push_back(0);
  out.push_back(2);  // minimum code size: clear = 4, end = 5, codes 3 bits wide
  std::vector<uint8_t> codes;
  uint32_t bits = 0;
  int count = 0;
  // Packs 3-bit codes from the lowest bit up and emits each full byte, so fewer than 8 bits wait
  // between calls. The codes 4, 0, 1 make 4 + (1 << 6) = 0x44, with one bit carried over.
  auto put = [&](uint32_t code) {
    bits |= code << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8)
      codes.push_back(static_cast<uint8_t>(bits));
  };
  for (int i = 0; i < width * height; ++i) {
    // After a clear, the first pixel adds no table entry and the second adds entry 6. Clearing
    // every two pixels therefore stops the decoder from widening its codes, which put always
    // writes with 3 bits.
    if (i % 2 == 0) put(4);
    put(static_cast<uint32_t>((i % width + i / width) % 4));
  }
  put(5);
  // The end code rarely finishes on a byte boundary, so the remaining bits go out in a last byte
  // filled up with zeros.
  if (count > 0) codes.push_back(static_cast<uint8_t>(bits));
  // GIF data travels in blocks of at most 255 bytes, each led by its length. The zero byte after
  // the loop ends the chain and 0x3B ends the file.
  for (size_t at = 0; at < codes.size(); at += 255) {
    size_t n = std::min<size_t>(255, codes.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<long>(at),
               codes.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// pack_image seeds: encoding, threshold and flags bytes, then an image file.
void write_pack_image_seeds(const fs::path& dir) {
  fs::create_directories(dir);
  // The three bytes are read by pack_image_fuzz.cpp: encoding is an index into "ACMQSX", bit 0 of
  // flags turns dithering on, and bit 1 makes the palette from the image.
  auto save = [&](const std::string& name, uint8_t encoding, uint8_t threshold, uint8_t flags,
                  const std::vector<uint8_t>& image) {
    std::vector<uint8_t> bytes = {encoding, threshold, flags};
    bytes.insert(bytes.end(), image.begin(), image.end());
    write_file(dir / name, bytes);
  };
  QImage alpha(12, 9, QImage::Format_ARGB32);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      alpha.setPixel(x, y, qRgba(x * 20, y * 28, 200 - x * 9, (x * 23 + y * 5) % 256));
  // The hot spot text has to be set before encoding, since it travels as PNG text inside the
  // bytes.
  alpha.setText("hotspot", "4,8");
  const std::vector<uint8_t> png = encoded_by_qimage(alpha, "PNG");
  const std::vector<uint8_t> indexed =
      encoded_by_qimage(pattern(10, 7).convertToFormat(QImage::Format_Indexed8), "PNG");
  // The same PNG goes through all six encodings. Index 3, 'Q', also gets flags 3, so dithering and
  // a palette made from the image are tried together.
  for (uint8_t e = 0; e < 6; ++e)
    save(std::string("png_") + "ACMQSX"[e], e, 127, e == 3 ? 3 : 0, png);
  save("png_indexed_X", 5, 0, 2, indexed);
  save("bmp_C", 1, 0, 1, bmp_by_qimage(pattern(9, 5)));
  save("bmp16_Q", 3, 0, 0, bmp_565(pattern(7, 6), true));
  save("gif_X", 5, 0, 2, gif(6, 5, true));
  save("gif_S", 4, 127, 0, gif(5, 3, false));
}

// Each seed: colour-mode byte, layer width and height bytes, then the BMP.
void write_background_seeds(const fs::path& dir) {
  fs::create_directories(dir);
  auto save = [&](const char* name, uint8_t mode, uint8_t dx, uint8_t dy,
                  std::vector<uint8_t> bmp) {
    std::vector<uint8_t> bytes = {mode, dx, dy};
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    write_file(dir / name, bytes);
  };
  // One picture is smaller than the target's 40 x 30 bitmap in both directions and the other
  // larger, so both cases are seeded.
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

// The font target: a flags byte, then the fuzz font's file (and one with more kerning); the
// layout target: three bytes of settings, then strings well-formed and ill-formed.
void write_text_seeds(const fs::path& root) {
  fs::create_directories(root / "font");
  fs::create_directories(root / "text_layout");
  std::vector<uint8_t> font = write_font(fuzz_font::font_file());
  // As font_fuzz.cpp reads them, bit 0 is the colour mode, the next two bits index "ACQX" and the
  // upper five are the opacity. The four values cover each encoding once: 0x85 means 5-6-5, 'Q'
  // and opacity 16, and 0x46 means 'X' and opacity 8. File names carry the value in decimal, so
  // 0x85 becomes fixture_133.
  for (uint8_t flags : {0x00, 0x03, 0x85, 0x46}) {
    std::vector<uint8_t> bytes{flags};
    bytes.insert(bytes.end(), font.begin(), font.end());
    write_file(root / "font" / ("fixture_" + std::to_string(flags)), bytes);
  }
  const std::pair<const char*, std::string> texts[] = {
      {"ascii", "ABBA CAFE? HEAD BEEF"},
      {"latin1_euro", "\xC3\xA9\xE2\x82\xAC A\xC3\xA9 ?A"},
      {"ill_formed", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80"},
      {"lines", "ABC DEF\nGH  ABBA\n\nCC"},
      {"missing", "\xE4\xB8\x80Z\x7F\xF0\x9F\x98\x80"},
  };
  // n varies all three settings of text_layout_fuzz.cpp. The second byte less 16 is the wrapping
  // width, giving 0, 11, 22, 33 and 44. For n = 3 the first byte is 9, which selects 5-6-5 and
  // encoding 'A', and the third selects the flipped draw.
  uint8_t n = 0;
  for (const auto& [name, text] : texts) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(n * 3), static_cast<uint8_t>(16 + n * 11), n};
    bytes.insert(bytes.end(), text.begin(), text.end());
    write_file(root / "text_layout" / name, bytes);
    ++n;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  fs::path root = argv[1];
  fs::create_directories(root / "pic_set");
  fs::create_directories(root / "palette");
  fs::create_directories(root / "transformed_draw");

  const std::array<std::pair<uint16_t, uint16_t>, 3> sizes = {{{5, 4}, {13, 7}, {40, 33}}};
  for (char type : std::string("ACMQSX")) {
    std::vector<EncodedPicture> pics;
    for (auto [dx, dy] : sizes) {
      // The offsets put the hot spot at the middle of the bottom edge. The division rounds toward
      // zero, so a width of 13 gives -6.
      EncodedPicture pic{dx, dy, static_cast<int16_t>(-dx / 2), static_cast<int16_t>(-dy), {}};
      switch (type) {
        case 'A': pic.stream = encode_a(colour(dx, dy)); break;
        // 'C' shares its stream with 'X', and 'M' with 'S'. Only the type letter handed to
        // write_pic_set tells the sets apart.
        case 'C':
        case 'X': pic.stream = encode_x(indexed(dx, dy, false)); break;
        case 'Q': pic.stream = encode_q(indexed(dx, dy, true)); break;
        case 'M':
        case 'S': pic.stream = encode_s(mask(dx, dy)); break;
      }
      pics.push_back(std::move(pic));
    }
    std::vector<uint8_t> file = write_pic_set(static_cast<uint8_t>(type), pics);
    write_file(root / "pic_set" / (std::string(1, type) + "_inside"), seed(0, 4, 6, file));
    write_file(root / "pic_set" / (std::string(1, type) + "_clipped_565"), seed(3, -5, 9, file));
    write_transformed_seeds(root / "transformed_draw", type, file);
  }

  std::array<uint16_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = static_cast<uint16_t>(i * 0x0101 ^ 0x0820);
  std::vector<uint8_t> palette = write_palette(colours);
  write_file(root / "palette" / "full", palette);
  // A palette file that ends early, next to the full one.
  write_file(root / "palette" / "short",
             std::vector<uint8_t>(palette.begin(), palette.begin() + 100));
  write_text_seeds(root);
#ifdef ZSPRITE_SEEDS_BMP
  write_background_seeds(root / "background");
  write_pack_image_seeds(root / "pack_image");
#endif
  return 0;
}
