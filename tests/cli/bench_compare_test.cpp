// bench as an instrument: what ran, per-run lines, the levels compared, the chart, the frames.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdlib>
#include <fstream>

#include "bench/bench_chart.h"
#include "bench/bench_report.h"
#include "bench/bench_compare.h"
#include "cli/scene_fixture.h"
#include "perf.h"

namespace zsprite::testing {
namespace {

// The order is part of the check: the comparison's stage list and the table rows are matched
// against it position by position, and index 0, "ground", is the stage whose time must be above
// zero. The eight names also give the row and bar counts expected below.
const std::vector<std::string> stage_names = {"ground", "frame", "grass", "obj",
                                              "draw",   "copy",  "z-z",   "win"};

// The commands run inside the test process, so they share the stage timers, the SIMD level and the
// random state with the test. That lets a test read perf_report() or simd_level() after run_cli,
// and it is why the shared state has to be set anew before each test.
class BenchTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // Timers left running from an earlier test would otherwise be part of perf_report(), and the
    // per-run lines could not add up to it.
    perf_reset();
    perf_calibrate_with(3000000000u);  // 300 cycles a tick: a line's figures are whole ticks
    // The scene depends on the random state, so frames can be compared pixel by pixel only when
    // both were drawn from the same start, here 0.
    set_random_state(0);
  }
};

// A final newline adds no empty entry: "a\nb\n" gives two lines and an empty text gives none. The
// line counts expected in the tests rely on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "ground:0.0012345 frame:..." as name -> 100 ns ticks.
std::map<std::string, uint64_t> ticks_of(const std::string& report) {
  std::map<std::string, uint64_t> ticks;
  std::istringstream in(report);
  for (std::string item; in >> item;) {
    size_t colon = item.find(':'), point = item.find('.');
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a map does not allow.
    EXPECT_NE(point, std::string::npos) << item;
    EXPECT_EQ(item.size() - point - 1, 7u) << item;  // under 1 s a stage, so 7 digits
    // Both parts are read as whole numbers, so no floating-point rounding enters the sums. For
    // "ground:0.0012345" the colon is at 6 and the point at 8, giving 0 * 10000000 + 12345 = 12345
    // ticks. The seven digits checked above are what makes the last digit worth one tick.
    ticks[item.substr(0, colon)] =
        std::stoull(item.substr(colon + 1, point - colon - 1)) * 10000000 +
        std::stoull(item.substr(point + 1));
  }
  return ticks;
}

// Runs the command at each supported level in both pixel modes and looks for the facts as
// fragments of the line, so its other wording may change without breaking the test.
TEST_F(BenchTools, StatusLineSaysWhatRan) {
  cli::OwnedBitmap16 screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = sample_dir('X');
  // This benchmark is set up just to learn how many pictures the set holds; the count then need
  // not be written into the test.
  benchmark.set_up(screen, cli::load_background);
  const std::string pictures = std::to_string(benchmark.pic_set->pic_count) + " pictures";

  for (SimdLevel level : supported_simd_levels()) {
    for (bool mode : {false, true}) {
      std::vector<std::string> args = {"bench", "--data", sample_dir('X'), "--simd",
                                       simd_level_name(level)};
      if (mode) args.push_back("--rgb565");
      CliResult r = run_cli(args);
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<std::string> err = lines_of(r.err);
      // Exactly one line also means that set-up gave no warning, since a warning would be a line
      // of its own on stderr.
      ASSERT_EQ(err.size(), 1u) << r.err;
      const std::string& line = err[0];
      EXPECT_EQ(line.rfind("zsprite bench: zsprite ", 0), 0u) << line;
      EXPECT_NE(line.find(std::string("kernels ") + simd_level_name(level) + " ("),
                std::string::npos)
          << line;
      EXPECT_NE(line.find(mode ? "5-6-5" : "5-5-5"), std::string::npos) << line;
      EXPECT_NE(line.find("data " + sample_dir('X')), std::string::npos) << line;
      EXPECT_NE(line.find("set 'X' of " + pictures), std::string::npos) << line;
      // Besides the level in use, the line has to name the levels this machine supports.
      for (SimdLevel has : supported_simd_levels())
        EXPECT_NE(line.find(simd_level_name(has)), std::string::npos) << line;
      EXPECT_EQ(lines_of(r.out).size(), 1u);  // the report line, as before
    }
  }
  // The last pass forced a level with --simd. Were it left in force, later tests in this process
  // would run at that level and not at the detected one.
  EXPECT_EQ(simd_level(), detected_simd_level()) << "--simd is undone after the command";
}

