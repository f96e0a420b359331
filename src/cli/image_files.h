#pragma once
// Image files for the command line, read and written with stb (Debian's libstb): reading PNG,
// BMP, JPEG, GIF, TGA, PNM and PSD from their bytes; writing PNG (with text keys), BMP, JPEG,
// PPM and TGA chosen by the file name's extension; and the benchmark's background loader.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "argb_image.h"
#include "zsprite/memory_bitmap.h"

namespace zsprite::cli {

// A PNG's text keys (tEXt chunks: Latin-1 keyword and text), in file order.
using TextKeys = std::vector<std::pair<std::string, std::string>>;

// Decodes an image from its bytes (the format recognised from them). False with *why set to
// the decoder's reason; at most 65535 pixels a side and decoded_pixel_limit() pixels in all are
// read (a larger image is refused before anything is allocated for it, whatever its header
// claims). *text gets a PNG's text keys.
bool decode_image(const std::vector<uint8_t>& bytes, ArgbImage* image, TextKeys* text,
                  std::string* why);

// 2^26 pixels (256 MiB decoded) unless set lower (the fuzz targets do).
size_t decoded_pixel_limit();
void set_decoded_pixel_limit(size_t pixels);

// The format written for a file name's extension, lower case: "png", "bmp", "jpg" (.jpg,
// .jpeg), "ppm" or "tga"; "png" for a name without an extension ("-", /dev/stdout); "" for an
// extension of no format written.
std::string image_format_for(const std::string& file_name);
// The extensions image_format_for takes, for messages: ".png, .bmp, .jpg, .ppm, .tga".
extern const char* const writable_image_extensions;

// The image encoded in a format of image_format_for. PNG keeps the alpha channel and writes the
// text keys; BMP, JPEG (quality 90), PPM and TGA take the colours only. False with *error set
// when the encoder fails.
bool encode_image(const ArgbImage& image, const std::string& format, std::vector<uint8_t>* bytes,
                  std::string* error, const TextKeys& text = {});

// A 16-bit bitmap (5-5-5 or 5-6-5 by the colour mode in force) as opaque 8-bit colour, each
// channel's top bits repeated below.
ArgbImage viewable(Bitmap16& bitmap);

struct PixelWords {
  std::vector<uint16_t> words;
};

// A Bitmap16 that owns its pixels, all 0 at first.
class OwnedBitmap16 : private PixelWords, public MemoryBitmap16 {
 public:
  OwnedBitmap16(int32_t width, int32_t height);
};

// The benchmark's background: the image file drawn unscaled at (0, 0) onto a new width x height
// bitmap in the colour mode in force, each channel's top 5 (or 6) bits; what it does not cover
// stays 0. Throws std::runtime_error "FILE: problem" when it cannot be read.
std::unique_ptr<Bitmap16> load_background(const std::string& file_name, int32_t width,
                                          int32_t height);
// The same from bytes in memory; name stands for the file in the message.
std::unique_ptr<Bitmap16> load_background_from_memory(const std::vector<uint8_t>& bytes,
                                                      const std::string& name, int32_t width,
                                                      int32_t height);

}  // namespace zsprite::cli
