// Writes the seed corpus of the fuzz targets with our own picture-set writer:
//   make_seeds DIR   ->  DIR/pic_set/*, DIR/palette/*
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zsprite/pic_writer.h"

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
  return 0;
}
