// Surface records, clearing, and the transfers between a layer and the window surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "zsprite/surfaces.h"

// The size checks below ask for more memory than exists; the sanitizer's allocator must then
// return null like the C library's, instead of stopping the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace zsprite {
namespace {

// A platform bitmap stored bottom-up, as many are: the top row lies last in memory. Rows are
// kGap pixels apart, and the gaps hold kGuard so that a write past a row's end shows.
class BottomUpBitmap : public Bitmap16 {
 public:
  static constexpr int32_t kGap = 4;
  static constexpr uint16_t kGuard = 0xDEAD;

  BottomUpBitmap(int32_t width, int32_t height, uint16_t fill)
      : width_(width),
        height_(height),
        stride_(width + kGap),
        pixels_(static_cast<size_t>(stride_) * height, kGuard) {
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) at(c, r) = fill;
  }
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  uint16_t* row(int32_t i) override {
    return pixels_.data() + static_cast<size_t>(height_ - 1 - i) * stride_;
  }
  uint16_t& at(int32_t c, int32_t r) { return row(r)[c]; }
  bool gaps_intact() {
    for (int32_t r = 0; r < height_; ++r)
      for (int32_t c = width_; c < stride_; ++c)
        if (row(r)[c] != kGuard) return false;
    return true;
  }

 private:
  int32_t width_, height_, stride_;
  std::vector<uint16_t> pixels_;
};

// Pixel (c, r) of a layer, pad pixels included (c < pitch / 2).
uint16_t& pixel(TLayer& layer, int32_t c, int32_t r) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                     r * layer.pitch)[c];
}

// Distinct values per position, with a column of zeros: transfers copy 0 like any pixel.
uint16_t pattern(int32_t c, int32_t r) {
  return c % 5 == 3 ? 0 : static_cast<uint16_t>(r * 131 + c * 7 + 1);
}

std::string message_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const ELayerException& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(SurfaceRecords, LayerRowsArePaddedToEvenWidths) {
  auto layer = create_layer(3, 2);
  EXPECT_EQ(layer->dx, 3);
  EXPECT_EQ(layer->dy, 2);
  EXPECT_EQ(layer->pitch, 8);  // four pixels a row, one of them a pad pixel
  EXPECT_NE(layer->data, nullptr);
  EXPECT_EQ(layer->clip, nullptr);

  auto empty = create_layer(0, 5);
  EXPECT_EQ(empty->pitch, 0);
  EXPECT_EQ(empty->data, nullptr);
  EXPECT_EQ(create_layer(4, 0)->data, nullptr);
}

TEST(SurfaceRecords, ZlayerRowsAreUnpadded) {
  auto zlayer = create_zlayer(5, 3);
  EXPECT_EQ(zlayer->dx, 5);
  EXPECT_EQ(zlayer->dy, 3);
  EXPECT_EQ(zlayer->pitch, 20);
  EXPECT_NE(zlayer->data, nullptr);
  EXPECT_EQ(zlayer->clip, nullptr);
  EXPECT_EQ(zlayer->field6, 1);
  EXPECT_EQ(zlayer->field7, 0);
  EXPECT_EQ(create_zlayer(0, 3)->data, nullptr);
}

// Byte counts beyond 32 bits must not wrap into a small buffer.
TEST(SurfaceRecords, HugeSizesThrowInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_THROW(create_zlayer(kMax, kMax), std::bad_alloc);
  EXPECT_THROW(create_layer(kMax, kMax), std::bad_alloc);
  EXPECT_THROW(create_zlayer(1 << 30, 1 << 20), std::bad_alloc);  // 2^52 bytes
}

