#pragma once
// Images read from files (image_files.h), turned into the writer's pictures: 5-6-5 colours,
// opacities in eighths, masks by an alpha threshold, and the hot spot an image may carry.
#include <iosfwd>
#include <optional>
#include <string>

#include "argb_image.h"
#include "zsprite/pic_writer.h"

namespace zsprite::cli {

struct SourceImage {
  std::string file;
  ArgbImage pixels;
  std::optional<Point> hot_spot;  // from the text key "hotspot" = "X,Y"
};

// False with *error = "FILE: problem" when the file cannot be read as an image or does not fit
// a picture (at most 65535 pixels a side). "-" reads standard_input.
bool read_source_image(const std::string& file, std::istream& standard_input, SourceImage* image,
                       std::string* error);

// The same from bytes in memory, in any format decode_image recognises; name stands for the
// file in the errors.
bool decode_source_image(const std::vector<uint8_t>& bytes, const std::string& name,
                         SourceImage* image, std::string* error);

// Nearest 5-6-5 colour of an 8-bit-per-channel colour (each channel rounded).
uint16_t to565(Argb colour);
// The 8-bit colour a 5-6-5 colour stands for (each channel's top bits repeated below).
Argb from565(uint16_t colour);

// 'A': straight colour and alpha rounded to eighths; alpha that rounds to 0 is transparent.
ColourPicture colour_picture(const ArgbImage& pixels);
// 'S', 'M': inside where alpha > threshold.
MaskPicture mask_picture(const ArgbImage& pixels, int threshold);

}  // namespace zsprite::cli
