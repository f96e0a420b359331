// What the surface operations do with sizes and clips that callers should not give them:
// nothing may be written outside an allocation (run under AddressSanitizer to see it).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

// Some sizes below ask for more memory than exists; the sanitizer's allocator must then
// return null like the C library's, instead of stopping the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace zsprite {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Widths whose row pitch does not fit the int32 field, even with a single row or a negative
// height that leaves a positive byte count: refused like any impossible allocation.
TEST(SurfaceMisuse, WidthsWhosePitchOverflowsAreRefused) {
  EXPECT_THROW(create_zlayer(1 << 29, 1), std::bad_alloc);
  EXPECT_THROW(create_zlayer(-(1 << 29) - 1, -1), std::bad_alloc);
  EXPECT_THROW(create_layer(kMax, 1), std::bad_alloc);
  EXPECT_THROW(create_layer(kMin, -1), std::bad_alloc);
  // the widest that fit still give a consistent record
  auto zlayer = create_zlayer((1 << 29) - 1, 0);
  EXPECT_EQ(zlayer->pitch, ((1 << 29) - 1) * 4);
  EXPECT_EQ(zlayer->data, nullptr);
}

class NegativeSizes : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

// A layer or z-layer with a negative size takes part in every operation without a write
// outside its bytes (two negative sizes give a positive byte count, so it has some) and
// without touching the sound surface on the other side.
TEST_P(NegativeSizes, EveryOperationStaysInsideItsBytes) {
  auto [dx, dy] = GetParam();
  auto odd = create_layer(dx, dy);
  auto odd_z = create_zlayer(dx, dy);
  EXPECT_NO_THROW(clear_layer(odd.get(), 0x1234));
  for (int32_t mode : {0, 1, 2}) EXPECT_NO_THROW(clear_zlayer(odd_z.get(), 7, 0x4321, mode));

  auto layer = create_layer(6, 5);
  auto zlayer = create_zlayer(6, 5);
  clear_layer(layer.get(), 0x5555);
  clear_zlayer(zlayer.get(), 3, 0x2222, 0);
  for (int32_t at : {-4, -1, 0, 2}) {
    paste_layer2zlayer(at, at, odd.get(), 9, zlayer.get());
    paste_zlayer2zlayer(at, at, odd_z.get(), zlayer.get());
    paste_zlayer2layer(at, at, odd_z.get(), layer.get());
    paste_layer2zlayer(at, at, layer.get(), 9, odd_z.get());
    paste_zlayer2zlayer(at, at, zlayer.get(), odd_z.get());
    paste_zlayer2layer(at, at, zlayer.get(), odd.get());
  }
  paste_zlayer2zlayer(0, 0, odd_z.get(), odd_z.get());
  paste_zlayer2layer(0, 0, odd_z.get(), odd.get());
  for (int32_t i = 0; i < 6 * 5; ++i) {
    ASSERT_EQ(layer->data[i], 0x5555) << i;
    ASSERT_EQ(zlayer->data[i], 0x00032222u) << i;
  }

  TPicSet empty_set;
  try {
    draw_pic(odd.get(), 0, 0, &empty_set, 1, nullptr);
    ADD_FAILURE() << "drew into a layer of negative size";
  } catch (const EPicException& e) {
    EXPECT_STREQ(e.what(), "draw_pic: dx or dy <1");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NegativeSizes,
                         ::testing::Values(std::pair{-3, 5}, std::pair{4, -2}, std::pair{-3, -5},
                                           std::pair{-4, -5}, std::pair{-1, -1}));

// A window surface and a layer with a negative width have nothing to transfer.
TEST(SurfaceMisuse, WindowTransfersWithNegativeLayerWidthsRefuse) {
  class Bitmap : public Bitmap16 {
   public:
    int32_t width() const override { return 8; }
    int32_t height() const override { return 4; }
    uint16_t* row(int32_t i) override { return pixels.data() + i * 8; }
    std::vector<uint16_t> pixels = std::vector<uint16_t>(32, 0x0F0F);
  } bitmap;
  auto win = create_win(bitmap);
  for (auto [dx, dy] : {std::pair{-3, 5}, std::pair{-4, -5}}) {
    auto layer = create_layer(dx, dy);
    EXPECT_THROW(paste_win2layer(win.get(), layer.get()), ELayerException);
    EXPECT_THROW(paste_layer2win(layer.get(), win.get()), ELayerException);
  }
  // a negative height with a sound width copies no row
  auto flat = create_layer(8, -4);
  EXPECT_NO_THROW(paste_layer2win(flat.get(), win.get()));
  EXPECT_EQ(bitmap.pixels, std::vector<uint16_t>(32, 0x0F0F));
}

// The z-pastes never read a clip: one far outside its surface changes nothing.
TEST(SurfaceMisuse, ZPastesIgnoreClipsOutsideTheirSurfaces) {
  auto fill = [](TLayer& layer) {
    for (int32_t i = 0; i < 8 * 5; ++i) layer.data[i] = static_cast<uint16_t>(0x100 + i);
  };
  auto run = [&](TClip* clip) {
    auto layer = create_layer(7, 5);  // odd width: rows of 8 with a pad pixel
    auto zlayer = create_zlayer(9, 6), top = create_zlayer(9, 6);
    auto out = create_layer(9, 6);
    layer->clip = clip;
    zlayer->clip = clip;
    top->clip = clip;
    out->clip = clip;
    fill(*layer);
    clear_zlayer(zlayer.get(), 2, 0x7777, 0);
    clear_zlayer(top.get(), 1, 0x1111, 0);
    clear_layer(out.get(), 0);
    paste_layer2zlayer(1, 2, layer.get(), 5, zlayer.get());
    paste_zlayer2zlayer(-2, 1, zlayer.get(), top.get());
    paste_zlayer2layer(0, 0, top.get(), out.get());
    return std::vector<uint16_t>(out->data, out->data + out->pitch / 2 * 6);
  };
  TClip outside{-500, 70000, 1 << 20, -3};
  EXPECT_EQ(run(&outside), run(nullptr));
}

}  // namespace
}  // namespace zsprite
