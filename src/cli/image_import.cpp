// Images turned into the writer's pictures (image_import.h): decoding, the hot spot an image
// carries, 5-6-5 colours and masks by an alpha threshold.
#include "image_import.h"

#include <algorithm>
#include <charconv>

#include "colour565.h"
#include "image_files.h"
#include "input_file.h"

namespace zsprite::cli {
namespace {

// A whole number with spaces around it, or nothing.
std::optional<int> parse_int(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  // from_chars reads a leading minus but not a plus, so the plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must end exactly at the end of the text: "12a" stops at the a and gives nothing, as
  // does a number too large for int.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "X,Y" with two whole numbers, or nothing.
std::optional<Point> parse_point(const std::string& text) {
  const size_t comma = text.find(',');
  // A second comma is refused here, so "1,2,3" gives nothing rather than its first two numbers.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    return std::nullopt;
  std::optional<int> x = parse_int(std::string_view(text).substr(0, comma)),
                     y = parse_int(std::string_view(text).substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

}  // namespace

bool decode_source_image(const std::vector<uint8_t>& bytes, const std::string& name,
                         SourceImage* image, std::string* error) {
  ArgbImage loaded;
  TextKeys text;
  std::string why;
  if (!decode_image(bytes, &loaded, &text, &why)) {
    *error = name + ": " + why;
    return false;
  }
  image->file = name;
  // The caller may pass an image used before; without the reset, a file with no hotspot key would
  // keep the earlier hot spot.
  image->hot_spot.reset();
  for (const auto& [key, value] : text) {
    // An empty value counts as no hot spot, not as an error. If the key is repeated, the last
    // value that is not empty wins, but a malformed one before it still fails the whole image.
    if (key != "hotspot" || value.empty()) continue;
    image->hot_spot = parse_point(value);
    if (!image->hot_spot) {
      *error = name + ": text key hotspot '" + value + "' is not X,Y";
      return false;
    }
  }
  // The pixels move in only once the text keys have parsed. After a bad hotspot, image has the new
  // file name but still its earlier pixels.
  image->pixels = std::move(loaded);
  return true;
}

bool read_source_image(const std::string& file, std::istream& standard_input, SourceImage* image,
                       std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_input(file, standard_input, &bytes, error)) return false;
  return decode_source_image(bytes, input_name(file), image, error);
}

uint16_t to565(Argb colour) {
  return to565_nearest(static_cast<unsigned>(red(colour)), static_cast<unsigned>(green(colour)),
                       static_cast<unsigned>(blue(colour)));
}

Argb from565(uint16_t colour) {
  // Repeating the top bits makes the full range reach 255: red 31 gives 248 | 7 = 255, where the
  // shift alone would stop at 248. Red 16 gives 128 | 4 = 132.
  unsigned r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
  return argb(static_cast<int>(r << 3 | r >> 2), static_cast<int>(g << 2 | g >> 4),
              static_cast<int>(b << 3 | b >> 2));
}

ColourPicture colour_picture(const ArgbImage& pixels) {
  ColourPicture pic;
  // The casts keep only 16 bits, so neither side may exceed 65535; decode_image holds its images
  // to that.
  pic.dx = static_cast<uint16_t>(pixels.width);
  pic.dy = static_cast<uint16_t>(pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const Argb* row = pixels.row(y);
    for (int x = 0; x < pixels.width; ++x) {
      pic.colour.push_back(to565(row[x]));
      // Adding 127 before dividing rounds to the nearest eighth, from 0 to 8: alpha 15 gives 247 /
      // 255 = 0, alpha 16 gives 255 / 255 = 1, and alpha 255 gives 2167 / 255 = 8.
      pic.opacity.push_back(static_cast<uint8_t>((alpha(row[x]) * 8 + 127) / 255));
    }
  }
  return pic;
}

MaskPicture mask_picture(const ArgbImage& pixels, int threshold) {
  MaskPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width);
  pic.dy = static_cast<uint16_t>(pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const Argb* row = pixels.row(y);
    // The comparison is strict: threshold 0 takes in every pixel that is not fully transparent,
    // and 255 takes in none.
    for (int x = 0; x < pixels.width; ++x) pic.inside.push_back(alpha(row[x]) > threshold);
  }
  return pic;
}

}  // namespace zsprite::cli
