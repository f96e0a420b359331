#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cctype>
#include <fstream>
#include <set>

#include "cli/scene_fixture.h"
#include "perf.h"
#include "zsprite/surfaces.h"

namespace zsprite::testing {
namespace {

// The text with every number of the form digits "." seven or more digits replaced by "#";
// other numbers are left as they are, so they show in a failed comparison.
std::string shape_of(const std::string& text) {
  std::string shape;
  size_t i = 0;
  auto digits_from = [&](size_t at) {
    size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
  };
  while (i < text.size()) {
    size_t whole = digits_from(i);
    if (whole > 0 && i + whole < text.size() && text[i + whole] == '.') {
      size_t fraction = digits_from(i + whole + 1);
      if (fraction >= 7) {
        shape += '#';
        i += whole + 1 + fraction;
        continue;
      }
    }
    shape += text[i++];
  }
  return shape;
}

class Bench : public ::testing::Test {
 protected:
  void SetUp() override {
    perf_reset();
    perf_calibrate_with(3000000000u);
  }
};

TEST_F(Bench, ReportHoldsTheEightTimersInOrder) {
  QImageBitmap screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = sample_dir('X');
  benchmark.set_up(screen, load_background);
  EXPECT_TRUE(benchmark.warnings().empty());
  std::string report = benchmark.run();
  EXPECT_EQ(shape_of(report), "ground:# frame:# grass:# obj:# draw:# copy:# z-z:# win:# ");
  EXPECT_NE(perf_format("ground"), "0.0000000");
  EXPECT_NE(perf_format("draw"), "0.0000000");
}

// The first press after a start paints one scene; the next press continues the sequence.
TEST_F(Bench, FirstRunIsTheSameSceneEveryTimeAndTheSecondDiffers) {
  const std::string dir = sample_dir('X');
  std::vector<uint16_t> first = frame_after(dir, 1);
  EXPECT_EQ(fnv1a(frame_after(dir, 1)), fnv1a(first));
  EXPECT_NE(fnv1a(frame_after(dir, 2)), fnv1a(first));
  // a scene, not a blank screen: ground, grass and objects give many colours
  EXPECT_GT(std::set<uint16_t>(first.begin(), first.end()).size(), 200u);
}

TEST_F(Bench, ScalarKernelsPaintTheSameFrameAsVectorOnes) {
  for (char encoding : {'X', 'A', 'Q', 'S', 'C', 'M'}) {
    for (bool mode : {false, true}) {
      ScopedColourMode colour_mode(mode);
      std::vector<uint16_t> scalar;
      {
        ScopedSimdLevel level(SimdLevel::scalar);
        scalar = frame_after(sample_dir(encoding), 1);
      }
      for (SimdLevel level : supported_simd_levels()) {
        ScopedSimdLevel forced(level);
        EXPECT_TRUE(frame_after(sample_dir(encoding), 1) == scalar)
            << encoding << " rgb565=" << mode << " level " << simd_level_name(level);
      }
    }
  }
}

// A copy of the sample in dir with one file removed, or replaced by content.
std::string broken_copy(const QTemporaryDir& dir, char encoding, const char* name,
                        const char* content) {
  for (const char* file : {"arab.gmx", "arab.p16", "ground.bmp"})
    QFile::copy(QString::fromStdString(sample_dir(encoding) + "/" + file), dir.filePath(file));
  QFile::remove(dir.filePath(name));
  if (content) std::ofstream(dir.filePath(name).toStdString(), std::ios::binary) << content;
  return dir.path().toStdString();
}

using BrokenData = Bench;

TEST_F(BrokenData, MissingOrRefusedFilesWarnAndTheRunFails) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: missing
    const char* run_error;
  };
  const Case cases[] = {
      {"arab.gmx", nullptr, "run: no picture set (arab.gmx was not loaded)"},
      {"arab.gmx", "GMX\x01\xff\xff", "run: no picture set (arab.gmx was not loaded)"},
      {"arab.p16", nullptr, "run: no palette (arab.p16 was not loaded)"},
      {"ground.bmp", nullptr, "paste_layer2zlayer: layer=nil"},
      {"ground.bmp", "BM not really", "paste_layer2zlayer: layer=nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.content ? " malformed" : " missing"));
    QTemporaryDir dir;
    std::string data = broken_copy(dir, 'X', c.file, c.content);

    QImageBitmap screen(800, 600);
    Benchmark benchmark;
    benchmark.data_dir = data;
    benchmark.set_up(screen, load_background);
    ASSERT_EQ(benchmark.warnings().size(), 1u);
    const std::string& warning = benchmark.warnings()[0];
    EXPECT_NE(warning.find(data + "/" + c.file), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
    try {
      benchmark.run();
      ADD_FAILURE() << "the run went through";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.run_error, 0), 0u) << e.what();
    }

    CliResult r = run_cli({"bench", "--data", data});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("warning: " + warning + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.run_error), std::string::npos) << r.err;
  }
}

