/*
 * Runs the pack and unpack commands on small images made in code and on the sample sets, and
 * checks what the written sets contain. Most tests save images in a Workspace of their own, pack
 * them through run_cli, load the set back and draw it with draw_back over a known background. The
 * drawn pixels are then compared with values worked out from the source image, so encoder, loader
 * and drawing are tested together. Where drawing could hide a difference, the stored bytes are
 * compared as well. Pixels are compared as 5-6-5 values, which relies on the colour mode that
 * Workspace::load and draw_back set for themselves.
 */
#include <gtest/gtest.h>
#include <iostream>

#include <set>
#include <tuple>

#include "cli/image_fixture.h"

namespace zsprite::testing {
namespace {

// Twenty colours none of which is the key colour 0x001F, stored as exact 5-6-5 values.
uint16_t test_colour(int k) {
  // 0x0841 is one step of red, two of green and one of blue. Blue is therefore k + 1, from 1 to
  // 20: this keeps the colours distinct and away from the key, whose blue is 31. Green stays below
  // 64, so no channel carries into the next; red passes 31 from k = 16 and the cast drops the
  // excess. Colour 5 is 0x59C6: red 11, green 14, blue 6.
  return static_cast<uint16_t>(0x0841 * (k + 1) + (k << 11) + 0x20 * (k % 3));
}

// Stretches of three (fill runs), changes every pixel (literal runs), and transparent gaps
// that run across row ends.
int colour_number(int x, int y) {
  // On odd rows x is added once more, so the number changes at every pixel; on even rows it
  // changes every third. Results 20 to 22 become -1, transparent. In row 4 the sum starts at 20,
  // so x = 0 to 8 is a gap, and at x = 9 the sum is 23, which gives colour 0.
  int k = (x / 3 + y * 5 + (y % 2 ? x : 0)) % 23;
  return k >= 20 ? -1 : k;
}

// Transparent pixels get a visible colour with alpha 0, so a packer that looked at the colour
// alone would fail. shift moves the pattern sideways, which makes images of one test differ.
QImage indexed_source(int dx, int dy, int shift) {
  return make_image(dx, dy, [&](int x, int y) {
    int k = colour_number(x + shift, y);
    return k < 0 ? qRgba(90, 20, 200, 0) : expand565(test_colour(k));
  });
}

// A transparent pixel is expected to show the value passed in, which callers set to the background
// they draw over. Testing for alpha 0 is enough because indexed_source makes only alpha 0 and 255.
std::vector<uint16_t> expected_indexed(const QImage& image, uint16_t transparent) {
  std::vector<uint16_t> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb c = image.pixel(x, y);
      pixels.push_back(qAlpha(c) == 0 ? transparent : static_cast<uint16_t>(cli::to565(c)));
    }
  return pixels;
}

TEST(Pack, IndexedEncodingsRoundTripExactlyThroughAGivenPalette) {
  for (char encoding : {'C', 'Q', 'X'}) {
    SCOPED_TRACE(std::string("encoding ") + encoding);
    Workspace ws;
    std::array<uint16_t, 256> colours{};
    colours.fill(0xFFFF);  // decoys far from every test colour
    // The colours lie scattered at indices 3, 10 and so on up to 136, so an index that merely
    // follows the order of the colours would draw a decoy.
    for (int k = 0; k < 20; ++k) colours[k * 7 + 3] = test_colour(k);
    // For 'C' and 'X' colour 5 is in the palette twice, at 0 and 38, and either index draws
    // correctly. For 'Q' entry 38 becomes a decoy, which leaves 200 as the one usable place.
    if (encoding != 'Q')
      colours[0] = test_colour(5);  // index 0 is a colour here; 'Q' must skip it
    else
      colours[0] = test_colour(5), colours[5 * 7 + 3] = 0xFFFF, colours[200] = test_colour(5);
    const std::string palette = ws.save_palette("given.p16", colours);
    const QImage images[] = {indexed_source(13, 7, 0), indexed_source(40, 9, 4)};
    CliResult r =
        run_cli({"pack", "-e", std::string(1, encoding), "-p", palette, "-o", ws.path("set.gmx"),
                 ws.save("a.png", images[0]), ws.save("b.png", images[1])});
    ASSERT_EQ(r.status, 0) << r.err;
    auto set = ws.load("set.gmx");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->pic_type, encoding);
    ASSERT_EQ(set->pic_count, 2);
    TPalette16 drawn_palette = colours;
    // For 'C' the background is the key colour itself, so a transparent pixel must show 0x001F;
    // with the others it must leave 0x1234 untouched.
    const uint16_t under = encoding == 'C' ? 0x001F : 0x1234;
    for (uint16_t n = 1; n <= 2; ++n) {
      const QImage& image = images[n - 1];
      ASSERT_EQ(set->pics[n - 1].dx, image.width());
      ASSERT_EQ(set->pics[n - 1].dy, image.height());
      EXPECT_EQ(draw_back(*set, n, &drawn_palette, [&](int, int) { return under; }),
                expected_indexed(image, under))
          << "picture " << n;
    }
    if (encoding == 'Q') {
      // the colour at both 0 and 200 went to 200; transparency is the only 0 byte
      const TPic& pic = set->pics[0];
      // The 'Q' data is read as one byte per pixel with rows 13 bytes apart, the width of the
      // first image. That image has shift 0, so colour_number applies directly: byte 52 is pixel
      // (0, 4), number -1, and must be 0.
      for (uint32_t i = 0; i < pic.size; ++i)
        EXPECT_EQ(pic.data[i] == 0, colour_number(i % 13, i / 13) < 0) << "byte " << i;
    }
  }
}

