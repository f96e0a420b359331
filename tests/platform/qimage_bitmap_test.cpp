#include "qimage_bitmap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>

#include "zsprite/global.h"

namespace zsprite {
namespace {

class Platform : public ::testing::Test {
 protected:
  std::string path(const char* name) { return QDir(dir.path()).filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(Platform, BitmapFormatFollowsTheColourModeAndStartsBlack) {
  for (bool mode : {false, true}) {
    ScopedColourMode colour_mode(mode);
    QImageBitmap bitmap(5, 3);
    EXPECT_EQ(bitmap.image().format(), mode ? QImage::Format_RGB16 : QImage::Format_RGB555);
    EXPECT_EQ(bitmap.width(), 5);
    EXPECT_EQ(bitmap.height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.row(y)[x], 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(bitmap.row(1)) - reinterpret_cast<uint8_t*>(bitmap.row(0)),
              bitmap.image().bytesPerLine());
  }
}

// A 4x3 24-bit image onto a 6x2 bitmap: unscaled, cut at the bottom, the rest left 0.
TEST_F(Platform, BackgroundIsDrawnUnscaledAndConverted) {
  QImage source(4, 3, QImage::Format_RGB888);
  source.fill(QColor(8, 16, 24));
  source.setPixelColor(0, 0, QColor(255, 0, 0));
  source.setPixelColor(3, 1, QColor(255, 255, 255));
  ASSERT_TRUE(source.save(QString::fromStdString(path("ground.bmp")), "BMP"));

  struct Expected {
    bool mode;
    uint16_t red, white, grey;
  };
  for (Expected e : {Expected{false, 0x7C00, 0x7FFF, 0x0443}, Expected{true, 0xF800, 0xFFFF, 0x0883}}) {
    ScopedColourMode colour_mode(e.mode);
    std::unique_ptr<Bitmap16> bitmap = load_background(path("ground.bmp"), 6, 2);
    ASSERT_EQ(bitmap->width(), 6);
    ASSERT_EQ(bitmap->height(), 2);
    const uint16_t expected[2][6] = {{e.red, e.grey, e.grey, e.grey, 0, 0},
                                     {e.grey, e.grey, e.grey, e.white, 0, 0}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(bitmap->row(y)[x], expected[y][x]) << "mode " << e.mode << " at " << x << "," << y;
  }
}

TEST_F(Platform, UnreadableBackgroundThrowsNamingTheFile) {
  std::ofstream(path("garbage.bmp")) << "not a bitmap at all";
  for (const char* name : {"missing.bmp", "garbage.bmp"}) {
    try {
      load_background(path(name), 8, 8);
      ADD_FAILURE() << name << " was accepted";
    } catch (const std::runtime_error& e) {
      std::string message = e.what();
      EXPECT_EQ(message.rfind(path(name) + ": ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST_F(Platform, PngRoundTripsTheColours) {
  QImageBitmap bitmap(3, 2);
  bitmap.row(1)[2] = 0x7C00;  // full red in 5-5-5
  std::string error;
  ASSERT_TRUE(save_png(bitmap, path("frame.png"), &error)) << error;
  QImage back(QString::fromStdString(path("frame.png")));
  ASSERT_EQ(back.size(), QSize(3, 2));
  EXPECT_EQ(back.pixelColor(2, 1).red(), 255);
  EXPECT_EQ(back.pixelColor(2, 1).green(), 0);
  EXPECT_EQ(back.pixelColor(0, 0).red(), 0);
  EXPECT_FALSE(save_png(bitmap, path("no/such/dir/frame.png"), &error));
  EXPECT_NE(error.find("frame.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace zsprite