TEST(SurfaceRecords, WindowAddressesTheBitmapRows) {
  BottomUpBitmap bitmap(6, 4, 0);
  auto win = create_win(bitmap);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->x, 0);
  EXPECT_EQ(win->y, 0);
  EXPECT_EQ(win->dx, 6);
  EXPECT_EQ(win->dy, 4);
  EXPECT_EQ(win->w, 6);
  EXPECT_EQ(win->h, 4);
  ASSERT_EQ(win->rows.size(), 4u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(win->rows[static_cast<size_t>(i)], bitmap.row(i));
  free_win(win);
  EXPECT_EQ(win, nullptr);

  BottomUpBitmap wide(70000, 1, 0);  // w keeps the low 16 bits, dx the whole width
  auto wide_win = create_win(wide);
  EXPECT_EQ(wide_win->dx, 70000);
  EXPECT_EQ(wide_win->w, 70000 & 0xFFFF);
}

TEST(Clearing, LayerIncludingPadPixels) {
  for (int32_t dx : {3, 37, 800}) {
    auto layer = create_layer(dx, 5);
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < layer->pitch / 2; ++c) pixel(*layer, c, r) = 0x5555;
    clear_layer(layer.get(), 0x7C1F);
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < layer->pitch / 2; ++c)
        ASSERT_EQ(pixel(*layer, c, r), 0x7C1F) << "dx " << dx << " at " << c << "," << r;
  }
  auto empty = create_layer(0, 5);
  clear_layer(empty.get(), 1);  // nothing to write, nothing raised
}

TEST(Clearing, ZlayerModes) {
  auto zlayer = create_zlayer(5, 3);
  const size_t n = 15;
  auto every_entry_is = [&](uint32_t expected) {
    for (size_t i = 0; i < n; ++i)
      if (zlayer->data[i] != expected) return false;
    return true;
  };

  clear_zlayer(zlayer.get(), 7, 9, 0);
  EXPECT_TRUE(every_entry_is(7u << 16 | 9));  // value1 the depth, value2 the colour
  clear_zlayer(zlayer.get(), 7, 9, 1);
  EXPECT_TRUE(every_entry_is(7u << 16 | 7));  // colours <- value1, depths kept
  clear_zlayer(zlayer.get(), 7, 9, 2);
  EXPECT_TRUE(every_entry_is(9u << 16 | 7));  // depths <- value2, colours kept
  clear_zlayer(zlayer.get(), 1, 2, 3);
  clear_zlayer(zlayer.get(), 1, 2, -1);
  EXPECT_TRUE(every_entry_is(9u << 16 | 7));  // other modes write nothing

  for (size_t i = 0; i < n; ++i) zlayer->data[i] = static_cast<uint32_t>(i) << 16 | 0xAB00;
  clear_zlayer(zlayer.get(), 0xFFFF, 0, 1);
  clear_zlayer(zlayer.get(), 0, 0x8001, 2);
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(zlayer->data[i], 0x8001FFFFu);

  auto empty = create_zlayer(0, 0);
  clear_zlayer(empty.get(), 1, 2, 0);
}

// Transfers are corner-aligned: rows min(h, dy), columns (min(w, dx) div 2) * 2.
struct TransferCase {
  int32_t layer_dx, layer_dy, win_w, win_h;
};

class WindowTransfers : public ::testing::TestWithParam<TransferCase> {};

TEST_P(WindowTransfers, Layer2WinCopiesTheCornerOnly) {
  const TransferCase t = GetParam();
  auto layer = create_layer(t.layer_dx, t.layer_dy);
  for (int32_t r = 0; r < t.layer_dy; ++r)
    for (int32_t c = 0; c < layer->pitch / 2; ++c) pixel(*layer, c, r) = pattern(c, r);
  BottomUpBitmap bitmap(t.win_w, t.win_h, 0xBEEF);
  auto win = create_win(bitmap);

  paste_layer2win(layer.get(), win.get());

  const int32_t rows = std::min(t.layer_dy, t.win_h);
  const int32_t cols = std::min(t.layer_dx, t.win_w) / 2 * 2;
  for (int32_t r = 0; r < t.win_h; ++r)
    for (int32_t c = 0; c < t.win_w; ++c)
      ASSERT_EQ(bitmap.at(c, r), r < rows && c < cols ? pattern(c, r) : 0xBEEF) << c << "," << r;
  EXPECT_TRUE(bitmap.gaps_intact());
}