TEST(Pack, MadePaletteHoldsTheColoursExactlyWhenTheyFit) {
  for (char encoding : {'Q', 'X'}) {
    SCOPED_TRACE(std::string("encoding ") + encoding);
    Workspace ws;
    QImage image = indexed_source(31, 11, 2);
    CliResult r = run_cli({"pack", "-e", std::string(1, encoding), "--make-palette",
                           ws.path("made.p16"), "-o", ws.path("set.gmx"), ws.save("a.png", image)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::array<uint16_t, 256> colours{};
    std::string error;
    ASSERT_TRUE(cli::read_palette_file(ws.path("made.p16"), std::cin, &colours, &error)) << error;
    // Twenty colours must fill entries 1 to 20 with 'Q', where index 0 means transparent. With 'X'
    // entry 0 may hold a colour too, so the range starts there. A colour placed further on would
    // be missed and fail.
    std::set<uint16_t> held(colours.begin() + (encoding == 'Q' ? 1 : 0), colours.begin() + 21);
    for (int k = 0; k < 20; ++k) EXPECT_TRUE(held.count(test_colour(k))) << "colour " << k;
    auto set = ws.load("set.gmx");
    ASSERT_TRUE(set);
    TPalette16 palette = colours;
    EXPECT_EQ(draw_back(*set, 1, &palette, [](int, int) { return uint16_t{0x1234}; }),
              expected_indexed(image, 0x1234));
  }
}

// More colours than a palette holds: the quantizer chooses, and a smooth picture stays close.
TEST(Pack, MadePaletteQuantizesManyColours) {
  Workspace ws;
  // Each of the 4096 pixels has its own colour, far more than the 255 entries available. Blue
  // falls to 255 - 126 * 2 = 3 at the last corner, so it stays in range.
  QImage image =
      make_image(64, 64, [](int x, int y) { return qRgb(x * 4, y * 4, 255 - (x + y) * 2); });
  CliResult r = run_cli({"pack", "-e", "Q", "--make-palette", ws.path("made.p16"), "-o",
                         ws.path("set.gmx"), ws.save("gradient.png", image)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("255 colours from index 1"), std::string::npos) << r.out;
  std::array<uint16_t, 256> colours{};
  std::string error;
  ASSERT_TRUE(cli::read_palette_file(ws.path("made.p16"), std::cin, &colours, &error));
  auto set = ws.load("set.gmx");
  ASSERT_TRUE(set);
  TPalette16 palette = colours;
  std::vector<uint16_t> drawn = draw_back(*set, 1, &palette, [](int, int) { return uint16_t{0}; });
  double total = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    QRgb want = image.pixel(i % 64, i / 64), got = expand565(drawn[i]);
    total += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
             std::abs(qBlue(want) - qBlue(got));
  }
  // The mean error per channel in steps of 8 bits; it includes what 5-6-5 itself loses, so it
  // cannot be expected to reach 0.
  EXPECT_LT(total / (64 * 64 * 3), 4.0);
  // The image is opaque throughout, and a 0 byte would be a hole in it.
  for (uint32_t i = 0; i < set->pics[0].size; ++i)
    ASSERT_NE(set->pics[0].data[i], 0) << "byte " << i;
}

TEST(Pack, DitheringMixesNeighbouringColours) {
  Workspace ws;
  std::array<uint16_t, 256> colours{};
  colours.fill(0xFFFF);
  colours[0] = 0x0000;
  const std::string palette = ws.save_palette("bw.p16", colours);
  const std::string grey =
      ws.save("grey.png", make_image(16, 16, [](int, int) { return qRgb(100, 100, 100); }));
  // Grey 100 is nearer to black than to white, so without dithering no pixel may turn white. With
  // it, the share of white should match the grey: 256 * 100 / 255 gives 100 pixels, with 88 to 112
  // accepted.
  for (bool dither : {false, true}) {
    std::vector<std::string> args = {"pack", "-e", "X", "-p", palette, "-o", ws.path("set.gmx"),
                                     grey};
    if (dither) args.push_back("--dither");
    ASSERT_EQ(run_cli(args).status, 0);
    auto set = ws.load("set.gmx");
    TPalette16 p = colours;
    std::vector<uint16_t> drawn = draw_back(*set, 1, &p, [](int, int) { return uint16_t{0x1234}; });
    long white = std::count(drawn.begin(), drawn.end(), 0xFFFF);
    if (dither)
      EXPECT_NEAR(white, 256 * 100 / 255, 12);  // the grey's share of white
    else
      EXPECT_EQ(white, 0);
  }
}

// 'A': over each destination the result is "source over" with the opacity rounded to eighths,
// within the truncations: the scaled colour loses up to 7/8 of a step, the weighted
// destination up to 13/8 (weight 3: c/4 + c/8, each truncated) or gains up to 7/8 (weight 7:
// c - c/8), so a channel lies in [ideal - 2.5, ideal + 0.875].
TEST(Pack, AlphaRoundTripBlendsSourceOver) {
  Workspace ws;
  QImage image = make_image(32, 16, [](int x, int y) {
    return qRgba((x * 37 + y * 11) & 0xFF, (x * 13 + y * 50) & 0xFF, (x * 71) & 0xFF,
                 (x * 8 + y * 3) & 0xFF);
  });
  image.setPixel(0, 0, qRgba(10, 200, 30, 255));
  image.setPixel(1, 0, qRgba(10, 200, 30, 0));
  ASSERT_EQ(run_cli({"pack", "-e", "A", "-o", ws.path("set.gmx"), ws.save("a.png", image)}).status,
            0);
  auto set = ws.load("set.gmx");
  ASSERT_TRUE(set);
  // The background differs from pixel to pixel, so a blend that reads the wrong place shows up.
  // The product wraps to 16 bits, which gives varied values in all three channels.
  auto under = [](int x, int y) { return static_cast<uint16_t>((x * 2311 + y * 977) * 7); };
  std::vector<uint16_t> drawn = draw_back(*set, 1, nullptr, under);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      QRgb s = image.pixel(x, y);
      const uint16_t src = cli::to565(s), dst = under(x, y), got = drawn[y * 32 + x];
      // Rounds alpha to the nearest eighth: 15 gives 0, 16 gives 1, 128 gives 4 and 255 gives 8.
      const int n = (qAlpha(s) * 8 + 127) / 255;
      const int shifts[3] = {11, 5, 0}, maxima[3] = {31, 63, 31};
      for (int c = 0; c < 3; ++c) {
        int sc = src >> shifts[c] & maxima[c], dc = dst >> shifts[c] & maxima[c],
            gc = got >> shifts[c] & maxima[c];
        // For a source of 31, a destination of 10 and n = 4 this is (124 + 40) / 8 = 20.5, so 18
        // to 21 are accepted.
        double want = (sc * n + dc * (8 - n)) / 8.0;
        EXPECT_TRUE(gc >= want - 2.5 && gc <= want + 0.875)
            << "pixel " << x << "," << y << " channel " << c << ": " << gc << " for " << want;
      }
    }
  // At full and at zero opacity one side has no weight, so the result must be exact, without the
  // tolerance above.
  EXPECT_EQ(drawn[0], cli::to565(qRgb(10, 200, 30)));
  EXPECT_EQ(drawn[1], under(1, 0));
}

uint16_t shade565(uint16_t d) {
  // The mask clears the lowest bit of each channel, so the shift cannot push it into the channel
  // below. Half plus a quarter leaves about three quarters: 0xFFFF gives 0x7BEF + 0x39E7 = 0xB5D6,
  // that is 31 to 22 and 63 to 46.
  uint16_t h = (d & 0xF7DE) >> 1;
  return static_cast<uint16_t>(h + ((h & 0xF7DE) >> 1));
}

TEST(Pack, ShadowsAndMasksFollowTheThreshold) {
  QImage image =
      make_image(19, 9, [](int x, int y) { return qRgba(255, 0, 0, (x * 14 + y * 29) % 256); });
  for (char encoding : {'S', 'M'})
    for (int threshold : {127, 200}) {
      SCOPED_TRACE(std::string("encoding ") + encoding + " threshold " + std::to_string(threshold));
      Workspace ws;
      std::vector<std::string> args = {"pack",
                                       "-e",
                                       std::string(1, encoding),
                                       "-o",
                                       ws.path("set.gmx"),
                                       ws.save("a.png", image)};
      // 127 is run without the option, which checks that it is the default.
      if (threshold != 127) args.insert(args.end(), {"--threshold", std::to_string(threshold)});
      ASSERT_EQ(run_cli(args).status, 0);
      auto set = ws.load("set.gmx");
      ASSERT_TRUE(set);
      auto under = [encoding](int x, int y) {
        return static_cast<uint16_t>(encoding == 'M' ? 0 : 0xFFFF - x * 300 - y);
      };
      std::vector<uint16_t> drawn = draw_back(*set, 1, nullptr, under);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(drawn.data());
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 19; ++x) {
          // The comparison is strict: a pixel whose alpha equals the threshold stays outside.
          const bool inside = qAlpha(image.pixel(x, y)) > threshold;
          if (encoding == 'S')
            EXPECT_EQ(drawn[y * 19 + x], inside ? shade565(under(x, y)) : under(x, y))
                << x << "," << y;
          else  // one byte per column, rows 19 pixels (38 bytes) apart
            EXPECT_EQ(bytes[y * 38 + x], inside ? 0xFF : 0) << x << "," << y;
        }
    }
}

