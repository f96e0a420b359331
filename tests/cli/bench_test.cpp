/*
 * Checks the bench command and the Benchmark class behind it, partly by driving a Benchmark on a
 * screen in memory and partly by passing arguments to run_cli and reading back exit status,
 * standard output and standard error. A scene depends on a random state that successive runs carry
 * forward, so tests that compare frames either use frame_after or set that state to 0 before
 * running. Tests on faulty data edit a copy of the sample in a temporary directory, which leaves
 * the shared sample intact. Timings differ from run to run, so reports are compared by shape, with
 * the times masked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cctype>
#include <fstream>
#include <set>

#include "bench/bench_options.h"
#include "cli/scene_fixture.h"
#include "perf.h"
#include "zsprite/pic_writer.h"
#include "zsprite/surfaces.h"

namespace zsprite::testing {
namespace {

// The text with every number of the form digits "." seven or more digits replaced by "#";
// other numbers are left as they are, so they show in a failed comparison.
std::string shape_of(const std::string& text) {
  std::string shape;
  size_t i = 0;
  // Counts the digits that start at a position; 0 when there is none there or the position is the
  // end of the text.
  auto digits_from = [&](size_t at) {
    size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
  };
  while (i < text.size()) {
    size_t whole = digits_from(i);
    // The bound is tested before the character is read, since a number may be the last thing in
    // the text.
    if (whole > 0 && i + whole < text.size() && text[i + whole] == '.') {
      size_t fraction = digits_from(i + whole + 1);
      // Seven digits is the precision perf_format gives. In "ground:0.0123456 " the scan at "0"
      // finds one whole digit, a point and seven more, so nine characters become one "#"; "640" or
      // "12.5" stays.
      if (fraction >= 7) {
        shape += '#';
        i += whole + 1 + fraction;
        continue;
      }
    }
    // Just one character is copied before the scan tries again, so a time may begin inside a
    // longer run: "1.2.3456789" becomes "1.#".
    shape += text[i++];
  }
  return shape;
}

// Gives each test timers that start from zero with a calibration already set. The reset comes
// first, since the calibration has to be the state the test starts with, and supplying a fixed
// value avoids the second that measuring one takes.
class Bench : public ::testing::Test {
 protected:
  void SetUp() override {
    perf_reset();
    perf_calibrate_with(3000000000u);
  }
};

TEST_F(Bench, ReportHoldsTheEightTimersInOrder) {
  cli::OwnedBitmap16 screen(800, 600);
  Benchmark benchmark;
  // The directory has to be set before set_up, which loads the set, the palette and the background
  // from it.
  benchmark.data_dir = sample_dir('X');
  benchmark.set_up(screen, cli::load_background);
  EXPECT_TRUE(benchmark.warnings().empty());
  std::string report = benchmark.run();
  EXPECT_EQ(shape_of(report), "ground:# frame:# grass:# obj:# draw:# copy:# z-z:# win:# ");
  // The shape alone would also accept a timer that never ran, because "0.0000000" is masked like
  // any other time. These two checks show that time was really recorded.
  EXPECT_NE(perf_format("ground"), "0.0000000");
  EXPECT_NE(perf_format("draw"), "0.0000000");
}

// The first press after a start paints one scene; the next press continues the sequence.
TEST_F(Bench, FirstRunIsTheSameSceneEveryTimeAndTheSecondDiffers) {
  const std::string dir = sample_dir('X');
  std::vector<uint16_t> first = frame_after(dir, 1);
  // Equal frames from two separate calls show that nothing is carried over from one call to the
  // next. Hashes are compared so that a failure prints two numbers and not the pixels.
  EXPECT_EQ(fnv1a(frame_after(dir, 1)), fnv1a(first));
  EXPECT_NE(fnv1a(frame_after(dir, 2)), fnv1a(first));
  // a scene, not a blank screen: ground, grass and objects give many colours
  EXPECT_GT(std::set<uint16_t>(first.begin(), first.end()).size(), 200u);
}

TEST_F(Bench, ScalarKernelsPaintTheSameFrameAsVectorOnes) {
  // Six encodings in two colour modes give twelve frames, each drawn by the scalar kernels and
  // then again at every level this machine supports.
  for (char encoding : {'X', 'A', 'Q', 'S', 'C', 'M'}) {
    for (bool mode : {false, true}) {
      ScopedColourMode colour_mode(mode);
      std::vector<uint16_t> scalar;
      {
        // The inner block ends the scalar setting before the loop forces other levels, while the
        // frame outlives it as the reference.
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
  // Starts from a complete sample, so the file named is the sole difference. A name that matches
  // none of the three, such as "none", with null content gives an intact copy for the caller to
  // edit.
  for (const char* file : {"arab.gmx", "arab.p16", "ground.bmp"})
    QFile::copy(QString::fromStdString(sample_dir(encoding) + "/" + file), dir.filePath(file));
  QFile::remove(dir.filePath(name));
  // The content is written as a C string and so ends at its first zero byte; data that may hold
  // zeros has to be written by the caller. The stream is a temporary, closed at the end of the
  // statement, so the file is complete on return.
  if (content) std::ofstream(dir.filePath(name).toStdString(), std::ios::binary) << content;
  return dir.path().toStdString();
}

using BrokenData = Bench;

TEST_F(BrokenData, MissingOrRefusedFilesWarnAndTheRunFails) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: missing
    // The start of the exception's message; any text after it is not compared.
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
    // A new directory for each case keeps one case's damage out of the next.
    QTemporaryDir dir;
    std::string data = broken_copy(dir, 'X', c.file, c.content);

    cli::OwnedBitmap16 screen(800, 600);
    Benchmark benchmark;
    benchmark.data_dir = data;
    benchmark.set_up(screen, cli::load_background);
    // Fatal, because the next line reads the first warning. Exactly one also shows that the other
    // two files loaded.
    ASSERT_EQ(benchmark.warnings().size(), 1u);
    const std::string& warning = benchmark.warnings()[0];
    EXPECT_NE(warning.find(data + "/" + c.file), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
    // Set-up only warns about a bad file; the error comes when the run needs what was not loaded.
    try {
      benchmark.run();
      ADD_FAILURE() << "the run went through";
    } catch (const std::runtime_error& e) {
      // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
      EXPECT_EQ(std::string(e.what()).rfind(c.run_error, 0), 0u) << e.what();
    }

    // The same data through the command: the warning is printed, the run's error follows, and no
    // partial report reaches standard output.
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
  // The lower-case 'x' shows that case matters, and 0 stands for the letters that cannot be
  // printed and are named by number.
  const std::pair<uint8_t, const char*> letters[] = {{'Z', "'Z'"}, {'x', "'x'"}, {0, "byte 0"}};
  for (const auto& [letter, named] : letters) {
    SCOPED_TRACE(named);
    QTemporaryDir dir;
    std::string data = broken_copy(dir, 'X', "none", nullptr);
    QFile set(dir.filePath("arab.gmx"));
    // ReadWrite keeps the rest of the set; opening for writing only would truncate it and leave
    // more than the letter changed.
    ASSERT_TRUE(set.open(QIODevice::ReadWrite));
    ASSERT_TRUE(set.seek(6));  // no header block: the letter follows the header length
    ASSERT_EQ(set.write(reinterpret_cast<const char*>(&letter), 1), 1);
    // Closing flushes the changed byte before the command opens the file.
    set.close();

    CliResult r = run_cli({"bench", "--data", data});
    EXPECT_EQ(r.status, 1);
    // The whole text is compared, so the warning and the error must be the only lines after the
    // status line, in this order.
    EXPECT_EQ(without_status(r.err), "zsprite bench: warning: " + data + "/arab.gmx: encoding " +
                                         named +
                                         " is not one the engine draws (A, C, M, Q, S, X)\n"
                                         "zsprite bench: draw_pic: unknow pic type!\n");
  }
}

// The line that says what ran names a letter that does not print as the warning does.
TEST_F(BrokenData, StatusLineNamesAnUnprintableLetterAsAByte) {
  QTemporaryDir dir;
  std::string data = broken_copy(dir, 'X', "none", nullptr);
  QFile set(dir.filePath("arab.gmx"));
  ASSERT_TRUE(set.open(QIODevice::ReadWrite));
  ASSERT_TRUE(set.seek(6));
  ASSERT_EQ(set.write("\x01", 1), 1);
  set.close();
  CliResult r = run_cli({"bench", "--data", data});
  // The status line comes first on standard error, so the text up to the first newline is all that
  // is examined.
  const std::string status = r.err.substr(0, r.err.find('\n'));
  EXPECT_NE(status.find(", set byte 1 of "), std::string::npos) << status;
  EXPECT_EQ(status.find('\x01'), std::string::npos) << status;
}

// A set of no pictures loads, but no run can draw it: set-up refuses it in one line naming the
// file, before anything runs or is compared.
TEST_F(BrokenData, EmptySetIsRefusedAtSetUp) {
  QTemporaryDir dir;
  std::string data = broken_copy(dir, 'X', "arab.gmx", nullptr);
  // A well-formed set with a count of zero, so the refusal is about its being empty and not about
  // its format.
  const std::vector<uint8_t> empty = write_pic_set('X', {});
  std::ofstream(dir.filePath("arab.gmx").toStdString(), std::ios::binary)
      .write(reinterpret_cast<const char*>(empty.data()), std::streamsize(empty.size()));
  // The three forms cover a plain run, several runs with a trailing slash on the directory, and a
  // comparison. The expected message is the same for all, so the slash must not be doubled in the
  // path.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bench", "--data", data},
        std::vector<std::string>{"bench", "--data", data + "/", "--runs", "3"},
        std::vector<std::string>{"bench", "--data", data, "--compare", "--rounds", "1"}}) {
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 1) << args.back();
    // Compared whole: the refusal comes even before the line that says what ran.
    EXPECT_EQ(r.err, "zsprite bench: " + data + "/arab.gmx: the set holds no pictures\n")
        << args.back();
    EXPECT_EQ(r.out, "") << args.back();
  }
}

TEST_F(BrokenData, PaletteIsNotNeededByAlphaPictures) {
  QTemporaryDir dir;
  // The same missing palette stops a run on the 'X' sample; with encoding 'A' it is still
  // reported, but the run succeeds.
  std::string data = broken_copy(dir, 'A', "arab.p16", nullptr);
  CliResult r = run_cli({"bench", "--data", data});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("arab.p16"), std::string::npos) << r.err;
}

TEST_F(Bench, CommandPrintsOneReportPerRunAndWritesTheFrame) {
  QTemporaryDir out;
  const std::string png = out.filePath("frame.png").toStdString();
  const std::string raw = out.filePath("frame.raw").toStdString();
  // run_cli shares this process's random state, so it is reset to make the command's two runs
  // paint the scenes that frame_after paints below.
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
  // The dump holds the screen after the last run, hence the frame after two runs and not one.
  std::vector<uint16_t> expected = frame_after(sample_dir('X'), 2);
  // Two bytes per pixel, low byte first: 0x7C1F is stored as 1F 7C and rebuilt as 0x1F | 0x7C <<
  // 8. The size is checked first so that the loop stays inside the dump.
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, expected[i]) << "pixel " << i;

  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(800, 600));
  uint16_t p = expected[300 * 800 + 400];  // 5-5-5
  // Red is the top five bits of a 5-5-5 pixel, so 0x7C00 >> 10 is 31. The PNG holds eight bits per
  // channel, and dropping the low three gives the same five back, as 255 >> 3 is 31.
  EXPECT_EQ(image.pixelColor(400, 300).red() >> 3, p >> 10);
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);  // no temporary left over
}

TEST_F(Bench, JsonGivesSecondsPerStagePerRunAndModeIsRestored) {
  CliResult r = run_cli({"bench", "--data", sample_dir('X'), "--runs", "2", "--json", "--rgb565"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The colour mode is a global that the command changes for --rgb565; left set, it would alter
  // the frames of later tests in this process.
  EXPECT_FALSE(rgb565);
  const std::string run =
      R"({"ground": #, "frame": #, "grass": #, "obj": #, "draw": #, "copy": #, "z-z": #, "win": #})";
  // Thread count and screen size are not masked by shape_of, so the defaults are checked literally
  // here and the given values below.
  EXPECT_EQ(shape_of(r.out), R"({"runs": [)" + run + ", " + run +
                                 R"(], "threads": 1, "width": 800, "height": 600})" + "\n");
  CliResult banded = run_cli(
      {"bench", "--data", sample_dir('X'), "--json", "--threads", "3", "--size", "640x480"});
  ASSERT_EQ(banded.status, 0) << banded.err;
  EXPECT_EQ(shape_of(banded.out),
            R"({"runs": [)" + run + R"(], "threads": 3, "width": 640, "height": 480})" + "\n");
  EXPECT_NE(banded.err.find(", threads 3, screen 640x480, "), std::string::npos) << banded.err;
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
    // Status 2 sets a wrong command line apart from status 1, which a failed run gives. The empty
    // case has no args[0] to print.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << " " << r.err;
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
  }
}

// The frame does not depend on how many threads drew it: the screen after two runs, as
// --dump-frame writes it, for several thread counts, screens (odd sizes give bands of unequal
// rows and rows of an odd pixel count), colour modes and encodings.
TEST_F(Bench, EveryThreadCountPaintsTheFrameOfOneThread) {
  struct Case {
    const char* size;
    char encoding;
    bool rgb565;
  };
  const Case cases[] = {{"800x600", 'X', false},   {"800x600", 'A', true},
                        {"637x451", 'C', false},   {"637x451", 'X', true},
                        {"1921x1081", 'A', false}, {"1921x1081", 'S', true},
                        {"637x451", 'M', true},    {"800x600", 'Q', false}};
  QTemporaryDir out;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.encoding + (c.rgb565 ? " 5-6-5" : " 5-5-5"));
    auto frame_of = [&](const std::string& threads) {
      // Later cases write to the same names again, so each dump is read back before the next
      // command replaces it.
      const std::string file = out.filePath("f" + QString::fromStdString(threads)).toStdString();
      std::vector<std::string> args = {
          "bench",     "--data", sample_dir(c.encoding), "--runs", "2", "--size", c.size,
          "--threads", threads,  "--dump-frame",         file};
      if (c.rgb565) args.push_back("--rgb565");
      set_random_state(0);  // as at a program start
      CliResult r = run_cli(args);
      EXPECT_EQ(r.status, 0) << r.err;
      std::ifstream dump(file, std::ios::binary);
      return std::vector<char>((std::istreambuf_iterator<char>(dump)),
                               std::istreambuf_iterator<char>());
    };
    const std::vector<char> one = frame_of("1");
    int32_t width = 0, height = 0;
    ASSERT_TRUE(cli::parse_screen_size(c.size, &width, &height));
    // A dump that could not be read comes back empty, and empty dumps would all compare equal. The
    // size rules that out: 637x451 needs 574574 bytes.
    ASSERT_EQ(one.size(), size_t(width) * size_t(height) * 2);
    for (const char* threads : {"2", "3", "4", "7"})
      EXPECT_TRUE(frame_of(threads) == one) << threads << " threads";
  }
}

// Each object of a frame is drawn into a layer of its own; whatever the thread count, a run
// ends with obj_layer holding the frame's last object, which the next run draws over.
TEST_F(Bench, ObjLayerEndsHoldingTheLastObjectOnEveryThreadCount) {
  auto obj_layer_after_a_run = [](int32_t threads) {
    cli::OwnedBitmap16 screen(800, 600);
    Benchmark benchmark;
    benchmark.data_dir = sample_dir('A');
    benchmark.set_up(screen, cli::load_background);
    // The count is set after set_up and before the run, the only difference between the calls
    // being compared.
    benchmark.set_threads(threads);
    set_random_state(0);
    benchmark.run();
    const TLayer& obj = *benchmark.obj_layer;
    // Copied out because the benchmark that owns the layer ends with this function. The pitch is
    // in bytes and a pixel takes two, so pitch / 2 is the row length in pixels, including any
    // padding.
    return std::vector<uint16_t>(obj.data, obj.data + size_t(obj.pitch / 2) * size_t(obj.dy));
  };
  const std::vector<uint16_t> one = obj_layer_after_a_run(1);
  for (int32_t threads : {2, 3, 7})
    EXPECT_TRUE(obj_layer_after_a_run(threads) == one) << threads << " threads";
}

// A screen larger than the picture area repeats the background; a smaller one shows its
// top-left part, as the window's 800x600 does of a larger image.
TEST_F(Bench, LargerScreensRepeatTheBackground) {
  cli::OwnedBitmap16 small(300, 200), large(1700, 1300), window(800, 600);
  Benchmark benchmarks[3];
  cli::OwnedBitmap16* screens[3] = {&small, &large, &window};
  for (int i = 0; i < 3; ++i) {
    benchmarks[i].data_dir = sample_dir('X');
    benchmarks[i].set_up(*screens[i], cli::load_background);
    // Fatal, since the layers are dereferenced below.
    ASSERT_TRUE(benchmarks[i].ground_layer);
  }
  auto pixel = [](const TLayer& layer, int32_t x, int32_t y) {
    return layer.data[size_t(y) * size_t(layer.pitch / 2) + size_t(x)];
  };
  const TLayer& tile = *benchmarks[2].ground_layer;
  // A sample of the 1700x1300 layer is enough to show the repeat: the point 805,602 must equal 5,2
  // of the 800x600 tile. The steps of 7 rows do not divide 600, so each repetition is tested on
  // different rows.
  for (int32_t y = 0; y < 1300; y += 7)
    for (int32_t x = 0; x < 1700; x += 5)
      ASSERT_EQ(pixel(*benchmarks[1].ground_layer, x, y), pixel(tile, x % 800, y % 600))
          << x << "," << y;
  // The small layer lies wholly inside the tile, so no wrapping is needed and every pixel is
  // compared.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 300; ++x)
      ASSERT_EQ(pixel(*benchmarks[0].ground_layer, x, y), pixel(tile, x, y)) << x << "," << y;
}

TEST_F(Bench, BadThreadsAndSizesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Messages may be cut short, as they are searched for within standard error. The thread limits
  // are tried just outside at -1 and 257, and the size limits at 0 and 16385. "1,,2" comes with
  // --compare so that the empty entry is what is refused, not the list.
  const Case cases[] = {
      {{"--threads", "-1"}, "--threads -1: give a count from 0 (one per core) to 256"},
      {{"--threads", "257"}, "--threads 257: give a count"},
      {{"--threads", "two"}, "--threads two: give a count"},
      {{"--threads", "1,,2", "--compare"}, "--threads 1,,2: give a count"},
      {{"--threads", "1,2"}, "--threads 1,2: several counts need --compare"},
      {{"--compare", "--simd", "sse2", "--threads", "2"}, "--simd goes with it only"},
      {{"--size", "800"}, "--size 800: give the screen as WIDTHxHEIGHT, each from 1 to 16384"},
      {{"--size", "0x600"}, "--size 0x600: give the screen"},
      {{"--size", "800x16385"}, "--size 800x16385: give the screen"},
      {{"--size", "800x-6"}, "--size 800x-6: give the screen"},
      {{"--size", "80x60x2"}, "--size 80x60x2: give the screen"},
  };
  for (const Case& c : cases) {
    // The base arguments are valid on their own, so each refusal is due to what the case adds.
    std::vector<std::string> args = {"bench", "--data", sample_dir('X')};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 2) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Bench, UnwritableOutputFailsNamingTheFile) {
  CliResult r =
      run_cli({"bench", "--data", sample_dir('X'), "--dump-frame", "/nonexistent/dir/f.raw"});
  // The run itself is valid, so this is status 1 and not the 2 of a usage error; the path is
  // followed by a colon and the reason.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("/nonexistent/dir/f.raw: "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zsprite::testing
