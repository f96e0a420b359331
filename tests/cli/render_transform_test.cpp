// zsprite render with --flip, --scale, --rotate, --opacity and --modulate: each picture is the
// engine's transformed draw in a cell grown to hold it; bad values are usage errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <iostream>

#include "cli/image_fixture.h"
#include "colour565.h"
#include "zsprite/draw_params.h"

namespace zsprite::testing {
namespace {

// A 5x9 picture with its hot spot at (2, 8), so ox, oy = -2, -8: every turn moves it visibly.
struct TransformFixture {
  Workspace ws;
  std::string set, palette;
  // Runs pack itself, so the tests render a set the command line wrote. A failed pack throws,
  // since gtest's ASSERT macros return from their function and cannot stand in a constructor.
  TransformFixture(const char* encoding = "X") {
    set = ws.path("set.gmx");
    palette = ws.path("set.p16");
    // Red depends on x alone (40 to 200) and green on y alone (250 down to 90), and only the top
    // right corner is transparent, so a mirrored or turned picture differs from the plain one.
    QImage pic = make_image(5, 9, [](int x, int y) {
      return x == 4 && y < 3 ? qRgba(0, 0, 0, 0) : qRgb(40 + x * 40, 250 - y * 20, 60 + x * y * 5);
    });
    pic.setText("hotspot", "2,8");
    std::vector<std::string> args = {"pack", "-e", encoding, "-o", set};
    if (encoding_reads_palette(static_cast<uint8_t>(encoding[0]))) {
      args.push_back("--make-palette");
      args.push_back(palette);
    }
    args.push_back(ws.save("pic.png", pic));
    CliResult r = run_cli(args);
    if (r.status != 0) throw std::runtime_error(r.err);
  }
};

struct TransformCase {
  std::vector<std::string> options;
  TDrawParams params;  // what the options mean, made here with the engine's helpers
  // At scale 0.5 the 5x9 picture measures 2.5x4.5 and its box is 2x4, hence 14x16: the half pixels
  // are not rounded up.
  int width, height;   // the image: the transformed picture's box and a 6-pixel margin
  // hot_x is 6 minus the transformed box's left edge, and hot_y 6 minus its top. Unchanged, that
  // is 6 + 2 = 8 and 6 + 8 = 14; mirrored in x the box covers [-3, 2), so hot_x is 9.
  int hot_x, hot_y;    // where the hot spot lands in it
};

// The engine's helpers already return what inverse takes, so a case passes them as they are and
// nothing is inverted here. The defaults, opacity 32 and modulation by 255, stand for a command
// line without --opacity and --modulate.
TDrawParams with(TTransform inverse, uint8_t opacity = 32, uint8_t r = 255, uint8_t g = 255,
                 uint8_t b = 255) {
  TDrawParams params;
  params.inverse = inverse;
  params.opacity = opacity;
  params.modulate_r = r, params.modulate_g = g, params.modulate_b = b;
  return params;
}

// The quarter turn is anticlockwise on the screen: (x, y) goes to (y, -x), so x covers [-8, 1) and
// y [-3, 2), which puts the hot spot at 14, 9 in a 21x17 image.
TEST(RenderTransformed, EachOptionIsTheEnginesTransformedDrawInACellThatHoldsIt) {
  TransformFixture fixture;
  // The picture covers x in [-2, 3) and y in [-8, 1) of its hot spot.
  const TransformCase cases[] = {
      {{}, with(TTransform{}), 17, 21, 8, 14},
      {{"--flip", "x"}, with(transform_flip(true, false)), 17, 21, 9, 14},
      {{"--flip", "y"}, with(transform_flip(false, true)), 17, 21, 8, 7},
      {{"--flip", "xy"}, with(transform_flip(true, true)), 17, 21, 9, 7},
      {{"--scale", "2"}, with(transform_scale(2, 2)), 22, 30, 10, 22},
      {{"--scale", "3,1"}, with(transform_scale(3, 1)), 27, 21, 12, 14},
      {{"--scale", "0.5"}, with(transform_scale(0.5, 0.5)), 14, 16, 7, 10},
      {{"--rotate", "90"}, with(transform_rotate(90)), 21, 17, 14, 9},
      {{"--rotate", "180"}, with(transform_rotate(180)), 17, 21, 9, 7},
      {{"--opacity", "12"}, with(TTransform{}, 12), 17, 21, 8, 14},
      {{"--modulate", "FF8040"}, with(TTransform{}, 32, 0xFF, 0x80, 0x40), 17, 21, 8, 14},
      {{"--flip", "x", "--scale", "2", "--opacity", "20", "--modulate", "#80FF00"},
       with(transform_flip(true, false) * transform_scale(2, 2), 20, 0x80, 0xFF, 0x00),
       22,
       30,
       12,
       22},
  };
  ScopedColourMode mode(true);
  auto set = fixture.ws.load("set.gmx");
  std::array<uint16_t, 256> colours{};
  std::string error;
  ASSERT_TRUE(cli::read_palette_file(fixture.palette, std::cin, &colours, &error)) << error;
  const TPalette16 palette = colours;
  // Has to stay the same colour as --background 306090 in the arguments, or every case differs in
  // its margin.
  const uint16_t background = cli::to565_nearest(0x30, 0x60, 0x90);

  for (const TransformCase& c : cases) {
    std::vector<std::string> args = {
        "render",       fixture.set, "--pic", "1",
        "--background", "306090",    "-o",    fixture.ws.path("out.png")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string trace;
    for (const std::string& option : c.options) trace += option + " ";
    SCOPED_TRACE(trace);
    CliResult r = run_cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(fixture.ws.path("out.png")));
    ASSERT_EQ(image.size(), QSize(c.width, c.height));

    auto expected = create_layer(c.width, c.height);
    // The whole layer starts as background, so the margin and the transparent pixels are compared
    // too.
    clear_layer(expected.get(), background);
    draw_pic_ex(expected.get(), c.hot_x, c.hot_y, set.get(), 1, &palette, c.params);
    // Differing pixels are counted, so a bad case gives one failure and not one a pixel. pitch is
    // in bytes and data in 16-bit pixels, hence the halving.
    int differing = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        differing += image.pixel(x, y) != expand565(expected->data[y * expected->pitch / 2 + x]);
    EXPECT_EQ(differing, 0);
  }
}

TEST(RenderTransformed, TheSheetsCellsGrowToTheLargestTransformedPicture) {
  TransformFixture fixture;
  // one 5x9 picture scaled 3 and turned a quarter: 27 across, 15 down, a margin and the number
  CliResult r = run_cli({"render", fixture.set, "--scale", "3", "--rotate", "90", "-o",
                         fixture.ws.path("sheet.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Tripled to 15x27 and then turned, the picture is 27x15; the margins add 12 each way and the
  // number another 12 to the height, so 39x39.
  EXPECT_EQ(QImage(QString::fromStdString(fixture.ws.path("sheet.png"))).size(),
            QSize(27 + 12, 15 + 12 + 12));
  // an arbitrary angle: the cell holds the whole turned picture (its corners reach out)
  r = run_cli(
      {"render", fixture.set, "--pic", "1", "--rotate", "45", "-o", fixture.ws.path("turned.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage turned(QString::fromStdString(fixture.ws.path("turned.png")));
  // At 45 degrees both sides span (5 + 9) * 0.707, about 9.9 pixels, so 9 plus the margins is a
  // lower bound that leaves room for rounding.
  EXPECT_GE(turned.width(), 9 + 12);
  EXPECT_GE(turned.height(), 9 + 12);
}

TEST(RenderTransformed, BadValuesAreUsageErrorsAndColourEffectsNeedAColourSet) {
  TransformFixture fixture;
  // Each row is one option and one value, read below as options[0] and options[1]. Opacity 33 is
  // one above the top value, and "2," lacks its second factor.
  const std::vector<std::string> bad[] = {
      {"--flip", "z"},       {"--scale", "0"},         {"--scale", "-2"},   {"--scale", "2,"},
      {"--scale", "100"},    {"--rotate", "ten"},      {"--rotate", "nan"}, {"--opacity", "33"},
      {"--modulate", "FFF"}, {"--modulate", "GG0000"},
  };
  for (const std::vector<std::string>& options : bad) {
    std::vector<std::string> args = {"render", fixture.set, "-o", fixture.ws.path("o.png")};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options[0] + " " + options[1]);
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(options[0]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: zsprite render"), std::string::npos) << r.err;
  }

  // The values used with this set are valid, so the command gets as far as its encoding and fails
  // with status 1, where a bad value above gave 2.
  TransformFixture shadows("S");
  for (const char* option : {"--opacity", "--modulate"}) {
    CliResult r = run_cli({"render", shadows.set, option, option[2] == 'o' ? "16" : "FF0000", "-o",
                           shadows.ws.path("o.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zsprite render: " + shadows.set + ": " + option +
                         " applies to sets with colours (A, C, Q, X), and this set's encoding is "
                         "'S'\n");
    // Has to come before the run below, which writes this same o.png.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(shadows.ws.path("o.png"))));
  }
  // the turns alone draw an 'S' set
  EXPECT_EQ(run_cli({"render", shadows.set, "--flip", "x", "--rotate", "30", "-o",
                     shadows.ws.path("o.png")})
                .status,
            0);
}

}  // namespace
}  // namespace zsprite::testing
