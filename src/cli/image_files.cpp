// Image files through stb: decoding from bytes, encoding by extension, PNG text keys (which
// stb neither reads nor writes: the chunks are found and spliced here), the 16-bit views.
#include "image_files.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "zsprite/global.h"

namespace zsprite::cli {
namespace {

constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size is tested first because std::equal reads eight bytes from the start of the input.
bool is_png(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 8 && std::equal(png_signature, png_signature + 8, bytes.begin());
}

uint32_t big_endian_32(const uint8_t* p) {
  // Widening each byte before the shift keeps a first byte of 0x80 or more out of the sign bit of
  // an int. The bytes 0, 0, 1, 44 give 300.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void put_big_endian_32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC of PNG chunks (ISO 3309, the polynomial 0xEDB88320 reflected).
uint32_t crc32(const uint8_t* data, size_t size) {
  // Built once, on the first call: entry n is the remainder of the byte n after eight single-bit
  // steps, so the loop below can take a whole byte at a time.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts with all bits set and is inverted at the end, as the PNG format requires;
  // a reader would reject the chunk without either.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Walks a PNG's chunks: a chunk whose length runs past the end of the bytes is refused before
// any decoder allocates what it claims. Collects the text keys of tEXt chunks and of iTXt
// chunks stored uncompressed. Returns the problem, or "".
std::string read_png_chunks(const std::vector<uint8_t>& bytes, TextKeys* text) {
  // Starts behind the signature. The caller has checked it with is_png(), so there are at least 8
  // bytes and the subtraction in the loop condition cannot wrap.
  size_t at = 8;
  while (bytes.size() - at >= 8) {
    // Held in 64 bits so that adding 12 cannot wrap: in 32 bits a claimed length of 0xFFFFFFFF
    // would become 11 and pass the check below.
    const uint64_t length = big_endian_32(&bytes[at]);
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    // The 12 bytes are the length, the type and the CRC around the data. Passing this test keeps
    // `at` within the input after the step at the loop's end, and makes the data pointer below
    // valid even for an empty chunk.
    if (length + 12 > bytes.size() - at)
      return "PNG chunk '" + type + "' at byte " + std::to_string(at) + " claims " +
             std::to_string(length) + " bytes, more than the file holds";
    const char* data = reinterpret_cast<const char*>(&bytes[at + 8]);
    const std::string body(data, static_cast<size_t>(length));
    const size_t nul = body.find('\0');
    // The first NUL separates key and text; a tEXt chunk without one is skipped, not reported.
    if (type == "tEXt" && nul != std::string::npos) {
      text->emplace_back(body.substr(0, nul), body.substr(nul + 1));
    } else if (type == "iTXt" && nul != std::string::npos && nul + 2 < body.size() &&
               body[nul + 1] == 0) {
      // keyword NUL, compressed flag 0, method, language NUL, translated keyword NUL, text
      const size_t language_end = body.find('\0', nul + 3);
      const size_t translated_end =
          language_end == std::string::npos ? language_end : body.find('\0', language_end + 1);
      // If either of the two later NULs is absent, the position is npos and the key is dropped
      // without failing the image.
      if (translated_end != std::string::npos)
        text->emplace_back(body.substr(0, nul), body.substr(translated_end + 1));
    }
    // Whatever follows the end chunk is not examined.
    if (type == "IEND") break;
    at += 12 + static_cast<size_t>(length);
  }
  return "";
}

// A tEXt chunk of the key and its text.
void append_text_chunk(std::vector<uint8_t>& out, const std::string& key, const std::string& text) {
  // The type is put in front of the data because the CRC covers both, but not the length field.
  std::vector<uint8_t> chunk = {'t', 'E', 'X', 't'};
  chunk.insert(chunk.end(), key.begin(), key.end());
  chunk.push_back(0);
  chunk.insert(chunk.end(), text.begin(), text.end());
  // The length counts the data without the four type bytes: key "Title" and text "Hi" make a chunk
  // of 12 bytes and a length of 8.
  put_big_endian_32(out, static_cast<uint32_t>(chunk.size() - 4));
  out.insert(out.end(), chunk.begin(), chunk.end());
  put_big_endian_32(out, crc32(chunk.data(), chunk.size()));
}

// The callback for stb's writers, with the target vector as context. It appends, since a writer
// may hand over its output in several pieces.
void append_to_vector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Red, green and blue bytes of each pixel, or red, green, blue and alpha.
std::vector<uint8_t> channels(const ArgbImage& image, bool with_alpha) {
  std::vector<uint8_t> out;
  out.reserve(image.pixels.size() * (with_alpha ? 4 : 3));
  for (Argb c : image.pixels) {
    out.push_back(static_cast<uint8_t>(red(c)));
    out.push_back(static_cast<uint8_t>(green(c)));
    out.push_back(static_cast<uint8_t>(blue(c)));
    if (with_alpha) out.push_back(static_cast<uint8_t>(alpha(c)));
  }
  return out;
}

// 67108864 pixels, for example 8192 x 8192, which still passes because decode_image() refuses only
// what is above the limit.
size_t pixel_limit = size_t{1} << 26;

}  // namespace

size_t decoded_pixel_limit() { return pixel_limit; }
void set_decoded_pixel_limit(size_t pixels) { pixel_limit = pixels; }

const char* const writable_image_extensions = ".png, .bmp, .jpg, .ppm, .tga";

// Checks run from cheap to costly: chunk lengths, input size, dimensions from the header, then the
// decoding itself. On failure *image is left as it was, but *text may already hold keys read from
// the chunks.
bool decode_image(const std::vector<uint8_t>& bytes, ArgbImage* image, TextKeys* text,
                  std::string* why) {
  text->clear();
  if (is_png(bytes)) {
    if (std::string problem = read_png_chunks(bytes, text); !problem.empty()) {
      *why = problem;
      return false;
    }
  }
  // stb takes the length as an int, so a larger size must be stopped before the cast below.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    *why = "larger than 2 GiB, more than an image read here can be";
    return false;
  }
  const auto* data = bytes.data();
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, components = 0;
  // Reads the dimensions without decoding the pixels, so the two limits below apply before memory
  // for the picture is allocated.
  if (!stbi_info_from_memory(data, size, &width, &height, &components)) {
    const char* reason = stbi_failure_reason();
    *why = std::string("not an image that can be read (") + (reason ? reason : "unknown format") +
           "; PNG, BMP, JPEG, GIF, TGA, PNM and PSD are)";
    return false;
  }
  if (width > 0xFFFF || height > 0xFFFF) {
    *why = std::to_string(width) + "x" + std::to_string(height) +
           " is larger than a picture can be (65535 pixels a side)";
    return false;
  }
  // Multiplied in 64 bits: two sides of 65535 give 4294836225, more than a 32-bit int can hold.
  if (uint64_t(width) * uint64_t(height) > pixel_limit) {
    *why = std::to_string(width) + "x" + std::to_string(height) + " is more than the " +
           std::to_string(pixel_limit) + " pixels an image read here may have";
    return false;
  }
  // Asking for 4 channels gives every format the same layout; a file without alpha gets 255 there.
  // `components` still reports what the file itself has.
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &components, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    *why = std::string("cannot be decoded: ") + (reason ? reason : "unknown reason");
    return false;
  }
  *image = ArgbImage(width, height);
  const stbi_uc* p = pixels;
  for (Argb& c : image->pixels) {
    c = argb(p[0], p[1], p[2], p[3]);
    p += 4;
  }
  // The buffer belongs to stb and has been copied into *image by now, so it goes back through
  // stb's own function.
  stbi_image_free(pixels);
  return true;
}

// The result is a name encode_image() knows, or empty for an unknown suffix: "a.JPEG" gives "jpg",
// "a.gif" gives "". A name without a suffix gets "png".
std::string image_format_for(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  const size_t slash = file_name.rfind('/');
  // A dot before the last slash belongs to a directory, so "out.v2/chart" counts as having no
  // suffix.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "png";
  std::string suffix = file_name.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char can hold for bytes beyond ASCII,
  // hence the cast to unsigned char.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == "jpeg") return "jpg";
  for (const char* known : {"png", "bmp", "jpg", "ppm", "tga"})
    if (suffix == known) return suffix;
  return "";
}

// Alpha and the text keys reach PNG output only; the other formats store the colour channels as
// they are and drop both.
bool encode_image(const ArgbImage& image, const std::string& format, std::vector<uint8_t>* bytes,
                  std::string* error, const TextKeys& text) {
  bytes->clear();
  if (image.width <= 0 || image.height <= 0) {
    *error = "an image cannot be empty";
    return false;
  }
  const int w = image.width, h = image.height;
  int ok = 0;
  if (format == "png") {
    // One pixel that is not fully opaque is enough for an RGBA file; an opaque image is stored as
    // RGB.
    const bool with_alpha = std::any_of(image.pixels.begin(), image.pixels.end(),
                                        [](Argb c) { return alpha(c) != 255; });
    const int components = with_alpha ? 4 : 3;
    const std::vector<uint8_t> raw = channels(image, with_alpha);
    std::vector<uint8_t> png;
    ok = stbi_write_png_to_func(append_to_vector, &png, w, h, components, raw.data(),
                                w * components);
    // The text chunks right after the header chunk (8 bytes of signature, 25 of IHDR).
    if (ok && png.size() > 33) {
      // The finished PNG is cut at byte 33 and the keys are put in between, which leaves IHDR as
      // the first chunk, as the format demands, and needs no change to the chunks around them.
      bytes->assign(png.begin(), png.begin() + 33);
      for (const auto& [key, value] : text) append_text_chunk(*bytes, key, value);
      bytes->insert(bytes->end(), png.begin() + 33, png.end());
    }
  } else if (format == "ppm") {
    // A binary PPM is this short text header followed by the raw RGB bytes, so no encoder is
    // needed and this branch cannot fail.
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    bytes->assign(header.begin(), header.end());
    const std::vector<uint8_t> raw = channels(image, false);
    bytes->insert(bytes->end(), raw.begin(), raw.end());
    ok = 1;
  } else {
    const std::vector<uint8_t> raw = channels(image, false);
    if (format == "bmp")
      ok = stbi_write_bmp_to_func(append_to_vector, bytes, w, h, 3, raw.data());
    else if (format == "jpg")
      ok = stbi_write_jpg_to_func(append_to_vector, bytes, w, h, 3, raw.data(), 90);
    else if (format == "tga")
      ok = stbi_write_tga_to_func(append_to_vector, bytes, w, h, 3, raw.data());
    else {
      *error = "no image format '" + format + "' is written (" + writable_image_extensions + ")";
      return false;
    }
  }
  if (!ok) {
    *error = "the " + format + " encoder failed";
    // The encoder may have appended part of a file before failing; the caller gets an empty vector
    // instead.
    bytes->clear();
    return false;
  }
  return true;
}

// Widens the engine's 16-bit pixels to 8 bits a channel, reading them as 5-6-5 or 5-5-5 by the
// global rgb565 at the time of the call.
ArgbImage viewable(Bitmap16& bitmap) {
  ArgbImage image(bitmap.width(), bitmap.height());
  const bool mode565 = rgb565;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    const uint16_t* row = bitmap.row(y);
    Argb* out = image.row(y);
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      const unsigned c = row[x];
      // Shifts bind tighter than the mask. In 5-5-5 mode the mask removes the unused top bit,
      // while in 5-6-5 the shift by 11 leaves just the five red bits.
      const unsigned r = mode565 ? c >> 11 : c >> 10 & 31, b = c & 31;
      const unsigned g = mode565 ? c >> 5 & 63 : c >> 5 & 31;
      // The top bits are repeated in the low ones so that the full range is reached: 63 becomes
      // 252 + 3 = 255, where a plain shift would stop at 252. Five-bit 31 likewise gives 248 + 7 =
      // 255.
      const unsigned g8 = mode565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
      out[x] = argb(static_cast<int>(r << 3 | r >> 2), static_cast<int>(g8),
                    static_cast<int>(b << 3 | b >> 2));
    }
  }
  return image;
}

