// pack's image path on fuzzed bytes: the image decoder (stb's PNG, BMP, GIF, JPEG, ... readers,
// recognised from the bytes, and our PNG chunk walk for the hot spot's text key), then the palette and the encoder of the encoding the first byte picks. Every
// stream made must load: the loader refusing pack's own output is a finding.
//   byte 0: encoding (mod 6)   byte 1: --threshold   byte 2: bit 0 --dither, bit 1 make the
//   palette from the image (else a fixed one)        the rest: the image file
#include <cstdlib>

#include "image_files.h"
#include "image_import.h"
#include "quantize.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

// A header may claim an image of up to the pixel limit, which is then allocated and filled:
// a million pixels keep each input quick.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zsprite::cli::set_decoded_pixel_limit(size_t{1} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zsprite;
  if (size < 3) return 0;
  cli::EncodeSettings settings;
  settings.encoding = "ACMQSX"[data[0] % 6];
  settings.threshold = data[1] % 255;
  settings.dither = (data[2] & 1) != 0;
  std::vector<uint8_t> file(data + 3, data + size);
  cli::SourceImage image;
  std::string error;
  if (!cli::decode_source_image(file, "fuzz", &image, &error)) return 0;

  cli::IndexPalette palette;
  palette.first = settings.encoding == 'Q' ? 1 : 0;
  palette.count = 256 - palette.first;
  for (size_t i = 0; i < 256; ++i)
    palette.colours565[i] = static_cast<uint16_t>(i * 0x0101 ^ 0x0820);
  if ((data[2] & 2) &&
      !cli::make_palette({image.pixels}, palette.first, settings.threshold, &palette, &error))
    return 0;
  EncodedPicture pic;
  pic.dx = static_cast<uint16_t>(image.pixels.width);
  pic.dy = static_cast<uint16_t>(image.pixels.height);
  pic.stream = cli::encode_picture(image.pixels, settings, palette);
  ScopedColourMode mode(true);
  if (!load_pics_from_memory(write_pic_set(static_cast<uint8_t>(settings.encoding), {pic}), "fuzz",
                             &error)) {
    std::fprintf(stderr, "pack made a set the loader refuses: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
