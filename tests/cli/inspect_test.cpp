/*
 * Runs the info and render commands on a small packed set and holds their output against what the
 * engine gives when called directly. The tests that need a set build a PackedSet in a temporary
 * directory of their own, run a command through run_cli, then load the same file in-process and
 * compare the loader's message or the drawn pixels. The last two tests fix the exit statuses: 2
 * with a usage text for wrong arguments, 1 with a single line for work that fails. No state passes
 * from one test to another, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <iostream>

#include <QFile>

#include "cli/image_fixture.h"

namespace zsprite::testing {
namespace {

// Three pictures of different sizes, the second with a hot spot, packed as 'X' with a palette
// made from them.
struct PackedSet {
  // Owns the temporary directory, so the paths in set and palette are good only while the
  // PackedSet lives.
  Workspace ws;
  std::string set, palette;
  PackedSet() {
    set = ws.path("set.gmx");
    palette = ws.path("set.p16");
    QImage second = make_image(5, 9, [](int x, int y) { return qRgb(0, x * 50, y * 20); });
    // The text travels inside the PNG, and pack turns it into the negated offset -2,-8 that info
    // is expected to list.
    second.setText("hotspot", "2,8");
    // The save() calls run while the argument list is built, so the three PNGs exist before pack
    // starts. If pack fails, the exception ends the test before it can examine a missing set.
    CliResult r = run_cli(
        {"pack", "-e", "X", "--make-palette", palette, "-o", set,
         ws.save("1.png", make_image(13, 7, [](int x, int) { return qRgb(200, x * 10, 0); })),
         ws.save("2.png", second), ws.save("3.png", make_image(20, 4, [](int x, int y) {
                                             // A checkerboard of alpha 0 and 255, so every second
                                             // pixel is transparent.
                                             return qRgba(9, 9, 9, (x + y) % 2 * 255);
                                           }))});
    if (r.status != 0) throw std::runtime_error(r.err);
  }
};

TEST(Info, ListsPicturesAndTheLoadersVerdict) {
  PackedSet packed;
  CliResult r = run_cli({"info", packed.set});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("encoding: 'X'\npictures: 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      2        5x9      -2,-8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      3       20x4        0,0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("loader: accepted\n"), std::string::npos) << r.out;
}

// The loader is asked first for its own reason, and the command must then report those very words.
TEST(Info, RefusedFileGivesTheLoadersReasonAndFails) {
  PackedSet packed;
  QFile file(QString::fromStdString(packed.set));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.resize(file.size() - 3));  // the last stream runs past the end
  file.close();
  std::vector<uint8_t> bytes;
  std::string error;
  // Reading a cut file still succeeds; it is load_pics_from_memory that refuses it and fills
  // error. It gets the same path as the command, so a message that quotes the path would match
  // too.
  ASSERT_TRUE(cli::read_input(packed.set, std::cin, &bytes, &error));
  ASSERT_FALSE(load_pics_from_memory(bytes, packed.set, &error));

  CliResult r = run_cli({"info", packed.set});
  EXPECT_EQ(r.status, 1);
  // The verdict stands on standard output with the listing, while standard error repeats the
  // reason as its only line.
  EXPECT_NE(r.out.find("loader: refused: " + error + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      1       13x7"), std::string::npos)
      << "the intact pictures are listed\n"
      << r.out;
  EXPECT_EQ(r.err, "zsprite info: " + error + "\n");
}

TEST(Render, SheetAndSinglePictureHaveTheLaidOutSizeAndTheEnginesPixels) {
  PackedSet packed;
  // cells 20 + 2 * 6 wide, 9 + 2 * 6 + 12 (the number) high; two columns for three pictures
  CliResult r = run_cli({"render", packed.set, "-o", packed.ws.path("sheet.png"), "--grid"});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage sheet(QString::fromStdString(packed.ws.path("sheet.png")));
  // Two columns of 32 make 64, and two rows of 33 make 66; the unused fourth cell still counts.
  EXPECT_EQ(sheet.size(), QSize(64, 66));

  // picture 2 alone, with a 6-pixel margin, on a plain background; its palette found beside the set
  r = run_cli({"render", packed.set, "--pic", "2", "--background", "102030", "-o",
               packed.ws.path("two.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage two(QString::fromStdString(packed.ws.path("two.png")));
  ASSERT_EQ(two.size(), QSize(5 + 12, 9 + 12));
  auto set = packed.ws.load("set.gmx");
  std::array<uint16_t, 256> colours{};
  std::string error;
  ASSERT_TRUE(cli::read_palette_file(packed.palette, std::cin, &colours, &error));
  TPalette16 palette = colours;
  // Drawn over black although the command used 102030: the two agree because picture 2 is opaque
  // everywhere and hides what lies under it.
  std::vector<uint16_t> drawn = draw_back(*set, 2, &palette, [](int, int) { return uint16_t{0}; });
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(two.pixel(6 + x, 6 + y), expand565(drawn[y * 5 + x])) << x << "," << y;
  // The background passes through 5-6-5 as well: blue 0x30 keeps the value 6 in five bits, which
  // expand565 widens to 0x31, so comparing with the colour as typed would fail.
  EXPECT_EQ(two.pixel(0, 0), expand565(cli::to565(qRgb(0x10, 0x20, 0x30))));
}

// A palette named "-" is read from standard input, as the set is; both cannot be.
TEST(Render, PaletteFromStandardInputDrawsAsTheFileDoes) {
  PackedSet packed;
  std::vector<uint8_t> palette, set;
  std::string error;
  ASSERT_TRUE(cli::read_input(packed.palette, std::cin, &palette, &error)) << error;
  ASSERT_TRUE(cli::read_input(packed.set, std::cin, &set, &error)) << error;
  CliResult r =
      run_cli({"render", packed.set, "-p", packed.palette, "-o", packed.ws.path("a.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Built from iterators, the string keeps the zero bytes that palette entries may contain.
  r = run_cli({"render", packed.set, "-p", "-", "-o", packed.ws.path("b.png")},
              std::string(palette.begin(), palette.end()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QImage(QString::fromStdString(packed.ws.path("a.png"))),
            QImage(QString::fromStdString(packed.ws.path("b.png"))));
  // The set uses up standard input first, so the palette finds 0 bytes there. That counts as a
  // failure of the work, status 1, and not as a usage error.
  r = run_cli({"render", "-", "-p", "-", "-o", packed.ws.path("c.png")},
              std::string(set.begin(), set.end()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "zsprite render: standard input: 0 bytes is too short for a palette (256 colours, 512 "
            "bytes)\n");
}

TEST(Commands, UsageErrorsExitTwoWithOneLineNamingTheProblem) {
  // The files named here are not created by the test, so status 2 also shows that arguments are
  // judged before files are opened. Some cases are limits: no alpha exceeds 255, so that threshold
  // would leave nothing opaque; pictures count from 1, so 0 names none; a background needs six
  // digits.
  const std::vector<std::vector<std::string>> cases = {
      {"pack"},
      {"pack", "-e", "Z", "-o", "s.gmx", "a.png"},
      {"pack", "-e", "X", "-o", "s.gmx", "a.png"},  // no palette
      {"pack", "-e", "Q", "-p", "a.p16", "--make-palette", "b.p16", "-o", "s.gmx", "a.png"},
      {"pack", "-e", "A", "-p", "a.p16", "-o", "s.gmx", "a.png"},
      {"pack", "-e", "S", "--offset", "1", "-o", "s.gmx", "a.png"},
      {"pack", "-e", "S", "--threshold", "255", "-o", "s.gmx", "a.png"},
      {"pack", "-e", "S", "a.png"},  // no -o
      {"info"},
      {"info", "a.gmx", "b.gmx"},
      {"render", "a.gmx"},
      {"render", "a.gmx", "-o", "x.png", "--pic", "0"},
      {"render", "a.gmx", "-o", "x.png", "--background", "12345"},
  };
  for (const auto& args : cases) {
    CliResult r = run_cli(args);
    std::string line = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(r.status, 2) << args.size() << " args: " << r.err;
    // rfind with position 0 can match only at the start, which makes it a "begins with" test.
    EXPECT_EQ(line.rfind("zsprite " + args[0] + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: zsprite " + args[0]), std::string::npos) << r.err;
  }
  for (const char* command : {"pack", "info", "render"}) {
    CliResult r = run_cli({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("usage: zsprite ") + command, 0), 0u) << r.out;
  }
}

// An output that cannot be replaced (a directory stands there) fails with exit 1, names the
// file, and leaves no temporary file behind; so does a missing input.
TEST(Commands, FailuresExitOneAndLeaveNothingBehind) {
  PackedSet packed;
  const std::string blocked = packed.ws.path("blocked");
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(blocked)));
  // Taken after the directory "blocked" is made, since files() lists directories too.
  const QStringList before = packed.ws.files();
  const std::string image = packed.ws.path("1.png");
  const std::vector<std::vector<std::string>> cases = {
      {"pack", "-e", "A", "-o", blocked, image},
      {"pack", "-e", "A", "-o", packed.ws.path("new.gmx"), image, packed.ws.path("missing.png")},
      {"pack", "-e", "Q", "-p", packed.ws.path("missing.p16"), "-o", packed.ws.path("new.gmx"),
       image},
      {"render", packed.set, "-o", blocked},
      {"render", packed.ws.path("missing.gmx"), "-o", packed.ws.path("new.png")},
      {"info", packed.ws.path("missing.gmx")},
  };
  for (const auto& args : cases) {
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Each case has either the blocked output or a name containing "missing", so one of the two
    // must appear in the message.
    const bool names_a_file =
        r.err.find(blocked) != std::string::npos || r.err.find("missing") != std::string::npos;
    EXPECT_TRUE(names_a_file) << r.err;
    // Each case must leave the listing as it was, which is why the cases can share one workspace.
    EXPECT_EQ(packed.ws.files(), before) << r.err;
  }
}

}  // namespace
}  // namespace zsprite::testing