TEST_P(WindowTransfers, Win2LayerCopiesTheCornerOnly) {
  const TransferCase t = GetParam();
  auto layer = create_layer(t.layer_dx, t.layer_dy);
  for (int32_t r = 0; r < t.layer_dy; ++r)
    for (int32_t c = 0; c < layer->pitch / 2; ++c) pixel(*layer, c, r) = 0xBEEF;
  BottomUpBitmap bitmap(t.win_w, t.win_h, 0);
  for (int32_t r = 0; r < t.win_h; ++r)
    for (int32_t c = 0; c < t.win_w; ++c) bitmap.at(c, r) = pattern(c, r);
  auto win = create_win(bitmap);

  paste_win2layer(win.get(), layer.get());

  const int32_t rows = std::min(t.layer_dy, t.win_h);
  const int32_t cols = std::min(t.layer_dx, t.win_w) / 2 * 2;
  for (int32_t r = 0; r < t.layer_dy; ++r)
    for (int32_t c = 0; c < layer->pitch / 2; ++c)  // pad pixels included
      ASSERT_EQ(pixel(*layer, c, r), r < rows && c < cols ? pattern(c, r) : 0xBEEF)
          << c << "," << r;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowTransfers,
    ::testing::Values(TransferCase{24, 24, 800, 600},  // a stamp-sized layer into the screen
                      TransferCase{25, 3, 40, 30},     // odd narrower width: last column left
                      TransferCase{10, 50, 40, 30},    // layer taller than the window
                      TransferCase{60, 10, 41, 30},    // layer wider than an odd-width window
                      TransferCase{2, 1, 3, 1},        // one word a row
                      TransferCase{800, 600, 800, 600}),
    [](const ::testing::TestParamInfo<TransferCase>& info) {
      const TransferCase& t = info.param;
      return "layer" + std::to_string(t.layer_dx) + "x" + std::to_string(t.layer_dy) + "_win" +
             std::to_string(t.win_w) + "x" + std::to_string(t.win_h);
    });

TEST(SurfaceMessages, NamedOperationAndFirstNilArgument) {
  BottomUpBitmap bitmap(40, 30, 0);
  auto win = create_win(bitmap);
  BottomUpBitmap narrow_bitmap(1, 30, 0);
  auto narrow_win = create_win(narrow_bitmap);
  auto layer = create_layer(10, 10);
  auto one_wide = create_layer(1, 10);
  auto no_pixels = create_layer(0, 5);

  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[] { clear_layer(nullptr, 0); }, "clear_layer: layer=nil"},
      {[] { clear_zlayer(nullptr, 0, 0, 0); }, "clear_zlayer: layer=nil"},
      {[] { clear_zlayer(nullptr, 0, 0, 3); }, "clear_zlayer: layer=nil"},
      {[] { paste_layer2win(nullptr, nullptr); }, "paste_layer2win: layer=nil"},
      {[&] { paste_layer2win(layer.get(), nullptr); }, "paste_layer2win: win=nil"},
      {[&] { paste_layer2win(one_wide.get(), win.get()); }, "paste_layer2win: len=0"},
      {[&] { paste_layer2win(no_pixels.get(), win.get()); }, "paste_layer2win: len=0"},
      {[&] { paste_layer2win(layer.get(), narrow_win.get()); }, "paste_layer2win: len=0"},
      {[] { paste_win2layer(nullptr, nullptr); }, "paste_win2layer: layer=nil"},
      {[&] { paste_win2layer(nullptr, layer.get()); }, "paste_win2layer: win=nil"},
      {[&] { paste_win2layer(win.get(), one_wide.get()); }, "paste_win2layer: len=0"},
      {[&] { paste_win2layer(narrow_win.get(), layer.get()); }, "paste_win2layer: len=0"},
  };
  for (const auto& [operation, expected] : cases) EXPECT_EQ(message_of(operation), expected);
}

}  // namespace
}  // namespace zsprite
