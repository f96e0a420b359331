/*
 * Checks the sample data in three forms: built in memory by make_sample_data, as the files the
 * sample command writes, and as sets and palettes loaded by the engine. sample_dir runs the
 * command once per encoding in a process and hands the same directory to later callers, so the
 * tests here only read from it. The engine's loaders find their files through the global
 * data_path, which the picture test sets before loading and clears straight after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "cli/scene_fixture.h"
#include "sample_data.h"
#include "zsprite/pictures.h"

namespace zsprite::testing {
namespace {

TEST(Sample, SameBytesEveryTimeAndNoTemporariesLeft) {
  SampleData a = make_sample_data('X'), b = make_sample_data('X');
  EXPECT_EQ(a.pic_set, b.pic_set);
  EXPECT_EQ(a.palette, b.palette);
  EXPECT_EQ(a.background, b.background);
  EXPECT_NE(make_sample_data('Q').pic_set, a.pic_set);

  QDir dir(QString::fromStdString(sample_dir('X')));
  // Sorted by name, so the list compares in a fixed order, and a left-over file makes it longer
  // than expected.
  QStringList files = dir.entryList(QDir::Files, QDir::Name);
#ifdef ZSPRITE_FREETYPE
  EXPECT_EQ(files, QStringList({"arab.gmx", "arab.p16", "ground.bmp", "sans.gmx", "sans.zfont"}));
#else
  EXPECT_EQ(files, QStringList({"arab.gmx", "arab.p16", "ground.bmp"}));
#endif
  QFile gmx(dir.filePath("arab.gmx"));
  ASSERT_TRUE(gmx.open(QIODevice::ReadOnly));
  QByteArray bytes = gmx.readAll();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), a.pic_set);
}

TEST(Sample, GroundIsAnEightHundredBySixHundredTexturedBitmap) {
  QImage ground(QString::fromStdString(sample_dir('X') + "/ground.bmp"));
  ASSERT_FALSE(ground.isNull());
  EXPECT_EQ(ground.size(), QSize(800, 600));
  // textured: neighbouring pixels differ, and no pixel is black (black never reaches the scene)
  int differing = 0;
  for (int x = 1; x < 800; ++x) differing += ground.pixel(x, 300) != ground.pixel(x - 1, 300);
  EXPECT_GT(differing, 400);
  // Samples every fifth pixel of every seventh row. The mask drops alpha, without which opaque
  // black would read as 0xFF000000 and pass.
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 5) ASSERT_NE(ground.pixel(x, y) & 0xFFFFFF, 0u);
}

// Every picture fits the layer it is drawn into by the benchmark, and stands on a transparent
// surrounding: drawn into a cleared layer, it covers a part of its box, never all of it.
TEST(Sample, PicturesFitTheirLayersWithTransparentSurroundings) {
  for (char encoding : {'A', 'C', 'M', 'Q', 'S', 'X'}) {
    SCOPED_TRACE(std::string("encoding ") + encoding);
    data_path = sample_dir(encoding) + "/";
    std::unique_ptr<TPicSet> set = load_pics("arab.gmx");
    std::unique_ptr<TPalette16> palette = load_palette("arab.p16");
    data_path.clear();
    ASSERT_TRUE(set && palette);
    EXPECT_EQ(set->pic_type, encoding);
    ASSERT_EQ(set->pic_count, sample_picture_count);
    for (uint16_t n = 1; n <= set->pic_count; ++n) {
      const TPic& pic = set->pics[n - 1u];
      const int size = n == 1 ? 24 : 100;
      // The hot spot goes to (12, 22) in the 24-pixel layer and to (50, 60) in the 100-pixel one;
      // adding ox and oy gives the top left corner of the picture's box.
      const int x = size / 2 + pic.ox, y = size / 2 + 10 + pic.oy;
      EXPECT_TRUE(x >= 0 && y >= 0 && x + pic.dx <= size && y + pic.dy <= size)
          << "picture " << n << " " << pic.dx << "x" << pic.dy << " at " << x << "," << y;
      if (n == 1) {
        EXPECT_TRUE(pic.dx >= 12 && pic.dy >= 12);
      }
      if (encoding != 'X') continue;
      auto layer = create_layer(size, size);
      clear_layer(layer.get(), 0);
      draw_pic(layer.get(), size / 2, size / 2 + 10, set.get(), n, palette.get());
      int covered = 0;
      for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
          covered += layer->data[row * layer->pitch / 2 + col] != 0;
      EXPECT_GT(covered, pic.dx * pic.dy / 10) << "picture " << n;
      EXPECT_LT(covered, pic.dx * pic.dy) << "picture " << n;
      const uint16_t* top = layer->data + y * layer->pitch / 2 + x;
      const uint16_t* bottom = top + (pic.dy - 1) * layer->pitch / 2;
      // The OR is 0 only when all four corners of the box are uncovered.
      EXPECT_EQ(top[0] | top[pic.dx - 1] | bottom[0] | bottom[pic.dx - 1], 0) << "picture " << n;
    }
  }
}

TEST(Sample, UnwritableDirectoryFails) {
  // /proc takes no new directories, even from root, so this fails whatever user runs the tests.
  CliResult r = run_cli({"sample", "/proc/zsprite-sample"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("/proc/zsprite-sample"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zsprite::testing
