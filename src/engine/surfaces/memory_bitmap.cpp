// MemoryBitmap16: the checks of a caller's pixel memory, and its rows.
#include "zsprite/memory_bitmap.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zsprite {
namespace {

std::string size_text(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

// Only the pointer is stored, no pixels are copied, and a failed check throws before any object
// exists.
MemoryBitmap16::MemoryBitmap16(void* pixels, int32_t width, int32_t height, int32_t pitch)
    : pixels_(static_cast<unsigned char*>(pixels)), width_(width), height_(height), pitch_(pitch) {
  const std::string where = "MemoryBitmap16: ";
  if (width < 0 || height < 0)
    throw std::invalid_argument(where + "negative size " + size_text(width, height));
  // Null is accepted when either dimension is 0, so a 0x5 bitmap without memory is valid.
  if (!pixels && width > 0 && height > 0)
    throw std::invalid_argument(where + "pixels=nil for a " + size_text(width, height) + " bitmap");
  // Doubling in 64 bits keeps a width such as 1200000000 from overflowing; as width is not
  // negative here, this also refuses every negative pitch.
  if (int64_t{pitch} < int64_t{width} * 2)
    throw std::invalid_argument(where + "pitch " + std::to_string(pitch) +
                                " is less than a row of " + std::to_string(width) + " pixels (" +
                                std::to_string(int64_t{width} * 2) + " bytes)");
  // The engine reads and writes rows as uint16_t.
  if (pitch % 2 != 0)
    throw std::invalid_argument(where + "pitch " + std::to_string(pitch) +
                                " is odd: rows must start on 2-byte boundaries");
  // With an even pitch, an aligned first row keeps all later rows aligned.
  if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(uint16_t) != 0)
    throw std::invalid_argument(where + "pixels are not on a 2-byte boundary");
}

uint16_t* MemoryBitmap16::row(int32_t i) {
  if (i < 0 || i >= height_)
    throw std::out_of_range("MemoryBitmap16: row " + std::to_string(i) + " of " +
                            std::to_string(height_));
  // Reached with null only at width 0, since a row index in range means height is positive.
  if (!pixels_) return nullptr;
  // The pitch counts bytes, hence the byte pointer; row 40000 at pitch 65536 starts at 2621440000,
  // beyond int32.
  return reinterpret_cast<uint16_t*>(pixels_ + int64_t{i} * pitch_);
}

}  // namespace zsprite