// The pixel storage is a base of its own because it must exist before MemoryBitmap16 is given a
// pointer into it. Negative sides count as 0 for the storage, and the last argument is the row
// length in bytes, two for each pixel.
OwnedBitmap16::OwnedBitmap16(int32_t width, int32_t height)
    : PixelWords{std::vector<uint16_t>(static_cast<size_t>(std::max(width, 0)) *
                                       static_cast<size_t>(std::max(height, 0)))},
      MemoryBitmap16(words.empty() ? nullptr : words.data(), width, height,
                     std::max(width, 0) * 2) {}

// The bitmap has the size asked for, whatever the image's: a larger image is cropped at the right
// and bottom, a smaller one leaves the remainder at 0, black. Unlike decode_image(), failure is
// thrown, with `name` in front of the reason.
std::unique_ptr<Bitmap16> load_background_from_memory(const std::vector<uint8_t>& bytes,
                                                      const std::string& name, int32_t width,
                                                      int32_t height) {
  ArgbImage loaded;
  TextKeys text;
  std::string why;
  if (!decode_image(bytes, &loaded, &text, &why)) throw std::runtime_error(name + ": " + why);
  auto bitmap = std::make_unique<OwnedBitmap16>(width, height);
  const bool mode565 = rgb565;
  for (int32_t y = 0; y < std::min(height, loaded.height); ++y) {
    const Argb* in = loaded.row(y);
    uint16_t* out = bitmap->row(y);
    for (int32_t x = 0; x < std::min(width, loaded.width); ++x) {
      // A translucent pixel is taken over black, as a premultiplied copy would leave it.
      const unsigned a = static_cast<unsigned>(alpha(in[x]));
      // Scales by alpha with rounding: a value of 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100. Opaque pixels keep their value.
      auto over_black = [a](int v) { return (static_cast<unsigned>(v) * a + 127) / 255; };
      const unsigned r = over_black(red(in[x])), g = over_black(green(in[x])),
                     b = over_black(blue(in[x]));
      // The low bits are cut off here, unlike the rounding in to565_nearest(): a red of 7 becomes
      // level 0, where that function gives 1.
      out[x] = static_cast<uint16_t>(mode565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                             : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
  }
  return bitmap;
}

std::unique_ptr<Bitmap16> load_background(const std::string& file_name, int32_t width,
                                          int32_t height) {
  std::ifstream file(file_name, std::ios::binary);
  if (!file)
    throw std::runtime_error(file_name + ": cannot open: " + std::strerror(errno));
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error(file_name + ": cannot read: " + std::strerror(errno));
  return load_background_from_memory(bytes, file_name, width, height);
}

}  // namespace zsprite::cli