// A letter the engine does not draw loads, as it must; set-up warns naming the file and the
// letter, and the run fails with draw_pic's own message.
TEST_F(BrokenData, UnknownEncodingLetterWarnsAtSetUp) {
  const std::pair<uint8_t, const char*> letters[] = {{'Z', "'Z'"}, {'x', "'x'"}, {0, "byte 0"}};
  for (const auto& [letter, named] : letters) {
    SCOPED_TRACE(named);
    QTemporaryDir dir;
    std::string data = broken_copy(dir, 'X', "none", nullptr);
    QFile set(dir.filePath("arab.gmx"));
    ASSERT_TRUE(set.open(QIODevice::ReadWrite));
    ASSERT_TRUE(set.seek(6));  // no header block: the letter follows the header length
    ASSERT_EQ(set.write(reinterpret_cast<const char*>(&letter), 1), 1);
    set.close();

    CliResult r = run_cli({"bench", "--data", data});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(without_status(r.err), "zsprite bench: warning: " + data + "/arab.gmx: encoding " +
                                         named +
                                         " is not one the engine draws (A, C, M, Q, S, X)\n"
                                         "zsprite bench: draw_pic: unknow pic type!\n");
  }
}

TEST_F(BrokenData, PaletteIsNotNeededByAlphaPictures) {
  QTemporaryDir dir;
  std::string data = broken_copy(dir, 'A', "arab.p16", nullptr);
  CliResult r = run_cli({"bench", "--data", data});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("arab.p16"), std::string::npos) << r.err;
}

TEST_F(Bench, CommandPrintsOneReportPerRunAndWritesTheFrame) {
  QTemporaryDir out;
  const std::string png = out.filePath("frame.png").toStdString();
  const std::string raw = out.filePath("frame.raw").toStdString();
  set_random_state(0);
  CliResult r = run_cli(
      {"bench", "--data", sample_dir('X'), "--runs", "2", "--png", png, "--dump-frame", raw});
  ASSERT_EQ(r.status, 0) << r.err;
  // stderr: the one line that says what ran
  EXPECT_EQ(r.err.rfind("zsprite bench: zsprite ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  std::istringstream lines(r.out);
  std::string first, second, rest;
  ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second));
  EXPECT_FALSE(std::getline(lines, rest));
  EXPECT_EQ(first.rfind("ground:", 0), 0u);
  EXPECT_EQ(second.rfind("ground:", 0), 0u);
  EXPECT_NE(first, second);  // totals of both runs

  std::ifstream dump(raw, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(dump)),
                             std::istreambuf_iterator<char>());
  std::vector<uint16_t> expected = frame_after(sample_dir('X'), 2);
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, expected[i]) << "pixel " << i;

  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(800, 600));
  uint16_t p = expected[300 * 800 + 400];  // 5-5-5
  EXPECT_EQ(image.pixelColor(400, 300).red() >> 3, p >> 10);
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);  // no temporary left over
}

TEST_F(Bench, JsonGivesSecondsPerStagePerRunAndModeIsRestored) {
  CliResult r = run_cli({"bench", "--data", sample_dir('X'), "--runs", "2", "--json", "--rgb565"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(rgb565);
  const std::string run =
      R"({"ground": #, "frame": #, "grass": #, "obj": #, "draw": #, "copy": #, "z-z": #, "win": #})";
  EXPECT_EQ(shape_of(r.out), R"({"runs": [)" + run + ", " + run + "]}\n");
}

TEST_F(Bench, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"bench", "--runs"},
      {"bench", "--runs", "0"},
      {"bench", "--runs", "3x"},
      {"bench", "--fast"},
      {"bench", "--data"},
      {"sample"},
      {"sample", "dir", "--encoding", "Z"},
      {"sample", "dir", "extra"},
  };
  for (const auto& args : bad) {
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << " " << r.err;
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
  }
}

TEST_F(Bench, UnwritableOutputFailsNamingTheFile) {
  CliResult r =
      run_cli({"bench", "--data", sample_dir('X'), "--dump-frame", "/nonexistent/dir/f.raw"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("/nonexistent/dir/f.raw: "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zsprite::testing