TEST_F(BenchTools, UnknownLevelsAndOptionsThatDoNotGoTogetherAreUsageErrors) {
  const std::string dir = sample_dir('X');
  // Each entry breaks one rule: an unknown level, a missing value, an option that needs --compare
  // given without it, a count of zero, or an option that --compare does not take.
  const std::vector<std::vector<std::string>> bad = {
      {"bench", "--simd", "avx3"},
      {"bench", "--simd"},
      {"bench", "--chart", "c.png"},
      {"bench", "--rounds", "3"},
      {"bench", "--compare", "--rounds", "0"},
      {"bench", "--compare", "--per-run"},
      {"bench", "--compare", "--simd", "sse2"},
      {"bench", "--compare", "--runs", "2"},
      {"bench", "--compare", "--frames", "frames"},
  };
  for (auto args : bad) {
    // The good data directory goes in right after "bench", so the options under test are the sole
    // reason to fail. They also stay last, which keeps "--simd" without its value.
    args.insert(args.begin() + 1, {"--data", dir});
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
    // Nothing on stdout shows that the command stopped before it printed a report.
    EXPECT_EQ(r.out, "");
  }
  CliResult level = run_cli({"bench", "--data", dir, "--simd", "avx3"});
  EXPECT_NE(level.err.find("scalar, sse2, avx2"), std::string::npos) << level.err;

  ::setenv("ZSPRITE_SIMD", "bogus", 1);
  // The variable is removed again right after this call and before the checks, so a failed check
  // cannot leave it set for later tests.
  CliResult r = run_cli({"bench", "--data", dir});
  ::unsetenv("ZSPRITE_SIMD");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("ZSPRITE_SIMD 'bogus'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("scalar, sse2, avx2"), std::string::npos) << r.err;
}

// The timers count on across runs; each per-run line is what that run added, so the lines add
// up to the totals that the default form prints last (each line rounds its figures down, so
// the sum may fall short by less than a tick a line).
TEST_F(BenchTools, PerRunLinesSumToTheTotals) {
  const int runs = 3;
  CliResult r =
      run_cli({"bench", "--data", sample_dir('X'), "--runs", std::to_string(runs), "--per-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
  // With --per-run there is one line a run and no line of totals after them.
  ASSERT_EQ(lines.size(), size_t(runs));
  std::map<std::string, uint64_t> sum;
  for (const std::string& line : lines) {
    std::map<std::string, uint64_t> ticks = ticks_of(line);
    ASSERT_EQ(ticks.size(), stage_names.size()) << line;
    for (const auto& [name, value] : ticks) sum[name] += value;
  }
  // The command has returned, but its timers are still in this process. As SetUp cleared them,
  // they hold exactly these three runs.
  const std::map<std::string, uint64_t> totals = ticks_of(perf_report());
  for (const std::string& name : stage_names) {
    EXPECT_LE(sum[name], totals.at(name)) << name;
    // Rounding n lines down loses at most n - 1 whole ticks against the rounded total. Three runs
    // of 570 cycles at 300 a tick print 1 each, sum 3, while the total of 1710 cycles prints 5; 3
    // + 2 reaches 5.
    EXPECT_GE(sum[name] + runs - 1, totals.at(name)) << name;
  }
  // Runs of their own: not the running totals (the ground stage of three runs is far more
  // than that of one; a per-run line stays near a third of it).
  EXPECT_LT(ticks_of(lines.back()).at("ground"), totals.at("ground"));
}

TEST_F(BenchTools, CompareRunsEveryLevelOnTheSameFrames) {
  const std::string dir = sample_dir('X');
  // The reference is what the screen holds after one run from random state 0; each variant has to
  // reproduce it.
  const std::vector<uint16_t> first_scene = frame_after(dir, 1);
  cli::OwnedBitmap16 screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = dir;
  benchmark.set_up(screen, cli::load_background);
  // Drawing the reference used the random state, so it is put back to 0 before the comparison
  // starts.
  set_random_state(0);

  const int rounds = 2;
  std::vector<cli::Variant> variants = cli::level_variants();
  // every level, then the best level again with the drawing forms off
  ASSERT_EQ(variants.size(), supported_simd_levels().size() + 1);
  // Calls the pair by hand to show that set_up turns the drawing forms off and tear_down turns
  // them on again, before the comparison relies on both.
  variants.back().set_up();
  EXPECT_FALSE(drawing_forms());
  variants.back().tear_down();
  EXPECT_TRUE(drawing_forms());
  int compared = 0;
  // The callback comes after a variant's run and before its tear_down, so simd_level() and the
  // screen still show that variant's state.
  cli::Comparison c =
      cli::compare_variants(benchmark, variants, rounds, [&](const cli::Variant& v, int) {
        ++compared;
        // Compares addresses, so the callback must be handed the element of this vector and not a
        // copy. The name alone would not tell whether the right entry was running.
        const bool stream_path = &v == &variants.back();
        EXPECT_EQ(v.name,
                  std::string(simd_level_name(simd_level())) + (stream_path ? "-noforms" : ""));
        EXPECT_TRUE(pixels(screen) == first_scene) << v.name << ": the frame differs";
      });
  EXPECT_TRUE(drawing_forms());
  // One call a variant and round: with three SIMD levels there are four variants, so two rounds
  // make 8 calls.
  EXPECT_EQ(compared, rounds * static_cast<int>(variants.size()));
  EXPECT_EQ(c.stages, stage_names);
  ASSERT_EQ(c.variants.size(), variants.size());
  for (const cli::VariantTimes& v : c.variants) {
    // The times are held by stage first and by round second, so stage_seconds[0][0] is the ground
    // stage in the first round.
    ASSERT_EQ(v.stage_seconds.size(), stage_names.size()) << v.name;
    for (const auto& samples : v.stage_seconds) EXPECT_EQ(samples.size(), size_t(rounds)) << v.name;
    EXPECT_EQ(v.run_seconds.size(), size_t(rounds));
    EXPECT_GT(v.stage_seconds[0][0], 0) << v.name;
  }
  // The comparison has to leave the random state and the level as it found them, since the caller
  // goes on using both.
  EXPECT_EQ(random_state(), 0u);
  EXPECT_EQ(simd_level(), detected_simd_level());
}

TEST_F(BenchTools, SpreadIsTheMedianAndTheExtremes) {
  struct Case {
    std::vector<double> values;
    cli::Spread expected;
  };
  // An empty list gives zeros. An even count takes the mean of the middle two: 8, 2, 4, 6 sorts to
  // 2, 4, 6, 8, so the median is (4 + 6) / 2 = 5. The input is unsorted on purpose in the last two
  // cases.
  const Case cases[] = {
      {{}, {0, 0, 0}}, {{4}, {4, 4, 4}}, {{5, 1, 3}, {3, 1, 5}}, {{8, 2, 4, 6}, {5, 2, 8}}};
  for (const Case& c : cases) {
    cli::Spread s = cli::spread_of(c.values);
    EXPECT_EQ(s.median, c.expected.median);
    EXPECT_EQ(s.min, c.expected.min);
    EXPECT_EQ(s.max, c.expected.max);
  }
}

// Thread counts as variants: each at the level asked for, on the frames of one thread, and the
// count the benchmark had is back afterwards.
TEST_F(BenchTools, CompareRunsThreadCountsOnTheSameFrames) {
  const std::string dir = sample_dir('X');
  const std::vector<uint16_t> first_scene = frame_after(dir, 1);
  cli::OwnedBitmap16 screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = dir;
  benchmark.set_up(screen, cli::load_background);
  set_random_state(0);
  // The thread count belongs to the benchmark, so the variants are made for this one object and
  // change it while they run.
  const std::vector<cli::Variant> variants =
      cli::thread_variants(benchmark, SimdLevel::scalar, {1, 2, 3});
  std::vector<std::string> seen;
  cli::compare_variants(benchmark, variants, 1, [&](const cli::Variant& v, int) {
    // Pairs the variant's name with the count actually in force; the list then proves the order as
    // well as the setting.
    seen.push_back(v.name + " " + std::to_string(benchmark.threads()));
    EXPECT_EQ(simd_level(), SimdLevel::scalar);
    EXPECT_TRUE(pixels(screen) == first_scene) << v.name << ": the frame differs";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1 thread 1", "2 threads 2", "3 threads 3"}));
  EXPECT_EQ(benchmark.threads(), 1);

  CliResult table = run_cli({"bench", "--data", dir, "--compare", "--rounds", "1", "--threads",
                             "1,2", "--simd", "sse2", "--size", "320x240"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.err.find("kernels sse2 ("), std::string::npos) << table.err;
  EXPECT_NE(table.err.find("threads 1, 2 compared, screen 320x240"), std::string::npos)
      << table.err;
  std::vector<std::string> lines = lines_of(table.out);
  // Title and header, eight stages, then the rows run, ms/frame and frames/s: 13 lines.
  ASSERT_EQ(lines.size(), 2 + stage_names.size() + 3) << table.out;
  EXPECT_NE(lines[0].find("of thread counts at sse2, 320x240; speed-up against 1 thread"),
            std::string::npos)
      << lines[0];
  // find_first_not_of takes a set of characters, so it skips the heading "stage" and the padding
  // after it and stops at the digit 1. The two tails are equal only when "1 thread" is the first
  // column.
  EXPECT_EQ(lines[1].substr(lines[1].find_first_not_of("stage ")),
            lines[1].substr(lines[1].find("1 thread")));
  EXPECT_NE(lines[1].find("2 threads"), std::string::npos) << lines[1];
}

TEST_F(BenchTools, CompareTableAndJsonHoldEveryLevel) {
  const int rounds = 2;
  CliResult table = run_cli(
      {"bench", "--data", sample_dir('X'), "--compare", "--rounds", std::to_string(rounds)});
  ASSERT_EQ(table.status, 0) << table.err;
  // every level, then the best again without drawing forms
  std::vector<std::string> names;
  for (SimdLevel level : supported_simd_levels()) names.push_back(simd_level_name(level));
  names.push_back(std::string(simd_level_name(detected_simd_level())) + "-noforms");
  std::string compared = "kernels ";
  // Builds the list as the status line prints it, with no comma before the first name, such as
  // "kernels scalar, sse2, avx2, avx2-noforms".
  for (const std::string& name : names) compared += (name == names.front() ? "" : ", ") + name;
  EXPECT_NE(table.err.find(compared + " compared"), std::string::npos) << table.err;
  std::vector<std::string> lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 2 + stage_names.size() + 3) << table.out;  // title, header, rows
  std::istringstream header(lines[1]);
  // Splitting at white space works here because level names hold no spaces; names such as "2
  // threads" would fall into two columns.
  std::vector<std::string> columns{std::istream_iterator<std::string>(header), {}};
  std::vector<std::string> expected_columns{"stage"};
  expected_columns.insert(expected_columns.end(), names.begin(), names.end());
  EXPECT_EQ(columns, expected_columns);
  const size_t levels = names.size();
  std::vector<std::string> rows = stage_names;
  rows.insert(rows.end(), {"run", "ms/frame", "frames/s"});
  for (size_t i = 0; i < rows.size(); ++i) {
    std::istringstream row(lines[2 + i]);
    std::vector<std::string> cells{std::istream_iterator<std::string>(row), {}};
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0], rows[i]);
    // per level "median (min-max)", and a speed-up for each level but scalar
    EXPECT_EQ(cells.size(), 1 + 2 * levels + (levels - 1)) << lines[2 + i];
  }

  CliResult json =
      run_cli({"bench", "--data", sample_dir('X'), "--compare", "--rounds", "3", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  QJsonParseError error;
  QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
  EXPECT_EQ(doc["rounds"].toInt(), 3);
  EXPECT_EQ(doc["baseline"].toString(), "scalar");
  QJsonArray variants = doc["variants"].toArray();
  ASSERT_EQ(static_cast<size_t>(variants.size()), levels);
  for (size_t v = 0; v < levels; ++v) {
    QJsonObject variant = variants[static_cast<int>(v)].toObject();
    EXPECT_EQ(variant["name"].toString().toStdString(), names[v]);
    QJsonObject stages = variant["stages"].toObject();
    ASSERT_EQ(static_cast<size_t>(stages.size()), stage_names.size());
    for (const std::string& name : stage_names) {
      QJsonObject stage = stages[QString::fromStdString(name)].toObject();
      EXPECT_EQ(stage["runs_ms"].toArray().size(), 3) << name;
      EXPECT_LE(stage["min_ms"].toDouble(), stage["median_ms"].toDouble()) << name;
      EXPECT_LE(stage["median_ms"].toDouble(), stage["max_ms"].toDouble()) << name;
      // The first variant is the baseline, so its speed-up is a number divided by itself and must
      // be exactly 1.
      if (v == 0) {
        EXPECT_EQ(stage["speedup"].toDouble(), 1.0) << name;
      }
    }
    QJsonObject run = variant["run"].toObject();
    // A run draws 30 frames, so a median run of 120 ms must give 4 ms a frame and 30000 / 120 =
    // 250 frames a second. The tolerances allow for figures that were rounded when written.
    EXPECT_NEAR(variant["ms_per_frame"].toObject()["median_ms"].toDouble(),
                run["median_ms"].toDouble() / 30, 1e-5);
    EXPECT_NEAR(variant["frames_per_second"].toObject()["median_fps"].toDouble(),
                30000 / run["median_ms"].toDouble(), 0.5);
  }
}

// A comparison made up for the chart, spanning the decades a real one does.
cli::Comparison made_up_comparison() {
  cli::Comparison c;
  c.rounds = 3;
  c.stages = stage_names;
  // One time for each stage, in the order of stage_names, from 0.0016 ms to 40 ms.
  const double ms[] = {1.3, 40, 0.2, 13, 12, 2.7, 0.0016, 27};
  for (int v = 0; v < 3; ++v) {
    cli::VariantTimes times{std::string("level") + char('a' + v), "", {}, {0.09, 0.1, 0.11}};
    // The divisor v + 1 lies between the other two, so it gives the median. At v = 1 a 40 ms stage
    // gets 20, 18.2 and 21.1 ms, median 20, hence a speed-up of exactly 2.
    for (double m : ms)
      times.stage_seconds.push_back(
          {m / 1000 / (v + 1), m / 1000 / (v + 1.2), m / 1000 / (v + 0.9)});
    c.variants.push_back(times);
  }
  // The other two descriptions stay empty; this one lets the test look for a description in the
  // legend.
  c.variants[2].description = "made up for the test";
  return c;
}

// Bars stand on the axis, so the lowest row holding a bar colour crosses every bar once.
int bars_of_colour(const QImage& image, cli::Colour c) {
  const QColor colour(c.r, c.g, c.b);
  // Goes up from the bottom and stops at the first row with the colour, because higher rows would
  // miss the short bars. The colour must therefore not appear below the axis, or that row would be
  // counted instead.
  for (int y = image.height() - 1; y >= 0; --y) {
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
      bool match = image.pixelColor(x, y) == colour;
      // Counts where a stretch of the colour begins, so a bar counts once whatever its width. The
      // match is exact: blended edge pixels do not belong to a bar.
      if (match && !inside) ++runs;
      inside = match;
    }
    if (runs) return runs;
  }
  return 0;
}

TEST_F(BenchTools, ChartHasABarPerStageAndLevel) {
  QTemporaryDir dir;
  const std::string png = dir.filePath("chart.png").toStdString();
  std::string error;
  ASSERT_TRUE(cli::write_chart(made_up_comparison(), "Test CPU", png, &error)) << error;
  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(cli::chart_width, cli::chart_height));
  for (size_t v = 0; v < 3; ++v)
    EXPECT_EQ(bars_of_colour(image, cli::chart_colour(v)), 8) << "level " << v;
  // The chart holds three variants, so the fourth colour must not appear; this also shows that the
  // count can come out as 0.
  EXPECT_EQ(bars_of_colour(image, cli::chart_colour(3)), 0);

  // From the command, with the levels of this machine.
  const std::string made = dir.filePath("levels.png").toStdString();
  CliResult r =
      run_cli({"bench", "--data", sample_dir('X'), "--compare", "--rounds", "1", "--chart", made});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage levels(QString::fromStdString(made));
  ASSERT_EQ(levels.size(), QSize(cli::chart_width, cli::chart_height));
  const std::vector<cli::Variant> variants = cli::level_variants();
  // The number of variants depends on the machine. A count of 8 for each colour also requires that
  // no two variants share one.
  for (size_t v = 0; v < variants.size(); ++v)
    EXPECT_EQ(bars_of_colour(levels, cli::chart_colour(v)), 8) << variants[v].name;

  // Another image format by the extension, as the image outputs take it.
  const std::string jpeg = dir.filePath("chart.jpg").toStdString();
  ASSERT_TRUE(cli::write_chart(made_up_comparison(), "Test CPU", jpeg, &error)) << error;
  // Checks just the format and size: JPEG compression alters colours, and bars_of_colour needs
  // exact ones.
  QImageReader jpeg_reader(QString::fromStdString(jpeg));
  EXPECT_EQ(jpeg_reader.format(), "jpeg");
  EXPECT_EQ(jpeg_reader.size(), QSize(cli::chart_width, cli::chart_height));

  const std::string svg = dir.filePath("chart.svg").toStdString();
  {
    ASSERT_TRUE(cli::write_chart(made_up_comparison(), "Test CPU", svg, &error)) << error;
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("Test CPU"));
    // Each bar carries its speed-up against the first variant (medians 1, 1/2 and 1/3 of it).
    for (const char* ratio : {">1.00x<", ">2.00x<", ">3.00x<"})
      EXPECT_EQ(text.count(ratio), 8) << ratio;
    // The legend says what every stage times, and what a variant's name does not say: in the
    // text of the drawing, its wrapped lines joined again.
    QStringList words;
    // Captures the text between tags; pieces of white space alone are dropped below. A legend
    // entry wrapped as "levelc: made up" and "for the test" becomes one phrase again once the
    // pieces are joined with spaces.
    static const QRegularExpression between_tags(">([^<]+)<");
    for (const QRegularExpressionMatch& m : between_tags.globalMatch(QString::fromUtf8(text)))
      if (QString word = m.captured(1).simplified(); !word.isEmpty()) words << word;
    const QString shown = words.join(' ');
    for (const std::string& stage : stage_names)
      EXPECT_TRUE(shown.contains(QString::fromStdString(stage + ": " + cli::stage_meaning(stage))))
          << stage;
    EXPECT_TRUE(shown.contains("levelc: made up for the test"));
  }
  CliResult bad = run_cli({"bench", "--data", sample_dir('X'), "--compare", "--rounds", "1",
                           "--chart", "/nonexistent/dir/c.png"});
  // The options themselves are valid, so this is a failed output with status 1 and not a usage
  // error with 2.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("/nonexistent/dir/c.png: "), std::string::npos) << bad.err;
}

TEST_F(BenchTools, FramesAreWrittenEveryFrameAndTheLastIsTheScreen) {
  QTemporaryDir dir;
  // Names a directory that does not exist yet; the command has to create it.
  const QString frames = dir.filePath("frames");
  const std::string png = dir.filePath("last.png").toStdString();
  CliResult r = run_cli({"bench", "--data", sample_dir('X'), "--runs", "2", "--frames",
                         frames.toStdString(), "--png", png, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Asking for frames has to mark the timings as not comparable both on stderr and in the JSON.
  EXPECT_NE(r.err.find("not comparable"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"timings_comparable\": false"), std::string::npos) << r.out;
  QStringList files = QDir(frames).entryList(QDir::Files, QDir::Name);
  // Two runs of 30 frames each. The numbers go on across the runs and are padded to three digits,
  // so sorting by name gives the order of drawing.
  ASSERT_EQ(files.size(), 60);
  EXPECT_EQ(files.first(), "frame-001.png");
  EXPECT_EQ(files.last(), "frame-060.png");
  QImage last(QString::fromStdString(png));
  ASSERT_FALSE(last.isNull());
  EXPECT_EQ(QImage(frames + "/frame-060.png"), last);
  EXPECT_NE(QImage(frames + "/frame-059.png"), last);  // every frame, not the screen 60 times

  // The first run's last frame is the screen after one run.
  set_random_state(0);
  // Brings the image back to 16-bit 5-5-5 pixels, the form in which frame_after returns the
  // screen, so the two can be compared as plain numbers.
  QImage after_one = QImage(frames + "/frame-030.png").convertToFormat(QImage::Format_RGB555);
  std::vector<uint16_t> expected = frame_after(sample_dir('X'), 1);
  ASSERT_EQ(after_one.size(), QSize(800, 600));
  // Samples a grid of 17 rows by 20 columns, 340 pixels in all. The expected pixels lie row after
  // row without padding, so the last sample, x 779 and y 592, is at 592 * 800 + 779 = 474379.
  for (int y = 0; y < 600; y += 37)
    for (int x = 0; x < 800; x += 41)
      ASSERT_EQ(reinterpret_cast<const uint16_t*>(after_one.constScanLine(y))[x],
                expected[y * 800 + x])
          << x << "," << y;

  // Directories cannot be created under /proc, even by root, so this fails whoever runs the tests.
  CliResult unwritable =
      run_cli({"bench", "--data", sample_dir('X'), "--frames", "/proc/zsprite-frames"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("/proc/zsprite-frames"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace zsprite::testing
