#pragma once
// A Bitmap16 over pixels the caller owns: an SDL surface, a framebuffer mapping, a buffer of
// its own. create_win() over it lets paste_layer2win write straight into that memory.
#include <cstdint>

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// width x height 16-bit pixels, row 0 at `pixels` and each next row `pitch` bytes further on.
/// The memory is borrowed: it must outlive the bitmap and every window made over it. Rows may
/// be padded (pitch above 2 * width); the engine writes no byte of the padding.
class ZSPRITE_API MemoryBitmap16 : public Bitmap16 {
 public:
  /// Throws std::invalid_argument, naming the argument, for a negative size, null pixels for a
  /// bitmap that has some, pixels or a pitch that put a row off a 2-byte boundary, or a pitch
  /// smaller than a row (2 * width bytes). pixels may be null when width or height is 0.
  MemoryBitmap16(void* pixels, int32_t width, int32_t height, int32_t pitch);

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  /// Throws std::out_of_range for i outside 0 .. height - 1.
  uint16_t* row(int32_t i) override;

  int32_t pitch() const { return pitch_; }  ///< bytes from one row to the next
  void* pixels() const { return pixels_; }  ///< row 0

 private:
  unsigned char* pixels_;
  int32_t width_, height_, pitch_;
};

}  // namespace zsprite
