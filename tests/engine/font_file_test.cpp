// The font file: what the loader refuses (each field broken in turn, every truncation), what
// it says, loading from disk beside the picture set, and the writer's refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/font_fixture.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

// Overwrites four bytes in place, low byte first, and never grows the vector, so at + 3 must lie
// inside it. For example, put32(b, 14, 8) leaves 08 00 00 00 in bytes 14 to 17.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The two-byte form, also low byte first: 0x8000 at offset 6 is stored as 00 80.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Builds a new nine-picture set on each call, because the font loader takes ownership of the set
// it is given.
std::unique_ptr<TPicSet> fixture_set(char encoding = 'X') {
  return load_pics_from_memory(test::fixture_set_bytes(encoding), "fixture.gmx");
}

// The loader's line for bytes, or "accepted".
std::string verdict(const std::vector<uint8_t>& bytes, std::unique_ptr<TPicSet> set = fixture_set()) {
  std::string why;
  // The set is moved into the loader. The default argument is evaluated anew for each call, so
  // repeated verdicts never share a set, and an explicit nullptr reaches the loader unchanged.
  auto font = load_font_from_memory(bytes.data(), bytes.size(), std::move(set), "f.zfont", &why);
  return font ? "accepted" : why;
}

// The fixture's file: the 23-byte header, the name "fixture.gmx" (11 bytes), 9 glyphs sorted by
// code (U+0020 ' ' first, then '?', 'A', 'B', 'V', 'i', U+00E9, U+20AC, U+1F600) from byte 34,
// and 4 kerning pairs ('?' 'A', 'A' 'V', 'A' U+00E9, 'V' 'A') from byte 106.
constexpr size_t kGlyphs = 34, kKerning = 106, kSize = 146;

TEST(FontFile, RefusesEachBrokenField) {
  const std::vector<uint8_t> good = write_font(test::fixture_font_file());
  // The cases below patch fixed offsets, so a change of layout has to stop the test here: 34 + 9 *
  // 8 bytes of glyphs = 106, and 106 + 4 * 10 bytes of pairs = 146.
  ASSERT_EQ(good.size(), kSize);
  // The unbroken bytes must load, or a refusal below could not be put down to the one field that
  // was changed.
  ASSERT_EQ(verdict(good), "accepted");
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breaks;
    std::string line;
  };
  // Glyph records are 8 bytes (code at 0, picture at 4) and pair records 10 (left at 0, right at
  // 4). The huge counts need sums wider than 32 bits: 34 + 4294967295 * 8 + 40 = 34359738434,
  // which would wrap to 66. Changes to codes mostly keep the other rules intact so that the
  // intended line is the one reported: 0xDC00 goes into the last glyph, where it still ascends
  // after U+20AC, and pair 4 becomes 'V' 'Z', still after 'A' U+00E9. A repeated code counts as
  // out of order.
  const std::vector<Case> cases = {
      {"magic", [](auto& b) { b[0] = 'z'; }, "f.zfont: not a font file (it does not begin with ZFNT)"},
      {"version", [](auto& b) { put16(b, 4, 2); },
       "f.zfont: font file version 2; this engine reads version 1"},
      {"line height 0", [](auto& b) { put16(b, 6, 0); }, "f.zfont: line height 0 is not in 1..32767"},
      {"line height 32768", [](auto& b) { put16(b, 6, 0x8000); },
       "f.zfont: line height 32768 is not in 1..32767"},
      {"ascent", [](auto& b) { put16(b, 8, 0xFFFF); }, "f.zfont: ascent 65535 is not in 0..32767"},
      {"huge glyph count", [](auto& b) { put32(b, 14, 0xFFFFFFFF); },
       "f.zfont: a set name of 11 bytes, 4294967295 glyphs and 4 kerning pairs take 34359738434 "
       "bytes, but the file holds 146"},
      {"huge kerning count", [](auto& b) { put32(b, 18, 0xFFFFFFFF); },
       "f.zfont: a set name of 11 bytes, 9 glyphs and 4294967295 kerning pairs take 42949673056 "
       "bytes, but the file holds 146"},
      {"one glyph too few", [](auto& b) { put32(b, 14, 8); },
       "f.zfont: a set name of 11 bytes, 8 glyphs and 4 kerning pairs take 138 bytes, but the file "
       "holds 146"},
      {"a byte after the end", [](auto& b) { b.push_back(0); },
       "f.zfont: a set name of 11 bytes, 9 glyphs and 4 kerning pairs take 146 bytes, but the file "
       "holds 147"},
      {"name length", [](auto& b) { b[22] = 255; },
       "f.zfont: a set name of 255 bytes, 9 glyphs and 4 kerning pairs take 390 bytes, but the "
       "file holds 146"},
      {"name with a slash", [](auto& b) { b[23 + 3] = '/'; },
       "f.zfont: the picture set's name is not a plain file name"},
      {"picture 0", [](auto& b) { put16(b, kGlyphs + 4, 0); },
       "f.zfont: glyph 1 (U+0020): picture 0, but the set holds 9 pictures"},
      {"picture past the set", [](auto& b) { put16(b, kGlyphs + 8 * 8 + 4, 10); },
       "f.zfont: glyph 9 (U+1F600): picture 10, but the set holds 9 pictures"},
      {"surrogate", [](auto& b) { put32(b, kGlyphs + 8 * 8, 0xDC00); },
       "f.zfont: glyph 9 (U+DC00): not a Unicode scalar value"},
      {"past U+10FFFF", [](auto& b) { put32(b, kGlyphs + 8 * 8, 0x110000); },
       "f.zfont: glyph 9 (U+110000): not a Unicode scalar value"},
      {"codes out of order", [](auto& b) { put32(b, kGlyphs + 8, 0x20); },
       "f.zfont: glyph 2 (U+0020): codes must ascend, and U+0020 comes before it"},
      {"replacement without glyph", [](auto& b) { put32(b, 10, 'Z'); },
       "f.zfont: the replacement U+005A has no glyph"},
      {"pairs out of order", [](auto& b) { put32(b, kKerning + 20 + 4, 'A'); },
       "f.zfont: kerning pair 3 (U+0041, U+0041): pairs must ascend by left, then right code"},
      {"pair without glyph", [](auto& b) { put32(b, kKerning + 30 + 4, 'Z'); },
       "f.zfont: kerning pair 4 (U+0056, U+005A): both codes need glyphs"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so that breakages do not add up.
    std::vector<uint8_t> bytes = good;
    c.breaks(bytes);
    EXPECT_EQ(verdict(bytes), c.line) << c.name;
  }
}

