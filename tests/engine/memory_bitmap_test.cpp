// A Bitmap16 over caller memory: the window transfers write a frame into padded rows and leave
// the padding alone; bad arguments are refused with a message naming them.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "zsprite/cpu.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

constexpr uint16_t kGuard = 0xDEAD;

// Rows of `width` pixels `pad` pixels apart, with a guard row above and below, all kGuard.
struct PaddedBuffer {
  int32_t width, height, pad;
  std::vector<uint16_t> words;

  PaddedBuffer(int32_t w, int32_t h, int32_t p)
      : width(w), height(h), pad(p), words(static_cast<size_t>((w + p) * (h + 2)), kGuard) {}
  int32_t pitch_bytes() const { return (width + pad) * 2; }
  uint16_t* row0() { return words.data() + width + pad; }
  uint16_t at(int32_t c, int32_t r) const {
    return words[static_cast<size_t>((r + 1) * (width + pad) + c)];
  }
  // Every word outside the first `columns` columns of the `rows` first rows.
  bool untouched_outside(int32_t columns, int32_t rows) const {
    for (int32_t r = -1; r <= height; ++r)
      for (int32_t c = 0; c < width + pad; ++c) {
        bool written = r >= 0 && r < rows && c < columns;
        if (!written && words[static_cast<size_t>((r + 1) * (width + pad) + c)] != kGuard)
          return false;
      }
    return true;
  }
};

uint16_t& pixel(TLayer& layer, int32_t c, int32_t r) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                     r * layer.pitch)[c];
}

// A frame composited the usual way: two stamped layers at different depths, flattened.
std::unique_ptr<TLayer> composited_frame(int32_t dx, int32_t dy) {
  auto back = create_layer(dx, dy), front = create_layer(dx / 2, dy / 2);
  for (int32_t r = 0; r < dy; ++r)
    for (int32_t c = 0; c < dx; ++c) pixel(*back, c, r) = static_cast<uint16_t>(1 + r * 97 + c);
  clear_layer(front.get(), 0x7C00);
  auto scene = create_zlayer(dx, dy);
  clear_zlayer(scene.get(), 0, 0, 0);
  paste_layer2zlayer(0, 0, back.get(), 1, scene.get());
  paste_layer2zlayer(dx / 4, dy / 4, front.get(), 2, scene.get());
  auto frame = create_layer(dx, dy);
  paste_zlayer2layer(0, 0, scene.get(), frame.get());
  return frame;
}

TEST(MemoryBitmap, FrameLandsInPaddedRowsAtEveryLevel) {
  // Widths even and odd (an odd bitmap's last column is not written: transfers move pairs),
  // paddings of one pixel and of many.
  struct Case {
    int32_t width, height, pad;
  } cases[] = {{16, 9, 1}, {17, 5, 7}, {2, 3, 30}, {64, 4, 2}};
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + " pad " +
                   std::to_string(k.pad) + ", " + simd_level_name(level));
      PaddedBuffer buffer(k.width, k.height, k.pad);
      MemoryBitmap16 bitmap(buffer.row0(), k.width, k.height, buffer.pitch_bytes());
      EXPECT_EQ(bitmap.pitch(), buffer.pitch_bytes());
      auto win = create_win(bitmap);
      auto frame = composited_frame(k.width, k.height);
      paste_layer2win(frame.get(), win.get());

      const int32_t columns = k.width / 2 * 2;
      for (int32_t r = 0; r < k.height; ++r)
        for (int32_t c = 0; c < columns; ++c)
          ASSERT_EQ(buffer.at(c, r), pixel(*frame, c, r)) << "pixel " << c << "," << r;
      EXPECT_TRUE(buffer.untouched_outside(columns, k.height));

      // And back: the window's pixels read into a cleared layer.
      auto copy = create_layer(k.width, k.height);
      clear_layer(copy.get(), 0);
      paste_win2layer(win.get(), copy.get());
      for (int32_t r = 0; r < k.height; ++r)
        for (int32_t c = 0; c < columns; ++c) ASSERT_EQ(pixel(*copy, c, r), buffer.at(c, r));
    }
  }
}

TEST(MemoryBitmap, RowsAreOnePitchApart) {
  std::vector<uint16_t> words(40);
  MemoryBitmap16 bitmap(words.data(), 3, 4, 10);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bitmap.row(i), words.data() + 5 * i);
  EXPECT_THROW(bitmap.row(4), std::out_of_range);
  EXPECT_THROW(bitmap.row(-1), std::out_of_range);
}

TEST(MemoryBitmap, EmptyBitmapsNeedNoPixels) {
  auto layer = create_layer(4, 4);
  // No columns: the transfer refuses; no rows: it has nothing to write.
  MemoryBitmap16 no_columns(nullptr, 0, 5, 0);
  auto win = create_win(no_columns);
  EXPECT_THROW(paste_layer2win(layer.get(), win.get()), ELayerException);
  MemoryBitmap16 no_rows(nullptr, 5, 0, 10);
  win = create_win(no_rows);
  EXPECT_TRUE(win->rows.empty());
  paste_layer2win(layer.get(), win.get());
}

TEST(MemoryBitmap, BadArgumentsAreRefusedByName) {
  alignas(4) uint16_t words[64] = {};
  void* odd_address = reinterpret_cast<unsigned char*>(words) + 1;
  struct Case {
    void* pixels;
    int32_t width, height, pitch;
    const char* message;
  } cases[] = {
      {nullptr, 4, 2, 8, "MemoryBitmap16: pixels=nil for a 4x2 bitmap"},
      {words, -1, 2, 8, "MemoryBitmap16: negative size -1x2"},
      {words, 4, -2, 8, "MemoryBitmap16: negative size 4x-2"},
      {words, 4, 2, 7, "MemoryBitmap16: pitch 7 is less than a row of 4 pixels (8 bytes)"},
      {words, 4, 2, -8, "MemoryBitmap16: pitch -8 is less than a row of 4 pixels (8 bytes)"},
      {words, 1, 1, 0, "MemoryBitmap16: pitch 0 is less than a row of 1 pixels (2 bytes)"},
      {words, 4, 2, 9, "MemoryBitmap16: pitch 9 is odd: rows must start on 2-byte boundaries"},
      {odd_address, 4, 2, 8, "MemoryBitmap16: pixels are not on a 2-byte boundary"},
      // The largest width: twice it does not fit in 32 bits, the check must not wrap.
      {words, INT32_MAX, 1, INT32_MAX,
       "MemoryBitmap16: pitch 2147483647 is less than a row of 2147483647 pixels (4294967294 "
       "bytes)"},
  };
  for (const Case& k : cases) {
    try {
      MemoryBitmap16 bitmap(k.pixels, k.width, k.height, k.pitch);
      ADD_FAILURE() << "accepted: " << k.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), k.message);
    }
  }
}

}  // namespace
}  // namespace zsprite
