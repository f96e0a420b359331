// zsprite font and the sample font: the files written, the glyphs placed on the baseline at the
// pen, what each encoding keeps, and the refusals.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "cli/scene_fixture.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace zsprite::testing {
namespace {

#ifdef ZSPRITE_FREETYPE

const std::string dejavu = ZSPRITE_SAMPLE_FONT;

// The colour mode lasts only until this returns, so a test that draws in 5-6-5 sets it again;
// data_path is global and stays empty afterwards. The tests print *why when the result is null.
std::unique_ptr<TFont> load(const std::string& path, std::string* why) {
  ScopedColourMode mode(true);
  data_path.clear();
  return load_font(path, why);
}

TEST(FontCommand, WritesASetAndAFontFileThatLoad) {
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/sans16";
  CliResult r = run_cli({"font", dejavu, "--size", "16", "-o", name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + name + ".gmx and " + name + ".zfont: "), std::string::npos);
  std::string why;
  auto font = load(name + ".zfont", &why);
  ASSERT_TRUE(font) << why;
  const TPicSet* set = font_pictures(font.get());
  EXPECT_EQ(set->pic_type, 'A');
  EXPECT_EQ(font_replacement(font.get()), char32_t{0xFFFD});
  // Every printable Latin-1 code point is there.
  for (char32_t c = 0x20; c <= 0xFF; ++c) {
    // 0x7F to 0x9F are control codes, so the loop jumps over them and checks 0x20 to 0x7E and 0xA0
    // to 0xFF, 191 code points. Changing c before the lookup means that 0xA0 itself is checked
    // too.
    if (c == 0x7F) c = 0xA0;
    TGlyph g{0, 0};
    EXPECT_TRUE(font_glyph(font.get(), c, &g)) << uint32_t(c);
  }
  // 'x' stands on the baseline, right of the pen; 'g' reaches below it; 'A' and 'V' kern.
  TGlyph x{0, 0}, g{0, 0};
  ASSERT_TRUE(font_glyph(font.get(), U'x', &x) && font_glyph(font.get(), U'g', &g));
  // Picture numbers start at 1, hence the -1.
  const TPic& xp = set->pics[x.pic_id - 1];
  const TPic& gp = set->pics[g.pic_id - 1];
  // y grows downwards and oy is the top row relative to the baseline, so oy + dy is the first row
  // below the picture. With oy -9 and dy 9 the sum is 0: the last row lies just above the
  // baseline. A descender makes the sum positive.
  EXPECT_EQ(xp.oy + xp.dy, 0);
  EXPECT_GE(xp.ox, 0);
  EXPECT_GT(gp.oy + gp.dy, 0);
  EXPECT_GT(x.advance, 4);
  EXPECT_LT(font_kerning(font.get(), U'A', U'V'), 0);
  EXPECT_GE(font_line_height(font.get()), 16);
  EXPECT_GT(font_ascent(font.get()), 10);
}

// 'A' keeps coverage in eighths (pixels part covered); 'X' and 'C' a threshold, index 1, and a
// palette with white there.
TEST(FontCommand, AntiAliasedOrThresholded) {
  QTemporaryDir dir;
  const std::string a = dir.path().toStdString() + "/a", x = dir.path().toStdString() + "/x";
  ASSERT_EQ(run_cli({"font", dejavu, "--size", "20", "-o", a}).status, 0);
  ASSERT_EQ(run_cli({"font", dejavu, "--size", "20", "-e", "X", "-o", x}).status, 0);
  std::string why;
  auto fa = load(a + ".zfont", &why), fx = load(x + ".zfont", &why);
  ASSERT_TRUE(fa && fx) << why;
  // The mode set inside load() has ended, and the checks below compare with 0xFFFF as a 5-6-5
  // white.
  ScopedColourMode mode(true);
  auto palette = load_palette(x + ".p16");
  ASSERT_TRUE(palette);
  EXPECT_EQ((*palette)[1], 0xFFFF);
  auto la = create_layer(40, 30), lx = create_layer(40, 30);
  clear_layer(la.get(), 0), clear_layer(lx.get(), 0);
  draw_text(la.get(), 5, 22, fa.get(), nullptr, "O");
  draw_text(lx.get(), 5, 22, fx.get(), palette.get(), "O");
  int partial = 0, white_a = 0, white_x = 0, other_x = 0;
  for (int32_t i = 0; i < 40 * 30; ++i) {
    const uint16_t pa = la->data[i], px = lx->data[i];
    partial += pa != 0 && pa != 0xFFFF;
    white_a += pa == 0xFFFF;
    white_x += px == 0xFFFF;
    other_x += px != 0 && px != 0xFFFF;
  }
  EXPECT_GT(partial, 10);
  EXPECT_GT(white_a, 10);
  // A pixel covered in part but above the threshold is full white with 'X' and a mixed colour with
  // 'A', so the same letter must give more white with 'X'.
  EXPECT_GT(white_x, white_a);
  EXPECT_EQ(other_x, 0);
}

TEST(FontCommand, Refusals) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  {
    std::ofstream(d + "/old.png") << "not a font at all";
  }
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 1 stands for a file that cannot be read or written, 2 for a command line that is
  // refused.
  const std::vector<Case> cases = {
      {{"font", d + "/missing.ttf", "--size", "12", "-o", d + "/f"}, 1,
       "zsprite font: " + d + "/missing.ttf: cannot open: No such file or directory\n"},
      {{"font", d + "/old.png", "--size", "12", "-o", d + "/f"}, 1,
       "zsprite font: " + d + "/old.png: not a font FreeType reads\n"},
      {{"font", dejavu, "--size", "12", "-o", d + "/no/such/f"}, 1,
       "zsprite font: " + d + "/no/such/f.gmx: No such file or directory\n"},
      {{"font", dejavu, "--size", "2", "-o", d + "/f"}, 2, "zsprite font: --size: Value 2 not in range 4 to 512\n"},
      {{"font", dejavu, "--size", "12", "-e", "M", "-o", d + "/f"}, 2,
       "zsprite font: --encoding: M not in {A,C,X}\n"},
      {{"font", dejavu, "--size", "12"}, 2, "zsprite font: --output is required\n"},
      {{"font", dejavu, "-o", d + "/f"}, 2, "zsprite font: --size is required\n"},
  };
  for (const Case& c : cases) {
    CliResult r = run_cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    // Only the first line is compared, so text after it does not matter. Without a newline, npos +
    // 1 wraps to 0, the substring is empty and the check fails.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args[1];
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(d + "/f.gmx")));
}

TEST(SampleFont, DrawsText) {
  std::string why;
  auto font = load(sample_dir('X') + "/sans.zfont", &why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(font_pictures(font.get())->pic_type, 'A');
  EXPECT_GT(text_width(font.get(), "Score 100"), 40);
  auto layer = create_layer(100, 20);
  clear_layer(layer.get(), 0);
  draw_text(layer.get(), 2, 15, font.get(), nullptr, "Score 100");
  int lit = 0;
  // pitch counts bytes and a pixel takes two. The layer was cleared to 0, so a nonzero pixel comes
  // from the text.
  for (int32_t i = 0; i < layer->pitch / 2 * layer->dy; ++i) lit += layer->data[i] != 0;
  EXPECT_GT(lit, 50);
}

#else

// x.ttf need not exist: the command name itself is refused, with the status of a usage error.
TEST(FontCommand, LeftOutWithoutFreeType) {
  CliResult r = run_cli({"font", "x.ttf", "--size", "12", "-o", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown command 'font'"), std::string::npos);
}

#endif

}  // namespace
}  // namespace zsprite::testing