TEST(Pack, OffsetsFromTheOptionOrTheImagesHotSpot) {
  Workspace ws;
  QImage plain = make_image(4, 4, [](int, int) { return qRgb(1, 2, 3); });
  QImage with_hot_spot = plain;
  with_hot_spot.setText("hotspot", "3,2");
  const std::string a = ws.save("a.png", plain), b = ws.save("b.png", with_hot_spot);
  struct Case {
    // A hot spot at 3,2 puts the top-left pixel at -3,-2 from it, hence the changed signs.
    // --offset is taken as given and replaces the hot spot, for both images alike.
    std::vector<std::string> extra;
    int ox1, oy1, ox2, oy2;
  } cases[] = {{{}, 0, 0, -3, -2}, {{"--offset", "5,-7"}, 5, -7, 5, -7}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "-e", "S", "-o", ws.path("set.gmx"), a, b};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(run_cli(args).status, 0);
    auto set = ws.load("set.gmx");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->pics[0].ox, c.ox1);
    EXPECT_EQ(set->pics[0].oy, c.oy1);
    EXPECT_EQ(set->pics[1].ox, c.ox2);
    EXPECT_EQ(set->pics[1].oy, c.oy2);
  }
}

// --threshold chooses which half-transparent pixels of a palette picture become opaque; without
// it, as for masks and shadows, alpha below half (0..127) is transparent, so the soft edge of a
// picture leaves no fringe of nearly transparent pixels drawn opaque.
TEST(Pack, ThresholdCutsPalettePicturesAtHalfByDefault) {
  Workspace ws;
  std::array<uint16_t, 256> colours{};
  // With one colour in every entry, whichever index is chosen draws the same green, so only the
  // choice between opaque and transparent can make a pixel differ.
  colours.fill(0x07E0);
  const std::string palette = ws.save_palette("green.p16", colours);
  const int alphas[16] = {0, 1, 17, 50, 100, 126, 127, 128, 129, 150, 200, 230, 250, 253, 254, 255};
  const std::string image = ws.save(
      "alpha.png", make_image(16, 1, [&](int x, int) { return qRgba(0, 255, 0, alphas[x]); }));
  for (const char* encoding : {"C", "Q", "X"})
    for (int threshold : {-1, 0, 100, 254}) {  // -1: not given
      SCOPED_TRACE(std::string(encoding) + " threshold " + std::to_string(threshold));
      std::vector<std::string> args = {"pack",  "-e", encoding,           "-p",
                                       palette, "-o", ws.path("set.gmx"), image};
      if (threshold >= 0) args.insert(args.end(), {"--threshold", std::to_string(threshold)});
      ASSERT_EQ(run_cli(args).status, 0);
      auto set = ws.load("set.gmx");
      TPalette16 p = colours;
      const uint16_t under = encoding[0] == 'C' ? 0x001F : 0x1234;
      std::vector<uint16_t> drawn = draw_back(*set, 1, &p, [&](int, int) { return under; });
      // The cut is the highest alpha still transparent: 0 keeps alpha 1 opaque, 254 leaves only
      // 255 opaque.
      const int cut = threshold < 0 ? 127 : threshold;
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(drawn[x], alphas[x] > cut ? 0x07E0 : under) << "alpha " << alphas[x];
    }
}