TEST(FontFile, RefusesEveryTruncation) {
  const std::vector<uint8_t> good = write_font(test::fixture_font_file());
  // Runs from 0 to 145 bytes, so cuts fall inside the header, the name, the glyphs and the pairs.
  // The full size is left out because it is accepted.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
    const std::string line = verdict(cut);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "accepted" fails it.
    EXPECT_EQ(line.rfind("f.zfont: ", 0), 0u) << size << " bytes: " << line;
  }
  EXPECT_EQ(verdict(std::vector<uint8_t>(good.begin(), good.begin() + 22)),
            "f.zfont: file of 22 bytes is too short for a font header (23 bytes)");
}

TEST(FontFile, RefusesSetsItCannotDraw) {
  auto set = fixture_set();
  // The encoding is changed after the set has loaded, so the refusal comes from the font loader
  // and not from the picture loader.
  set->pic_type = 'Z';
  EXPECT_EQ(verdict(write_font(test::fixture_font_file()), std::move(set)),
            "f.zfont: its picture set's encoding is none the engine draws");
  EXPECT_EQ(verdict(write_font(test::fixture_font_file()), nullptr), "f.zfont: no picture set");
}

// Points the global data_path at a private directory for the length of one test. Each test gets an
// empty directory, so a file written by one is absent in the next.
class FontOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("zsprite_font_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    saved_path_ = data_path;
    // The trailing slash matters: the expected messages show data_path and the file name joined
    // directly.
    data_path = dir_.string() + "/";
  }
  void TearDown() override {
    data_path = saved_path_;
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test loads it. The subdirectory in a name must already exist.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path dir_;
  std::string saved_path_;
};

