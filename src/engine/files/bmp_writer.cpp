// Layers and bitmaps as 24-bit BMP files: the 14-byte file header, the 40-byte
// BITMAPINFOHEADER, then the rows bottom-up in blue, green, red order, each padded to 4 bytes.
#include "zsprite/bmp_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/byte_order.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

// Turns a surface of 16-bit pixels into a complete BMP image in memory and, on request, stores it
// in a file. Both encode_bmp overloads pass encode a size and a function giving the address of a
// row, so one encoder serves layers and bitmaps. The write_bmp overloads encode before the file is
// opened: a surface that encode refuses throws ELayerException with the path untouched, while file
// errors come back as false with a reason.
constexpr uint32_t file_header_bytes = 14, info_header_bytes = 40;
constexpr int32_t pixels_per_metre = 2835;  // 72 dots an inch, what viewers assume anyway

// A 5-bit or 6-bit channel as 8 bits: the top bits repeated below, so 31 or 63 becomes 255.
uint8_t widen5(unsigned c) { return static_cast<uint8_t>(c << 3 | c >> 2); }
// The top two bits fill the low two: 32 becomes 128 | 2 = 130.
uint8_t widen6(unsigned c) { return static_cast<uint8_t>(c << 2 | c >> 4); }

// The file of width x height pixels whose row y (0 = top) row_of gives.
std::vector<uint8_t> encode(int32_t width, int32_t height,
                            const std::function<const uint16_t*(int32_t)>& row_of) {
  if (width <= 0 || height <= 0)
    throw ELayerException("encode_bmp: a surface of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels makes no image");
  // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets (15 + 3) / 4 * 4 = 16. In 64
  // bits the sizes cannot wrap before the limit test.
  const uint64_t row_bytes = (uint64_t{3} * static_cast<uint64_t>(width) + 3) / 4 * 4;
  const uint64_t pixel_bytes = row_bytes * static_cast<uint64_t>(height);
  const uint64_t file_bytes = file_header_bytes + info_header_bytes + pixel_bytes;
  // Past this test the casts of file_bytes and pixel_bytes to the header's 32-bit fields lose
  // nothing.
  if (file_bytes > UINT32_MAX)
    throw ELayerException("encode_bmp: " + std::to_string(width) + "x" + std::to_string(height) +
                          " pixels do not fit a BMP file (4 GiB)");

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(file_bytes));
  out.push_back('B');
  out.push_back('M');
  detail::put_le32(out, static_cast<uint32_t>(file_bytes));
  detail::put_le32(out, 0);  // reserved
  detail::put_le32(out, file_header_bytes + info_header_bytes);
  detail::put_le32(out, info_header_bytes);
  detail::put_le32(out, static_cast<uint32_t>(width));
  detail::put_le32(out, static_cast<uint32_t>(height));  // positive: bottom-up
  detail::put_le16(out, 1);                              // planes
  detail::put_le16(out, 24);                             // bits a pixel
  detail::put_le32(out, 0);                              // no compression
  detail::put_le32(out, static_cast<uint32_t>(pixel_bytes));
  detail::put_le32(out, pixels_per_metre);
  detail::put_le32(out, pixels_per_metre);
  detail::put_le32(out, 0);  // no palette
  detail::put_le32(out, 0);

  const bool six_bit_green = rgb565;
  const size_t padding =
      static_cast<size_t>(row_bytes - uint64_t{3} * static_cast<uint64_t>(width));
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint16_t* row = row_of(y);
    for (int32_t x = 0; x < width; ++x) {
      const unsigned p = row[x];
      out.push_back(widen5(p & 0x1F));
      if (six_bit_green) {
        out.push_back(widen6((p >> 5) & 0x3F));
        out.push_back(widen5(p >> 11));
      } else {
        // The masks drop bit 15, which belongs to no channel in 5-5-5.
        out.push_back(widen5((p >> 5) & 0x1F));
        out.push_back(widen5((p >> 10) & 0x1F));
      }
    }
    out.insert(out.end(), padding, 0);
  }
  return out;
}

bool write_file(const std::vector<uint8_t>& bytes, const std::string& path, std::string* why) {
  // Cleared so that a failure that sets no errno is reported as EIO, not as some earlier error.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved here because fclose may change errno.
  int error = errno;
  // Buffered bytes may reach the disk only at fclose, so its failure counts too; an earlier error
  // is kept.
  if (file && std::fclose(file) != 0 && written) written = false, error = errno;
  if (written) return true;
  // Removes the partial file; if fopen failed, whatever is at the path stays.
  if (file) std::remove(path.c_str());
  if (why) *why = path + ": " + std::strerror(error ? error : EIO);
  return false;
}

}  // namespace

std::vector<uint8_t> encode_bmp(const TLayer& layer) {
  return encode(layer.dx, layer.dy, [&layer](int32_t y) {
    // The pitch counts bytes, so the row offset is added to a byte pointer.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(layer.data) +
                                             int64_t{y} * layer.pitch);
  });
}

std::vector<uint8_t> encode_bmp(Bitmap16& bitmap) {
  return encode(bitmap.width(), bitmap.height(),
                [&bitmap](int32_t y) -> const uint16_t* { return bitmap.row(y); });
}

bool write_bmp(const TLayer& layer, const std::string& path, std::string* why) {
  return write_file(encode_bmp(layer), path, why);
}

bool write_bmp(Bitmap16& bitmap, const std::string& path, std::string* why) {
  return write_file(encode_bmp(bitmap), path, why);
}

}  // namespace zsprite