// A PNG whose chunk claims more bytes than the file holds is refused before libpng allocates
// what the chunk claims (a fuzzed 93-byte file claiming 954 MB took seconds).
TEST(Pack, PngChunkLongerThanTheFileIsRefusedAtOnce) {
  Workspace ws;
  const std::string good =
      ws.save("good.png", make_image(4, 3, [](int x, int) { return qRgb(x * 60, 0, 0); }));
  QFile file(QString::fromStdString(good));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  // Length, type and 11 bytes of data, without a checksum. The low byte 0x0B is the true length;
  // the high bytes make it 0x38E2000B. The size 19 is given because the data holds zero bytes, and
  // the literal is split so that the 5 is not read as part of the \x00 escape.
  const QByteArray huge(
      "\x38\xE2\x00\x0BtEXthotspot\x00"
      "5,8",
      19);                 // 954335243 bytes claimed
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
  // hence 33, the position the message must name.
  bytes.insert(33, huge);  // after the IHDR chunk
  QFile bad(QString::fromStdString(ws.path("bad.png")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(bytes);
  bad.close();
  CliResult r = run_cli({"pack", "-e", "S", "-o", ws.path("set.gmx"), ws.path("bad.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "zsprite pack: " + ws.path("bad.png") +
                ": PNG chunk 'tEXt' at byte 33 claims 954335243 bytes, more than the file holds\n");
}

// unpack writes PNGs that pack turns back into the set: the same streams for S and M, the same
// pixels when drawn, on two backgrounds, for the others (the same palette; 'C' over its key).
TEST(Unpack, PackOfTheImagesGivesBackTheSet) {
  for (char encoding : {'A', 'C', 'M', 'Q', 'S', 'X'}) {
    SCOPED_TRACE(std::string("encoding ") + encoding);
    Workspace ws;
    const std::string data = sample_dir(encoding);
    CliResult r = run_cli({"unpack", data + "/arab.gmx", "-o", ws.path("pics")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sorting by name gives the order of the picture numbers because they are padded with zeros.
    // The images must reach pack in this order, since pictures are compared by number below.
    QStringList names =
        QDir(QString::fromStdString(ws.path("pics"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 40);
    EXPECT_EQ(names.front(), "00001.png");
    std::vector<std::string> args = {"pack", "-e", std::string(1, encoding), "-o",
                                     ws.path("back.gmx")};
    if (encoding == 'C' || encoding == 'Q' || encoding == 'X')
      args.insert(args.end(), {"-p", data + "/arab.p16"});
    for (const QString& name : names) args.push_back(ws.path("pics/" + name.toStdString()));
    r = run_cli(args);
    ASSERT_EQ(r.status, 0) << r.err;

    // The original is loaded here directly and not through Workspace::load, so the mode has to be
    // set for it.
    ScopedColourMode mode(true);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cli::read_input(data + "/arab.gmx", std::cin, &bytes, &error));
    auto original = load_pics_from_memory(bytes, "arab.gmx", &error);
    auto back = ws.load("back.gmx");
    ASSERT_TRUE(original && back);
    ASSERT_EQ(back->pic_count, original->pic_count);
    std::array<uint16_t, 256> colours{};
    // Read for each encoding, also those packed without -p, so each sample directory needs an
    // arab.p16.
    ASSERT_TRUE(cli::read_palette_file(data + "/arab.p16", std::cin, &colours, &error));
    TPalette16 palette = colours;
    for (uint16_t n = 1; n <= original->pic_count; ++n) {
      const TPic &a = original->pics[n - 1u], &b = back->pics[n - 1u];
      ASSERT_EQ(std::tie(a.dx, a.dy, a.ox, a.oy), std::tie(b.dx, b.dy, b.ox, b.oy))
          << "picture " << n;
      if (encoding == 'S' || encoding == 'M') {
        EXPECT_EQ(std::vector<uint8_t>(a.data, a.data + a.size),
                  std::vector<uint8_t>(b.data, b.data + b.size))
            << "picture " << n;
        continue;
      }
      // A single background could hide a pixel that is opaque in one set and transparent in the
      // other but happens to match what lies under it; a second one, changing across the picture,
      // exposes it.
      for (uint16_t under : {uint16_t{0x001F}, uint16_t{0x8A51}}) {
        if (encoding == 'C' && under != 0x001F) continue;
        auto background = [&](int x, int y) {
          return encoding == 'C' ? under : static_cast<uint16_t>(under + x * 97 + y * 1031);
        };
        EXPECT_EQ(draw_back(*original, n, &palette, background),
                  draw_back(*back, n, &palette, background))
            << "picture " << n << " over " << under;
      }
    }
  }
}

}  // namespace
}  // namespace zsprite::testing
