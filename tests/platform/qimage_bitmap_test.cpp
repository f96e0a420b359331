/*
 * Checks the Qt side of the 16-bit bitmaps: their pixel format and row layout, loading a
 * background from a file or from memory, and encoding a frame as an image file. Source pictures
 * are made with QImage, saved into a temporary directory and read back through the loaders, then
 * compared pixel by pixel. The global colour mode decides between 5-5-5 and 5-6-5 pixels, so tests
 * that depend on it set it before making a bitmap. Failed loads must throw a one-line message that
 * starts with the name of the source.
 */
#include "qimage_bitmap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "zsprite/global.h"

namespace zsprite {
namespace {

// Gives each test its own temporary directory, removed with the fixture.
class Platform : public ::testing::Test {
 protected:
  std::string path(const char* name) { return QDir(dir.path()).filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(Platform, BitmapFormatFollowsTheColourModeAndStartsBlack) {
  for (bool mode : {false, true}) {
    // Has to come before the bitmap, whose format is checked against this mode.
    ScopedColourMode colour_mode(mode);
    QImageBitmap bitmap(5, 3);
    EXPECT_EQ(bitmap.image().format(), mode ? QImage::Format_RGB16 : QImage::Format_RGB555);
    EXPECT_EQ(bitmap.width(), 5);
    EXPECT_EQ(bitmap.height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.row(y)[x], 0);
    // Rows are bytesPerLine() apart, not width * 2: QImage pads lines to 4 bytes, so 5 pixels take
    // 10 bytes but the step is 12.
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
  // The grey (8, 16, 24) keeps its top bits. In 5-5-5 that is 1, 2, 3, giving 0x0400 + 0x0040 + 3
  // = 0x0443; in 5-6-5 green has six bits and becomes 4, giving 0x0800 + 0x0080 + 3 = 0x0883.
  for (Expected e :
       {Expected{false, 0x7C00, 0x7FFF, 0x0443}, Expected{true, 0xF800, 0xFFFF, 0x0883}}) {
    ScopedColourMode colour_mode(e.mode);
    std::unique_ptr<Bitmap16> bitmap = load_background(path("ground.bmp"), 6, 2);
    ASSERT_EQ(bitmap->width(), 6);
    ASSERT_EQ(bitmap->height(), 2);
    // Red at (0, 0) and white at (3, 1) would reveal a flipped or shifted picture. Columns 4 and 5
    // lie beyond the 4-pixel source and stay 0.
    const uint16_t expected[2][6] = {{e.red, e.grey, e.grey, e.grey, 0, 0},
                                     {e.grey, e.grey, e.grey, e.white, 0, 0}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(bitmap->row(y)[x], expected[y][x])
            << "mode " << e.mode << " at " << x << "," << y;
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
      // rfind from position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(message.rfind(path(name) + ": ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// The bytes of a file give what the file gives; broken bytes, or a header claiming an image
// too large to allocate, throw one line naming the source.
TEST_F(Platform, BackgroundFromMemoryMatchesTheFileAndRefusesBrokenBytes) {
  QImage source(5, 4, QImage::Format_RGB888);
  // Every pixel gets its own colour, with channels between 0 and 240, so a misplaced pixel can't
  // go unnoticed.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) source.setPixelColor(x, y, QColor(x * 60, y * 80, 200 - x * 40));
  ASSERT_TRUE(source.save(QString::fromStdString(path("ground.bmp")), "BMP"));
  QFile file(QString::fromStdString(path("ground.bmp")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bmp = file.readAll();
  // Points into bmp, which must stay alive and unchanged while bytes is used.
  auto bytes = reinterpret_cast<const uint8_t*>(bmp.constData());
  auto size = static_cast<size_t>(bmp.size());

  ScopedColourMode colour_mode(true);
  std::unique_ptr<Bitmap16> from_file = load_background(path("ground.bmp"), 7, 3);
  // Loads once with no format given and once with it named; both must agree with the file. The 7x3
  // target pads the 5x4 source on the right and cuts its last row.
  for (const char* format : {static_cast<const char*>(nullptr), "bmp"}) {
    std::unique_ptr<Bitmap16> from_memory =
        load_background_from_memory(bytes, size, "g", 7, 3, format);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_EQ(from_memory->row(y)[x], from_file->row(y)[x]) << x << "," << y;
  }
  // A size of zero is accepted and gives an empty bitmap instead of an exception.
  EXPECT_EQ(load_background_from_memory(bytes, size, "g", 0, 0)->width(), 0);

  QByteArray huge = bmp;
  const int32_t side = 60000;  // 60000 x 60000 x 3 bytes: beyond the reader's allocation limit
  // A BMP header holds the width at byte 18 and the height at byte 22, four bytes each. Calling
  // data() first detaches huge from bmp, so the good bytes stay intact.
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  // Twenty bytes end inside the header, after the 14-byte file header but before the picture's
  // size is complete.
  const std::pair<const char*, QByteArray> broken[] = {
      {"empty", QByteArray()}, {"header only", bmp.left(20)}, {"huge", huge}};
  for (const auto& [name, data] : broken) {
    try {
      load_background_from_memory(reinterpret_cast<const uint8_t*>(data.constData()),
                                  static_cast<size_t>(data.size()), name, 8, 8, "bmp");
      ADD_FAILURE() << name << " was accepted";
    } catch (const std::runtime_error& e) {
      std::string message = e.what();
      EXPECT_EQ(message.rfind(std::string(name) + ": ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST_F(Platform, ImagesEncodeInTheFormatOfTheExtension) {
  QImageBitmap bitmap(3, 2);
  bitmap.row(1)[2] = 0x7C00;  // full red in 5-5-5
  // The extension's case doesn't matter, and a dot in a directory name is no extension. "-" and
  // names without an extension fall back to png.
  const std::pair<const char*, const char*> names[] = {{"frame.png", "png"},
                                                       {"frame.BMP", "bmp"},
                                                       {"a.b/frame.ppm", "ppm"},
                                                       {"-", "png"},
                                                       {"a.b/frame", "png"}};
  for (const auto& [name, format] : names) {
    ASSERT_EQ(image_format_for(name), format) << name;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encode_image(viewable(bitmap), format, &bytes, &error)) << error;
    QImage back = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
    ASSERT_EQ(back.size(), QSize(3, 2)) << name;
    // The full 5-bit red, 31, must widen to 255, not to 31 * 8 = 248.
    EXPECT_EQ(back.pixelColor(2, 1).red(), 255);
    EXPECT_EQ(back.pixelColor(2, 1).green(), 0);
    EXPECT_EQ(back.pixelColor(0, 0).red(), 0);
  }
  // Unlike a name with no extension, an unknown or empty one gets no fallback and yields an empty
  // format.
  for (const char* name : {"frame.xyz", "frame.gmx", "frame."})
    EXPECT_EQ(image_format_for(name), "") << name;
}

}  // namespace
}  // namespace zsprite