TEST_F(FontOnDisk, LoadsTheSetBesideTheFontFile) {
  // The font names its set as plain "fixture.gmx", and the only copy is in sub/, so loading works
  // only if the name is resolved against the font's own directory rather than data_path.
  write("sub/fixture.gmx", test::fixture_set_bytes('A'));
  write("sub/fixture.zfont", write_font(test::fixture_font_file()));
  std::string why;
  auto font = load_font("sub/fixture.zfont", &why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(font_pictures(font.get())->pic_type, 'A');
  EXPECT_EQ(font_pictures(font.get())->pic_count, 9);
  EXPECT_EQ(font_replacement(font.get()), U'?');
}

TEST_F(FontOnDisk, SaysWhichFileFailed) {
  const std::string d = dir_.string() + "/";
  // No set is written beside this font, which gives the missing picture set case below.
  write("sub/fixture.zfont", write_font(test::fixture_font_file()));
  std::vector<uint8_t> cut_set = test::fixture_set_bytes('X');
  // Twenty bytes end inside the first picture's entry header, so opening the set works and parsing
  // it fails.
  cut_set.resize(20);
  write("cut.gmx", cut_set);
  TFontFile names_cut = test::fixture_font_file();
  names_cut.pictures_file = "cut.gmx";
  write("cut.zfont", write_font(names_cut));
  write("short.zfont", {'Z', 'F', 'N', 'T'});
  std::vector<uint8_t> flat = write_font(test::fixture_font_file());
  put16(flat, 6, 0);  // line height 0, and no fixture.gmx beside it: the file's problem first
  write("flat.zfont", flat);
  struct Case {
    const char* name;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"none.zfont", d + "none.zfont: cannot open: No such file or directory"},
      {"sub", d + "sub: cannot read: Is a directory"},
      {"sub/fixture.zfont",
       d + "sub/fixture.zfont: its picture set " + d + "sub/fixture.gmx: cannot open: No such file or directory"},
      {"cut.zfont", d + "cut.zfont: its picture set " + d +
                        "cut.gmx: picture 1: entry header runs past the end of the file"},
      {"short.zfont", d + "short.zfont: file of 4 bytes is too short for a font header (23 bytes)"},
      {"/dev/zero", "/dev/zero: longer than 64 MiB, more than any font file"},
      {"flat.zfont", d + "flat.zfont: line height 0 is not in 1..32767"},
  };
  for (const Case& c : cases) {
    std::string why;
    // An absolute path must not get the directory in front of it. /dev/zero never ends, so this
    // case returns only because the loader limits how much it reads.
    if (c.name[0] == '/') data_path.clear();
    EXPECT_FALSE(load_font(c.name, &why)) << c.name;
    // Restores the value from SetUp before the next case, which is relative to it again.
    data_path = d;
    EXPECT_EQ(why, c.line) << c.name;
  }
  EXPECT_FALSE(load_font("none.zfont"));  // no reason asked for
}

// The worked example of docs/formats.md, byte for byte.
TEST(FontWriter, WritesTheFormatsPageExample) {
  TFontFile f;
  f.pictures_file = "f.gmx";
  f.line_height = 12, f.ascent = 9, f.replacement = U'?';
  // Given with 'A' first, while the expected bytes hold '?' (0x3F) first: the writer sorts glyphs
  // by code. The size is 23 + 5 + 2 * 8 + 10 = 54 bytes, and the amount -1 ends the file as FF FF.
  f.glyphs = {{U'A', 2, 7}, {U'?', 1, 6}};
  f.kerning = {{U'?', U'A', -1}};
  const std::vector<uint8_t> expected = {
      0x5A, 0x46, 0x4E, 0x54, 0x01, 0x00, 0x0C, 0x00, 0x09, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x02,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x66, 0x2E, 0x67, 0x6D, 0x78, 0x3F, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x41, 0x00, 0x00, 0x00, 0x02, 0x00, 0x07, 0x00, 0x3F,
      0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(write_font(f), expected);
}

TEST(FontWriter, RefusesWhatTheLoaderWould) {
  struct Case {
    const char* name;
    std::function<void(TFontFile&)> breaks;
  };
  // The limits follow from the file's fields: the name length is one byte, so 256 does not fit,
  // and an amount is a signed 16-bit number, so 40000 is past its 32767. Glyph order is not a case
  // here, since the writer sorts; repeats are, as sorting cannot make equal codes or pairs ascend.
  const std::vector<Case> cases = {
      {"empty name", [](TFontFile& f) { f.pictures_file = ""; }},
      {"name with a directory", [](TFontFile& f) { f.pictures_file = "../x.gmx"; }},
      {"name of 256 bytes", [](TFontFile& f) { f.pictures_file = std::string(256, 'x'); }},
      {"line height 0", [](TFontFile& f) { f.line_height = 0; }},
      {"negative ascent", [](TFontFile& f) { f.ascent = -1; }},
      {"surrogate", [](TFontFile& f) { f.glyphs[0].code = 0xD800; }},
      {"a code twice", [](TFontFile& f) { f.glyphs[1].code = f.glyphs[0].code; }},
      {"replacement missing", [](TFontFile& f) { f.replacement = U'Z'; }},
      {"a pair twice", [](TFontFile& f) { f.kerning.push_back(f.kerning[0]); }},
      {"a pair without glyph", [](TFontFile& f) { f.kerning[0].right = U'Z'; }},
      {"an amount past int16", [](TFontFile& f) { f.kerning[0].amount = 40000; }},
  };
  for (const Case& c : cases) {
    TFontFile f = test::fixture_font_file();
    c.breaks(f);
    // Only the exception's type is checked, not its text.
    EXPECT_THROW(write_font(f), std::invalid_argument) << c.name;
  }
}

}  // namespace
}  // namespace zsprite
