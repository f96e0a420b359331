// zsprite bench: the window's set-up and button presses, headless; or every kernel level
// compared in one process.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "bench_chart.h"
#include "bench_compare.h"
#include "bench_options.h"
#include "bench_report.h"
#include "benchmark.h"
#include "cli.h"
#include "image_files.h"
#include "output_file.h"
#include "perf.h"
#include "progress_line.h"
#include "sample_data.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"

namespace zsprite::cli {
namespace {

// The picture area of the window.
constexpr int32_t screen_width = 800, screen_height = 600;

// A whole decimal number from..to in text, nothing else.
bool parse_number(std::string_view text, int32_t low, int32_t high, int32_t* value) {
  // from_chars reads a leading minus by itself, so without this test "-0" would pass as 0 wherever
  // the range starts at 0. An empty piece is refused here too, which is how a list such as "1,,2"
  // fails.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  // On text such as "4x" the number 4 is already stored in value before the test of the end
  // refuses it, so a caller may use value only after true.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value >= low &&
         *value <= high;
}

// An empty result means that the counts are acceptable. The caller asks only when --threads was
// given, because an empty text does not parse as a list.
std::string threads_problem(const BenchOptions& options) {
  std::vector<int32_t> counts;
  if (!parse_thread_counts(options.threads, &counts))
    return "--threads " + options.threads + ": give a count from 0 (one per core) to " +
           std::to_string(max_bench_threads) + ", or with --compare a list such as 1,2,4";
  if (counts.size() > 1 && !options.compare)
    return "--threads " + options.threads + ": several counts need --compare";
  return "";
}

// "1 thread", "2 threads"
std::string threads_text(int32_t threads) {
  return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// Each count of --threads resolved (0: one per core), in the order given.
std::vector<int32_t> resolved_thread_counts(const BenchOptions& options) {
  // Without --threads the benchmark runs on one thread. A list that does not parse leaves this
  // default as it is, since parse_thread_counts stores nothing on failure; the result therefore
  // has at least one element, and callers read counts[0] without a test.
  std::vector<int32_t> counts{1};
  if (!options.threads.empty()) parse_thread_counts(options.threads, &counts);
  // hardware_concurrency() may return 0 when the number of cores is not known, hence the floor of
  // 1.
  for (int32_t& count : counts)
    if (count == 0) count = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  return counts;
}

std::string unknown_level(const std::string& what, const std::string& name) {
  return what + " '" + name + "' is not a kernel level; allowed: " + simd_level_names;
}

// The pixels row by row from y = 0, two bytes each with the low byte first whatever the machine's
// own order: 0xF81F becomes 1F F8. There is no header and no padding, so an 800x600 screen gives
// 960000 bytes.
std::vector<uint8_t> raw_pixels(Bitmap16& bitmap) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.height()) * 2);
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    const uint16_t* row = bitmap.row(y);
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      bytes.push_back(static_cast<uint8_t>(row[x]));
      bytes.push_back(static_cast<uint8_t>(row[x] >> 8));
    }
  }
  return bytes;
}

// {"runs": [{"ground": 0.0123456, ...}, ...], "threads": 1, "width": 800, "height": 600}:
// seconds of each stage within each run, and what ran.
void write_json(std::ostream& out,
                const std::vector<std::vector<std::pair<std::string, double>>>& per_run,
                const Benchmark& benchmark, bool comparable) {
  out << "{\"runs\": [";
  for (size_t run = 0; run < per_run.size(); ++run) {
    out << (run ? ", {" : "{");
    for (size_t i = 0; i < per_run[run].size(); ++i) {
      char seconds[32];
      // Fixed notation with nine decimals keeps nanoseconds visible and never turns a short time
      // into an exponent.
      std::snprintf(seconds, sizeof seconds, "%.9f", per_run[run][i].second);
      out << (i ? ", " : "") << '"' << per_run[run][i].first << "\": " << seconds;
    }
    out << "}";
  }
  out << "], \"threads\": " << benchmark.threads() << ", \"width\": " << benchmark.screen_win->dx
      << ", \"height\": " << benchmark.screen_win->dy;
  // The key appears only when the timings are not comparable; a reader has to take its absence as
  // true.
  if (!comparable) out << ", \"timings_comparable\": false";
  out << "}\n";
}

// Writes each frame as DIR/frame-NNN.png, numbered on across the runs.
class FramesWriter {
 public:
  // Keeps a reference to the screen, not a copy, so the screen must outlive the writer and each
  // call encodes what the screen shows at that moment.
  FramesWriter(const std::string& dir, Bitmap16& screen) : dir_(dir), screen_(screen) {}
  void operator()(int) {
    char name[32];
    // The counter is raised before use, so the first file is frame-001.png. From the thousandth
    // frame on the number simply grows a digit.
    std::snprintf(name, sizeof name, "frame-%03d.png", ++written_);
    const std::string path = dir_ + "/" + name;
    std::vector<uint8_t> png;
    std::string error;
    // A frame callback has no status to return, so a failure is thrown and ends up in the catch of
    // run_bench. The message may already begin with the path, and the rfind at position 0 tests
    // for that so the path is not printed twice.
    if (!encode_image(viewable(screen_), "png", &png, &error) || !write_bytes(path, png, &error))
      throw std::runtime_error(error.rfind(path, 0) == 0 ? error : path + ": " + error);
  }

 private:
  std::string dir_;
  Bitmap16& screen_;
  int written_ = 0;
};

// Both frame files are written together: when either fails, neither appears. A "-" name is
// standard output.
int write_frame_files(const BenchOptions& options, Bitmap16& screen,
                      std::ostream& standard_output, std::ostream& err) {
  std::string error;
  // The outputs hold pointers to these two buffers, so the buffers have to live until
  // write_outputs has returned.
  std::vector<uint8_t> png, raw;
  std::vector<Output> outputs;
  if (!options.png.empty()) {
    // Encoding comes before any writing, so a picture that cannot be encoded leaves the raw dump
    // unwritten as well.
    if (!encode_image(viewable(screen), image_format_for(options.png), &png, &error)) {
      err << "zsprite bench: " << options.png << ": " << error << "\n";
      return exit_failure;
    }
    outputs.push_back({options.png, &png});
  }
  if (!options.dump_frame.empty()) {
    raw = raw_pixels(screen);
    outputs.push_back({options.dump_frame, &raw});
  }
  if (!write_outputs(outputs, standard_output, &error)) {
    err << "zsprite bench: " << error << "\n";
    return exit_failure;
  }
  return exit_ok;
}

// Compares either thread counts at one kernel level, when --threads lists several, or the kernel
// levels at one thread count. It prints the table or JSON first and writes the chart last, so a
// chart that fails does not cost the figures.
int compare(const BenchOptions& options, Benchmark& benchmark, std::ostream& out,
            std::ostream& err) {
  const int rounds = options.rounds ? options.rounds : default_compare_rounds;
  const std::vector<int32_t> counts = resolved_thread_counts(options);
  // The level matters only when thread counts vary: then it is the one named by --simd, or else
  // the best this processor is found to have. The comparison of levels does not read it.
  SimdLevel level = detected_simd_level();
  simd_level_from_name(options.simd, &level);
  const bool threads_vary = counts.size() > 1;
  if (!threads_vary) benchmark.set_threads(counts[0]);
  const std::vector<Variant> variants =
      threads_vary ? thread_variants(benchmark, level, counts) : level_variants();
  // On a terminal, one line counts the runs that the comparison is made of.
  ProgressLine progress(err, options.err_is_terminal);
  const size_t total = variants.size() * static_cast<size_t>(rounds);
  progress.update("zsprite bench: comparing, run", 0, total);
  Comparison comparison =
      compare_variants(benchmark, variants, rounds, [&](const Variant& variant, int round) {
        // The index comes from the variant's address, which works only while compare_variants
        // passes on the elements of this very vector and not copies. The count shown assumes
        // rounds numbered from 0: with 3 variants, index 2 in round 1 shows run 1 * 3 + 2 + 1 = 6.
        const size_t index = static_cast<size_t>(&variant - variants.data());
        progress.update("zsprite bench: comparing, run",
                        static_cast<size_t>(round) * variants.size() + index + 1, total);
      });
  // The progress line goes before anything is printed, as the results may be headed for the same
  // terminal.
  progress.clear();
  if (threads_vary) {
    comparison.what = std::string("thread counts at ") + simd_level_name(level);
    comparison.threads_vary = true;
  } else {
    comparison.what = "kernel levels on " + threads_text(counts[0]);
  }
  comparison.what += ", " + std::to_string(benchmark.screen_win->dx) + "x" +
                     std::to_string(benchmark.screen_win->dy);
  const std::string processor = processor_name();
  if (options.json)
    print_comparison_json(out, comparison, processor);
  else
    print_comparison_table(out, comparison);
  std::string error;
  if (!options.chart.empty() && !write_chart(comparison, processor, options.chart, &error)) {
    err << "zsprite bench: " << error << "\n";
    return exit_failure;
  }
  return exit_ok;
}

// The environment's level and the data directory, each checked once: exit_ok, or the status
// after one line naming the problem.
int check_environment_and_data(const BenchOptions& options, std::ostream& err) {
  // The variable is only checked here, not applied. A bad value is a usage error, while a bad
  // directory below is a failure.
  if (const char* variable = std::getenv("ZSPRITE_SIMD")) {
    SimdLevel level;
    if (!simd_level_from_name(variable, &level)) {
      err << "zsprite bench: " << unknown_level("ZSPRITE_SIMD", variable) << "\n";
      return exit_usage;
    }
  }
  if (!options.data_dir.empty()) {
    // one line for the directory rather than a warning for each of its three files
    std::error_code ec;
    // The overload with an error code does not throw. A path that exists but is something other
    // than a directory leaves ec clear, which is why the message has a text of its own for that
    // case.
    if (!std::filesystem::is_directory(options.data_dir, ec)) {
      err << "zsprite bench: " << options.data_dir << ": "
          << (ec ? ec.message() : std::string("not a directory")) << "\n";
      return exit_failure;
    }
  }
  return exit_ok;
}

// "a, b, c compared"
std::string compared(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text + " compared";
}

// The line that says what runs: the kernels and threads of the runs, or those compared.
std::string what_runs(const BenchOptions& options, const Benchmark& benchmark,
                      const std::vector<int32_t>& counts) {
  // This reads the level in force now, so a level given by --simd must have been set before the
  // call, as run_bench does.
  std::string kernels = simd_level_name(simd_level());
  std::string threads = std::to_string(counts[0]);
  // Only one side is ever a list. With --compare and --threads 1,2,4 the threads read "1, 2, 4
  // compared" beside a single level; with one count the kernels are the list.
  if (options.compare && counts.size() > 1) {
    std::vector<std::string> names;
    for (int32_t count : counts) names.push_back(std::to_string(count));
    threads = compared(names);
  } else if (options.compare) {
    std::vector<std::string> names;
    for (const Variant& variant : level_variants()) names.push_back(variant.name);
    kernels = compared(names);
  }
  return status_line(benchmark, kernels, threads);
}

}  // namespace

// Returns the first problem found, or an empty string. run_bench and its helpers parse the same
// texts again and ignore whether that worked, so options have to pass this check before they are
// run.
std::string bench_options_problem(const BenchOptions& options) {
  SimdLevel level;
  if (!options.simd.empty() && !simd_level_from_name(options.simd, &level))
    return unknown_level("--simd", options.simd);
  if (!options.threads.empty())
    if (std::string problem = threads_problem(options); !problem.empty()) return problem;
  int32_t width, height;
  if (!options.size.empty() && !parse_screen_size(options.size, &width, &height))
    return "--size " + options.size + ": give the screen as WIDTHxHEIGHT, each from 1 to " +
           std::to_string(max_screen_side);
  if (!options.png.empty() && image_format_for(options.png).empty())
    return "--png " + options.png +
           ": the extension names no image format that can be written (" +
           writable_image_extensions + ")";
  if (!options.chart.empty() && !chart_is_svg(options.chart) &&
      image_format_for(options.chart).empty())
    return "--chart " + options.chart +
           ": the extension names no chart format that can be written (.svg, " +
           writable_image_extensions + ")";
  // Two files on one stream would run into each other with nothing to tell them apart.
  if (options.png == "-" && options.dump_frame == "-")
    return "--png and --dump-frame cannot both be standard output (-)";
  if (options.compare) {
    // The list stays empty when --threads was not given, and so counts as fewer than two: --simd
    // with --compare passes with --threads 1,2 but not with --threads 4 or with none.
    std::vector<int32_t> counts;
    parse_thread_counts(options.threads, &counts);
    if (!options.simd.empty() && counts.size() < 2)
      return "--compare runs every kernel level; --simd goes with it only to compare several "
             "--threads counts at one level";
    // A zero in runs or rounds stands for an option that was not given; the defaults are filled in
    // where the runs start.
    if (options.runs) return "--compare runs --rounds of every level; --runs does not go with it";
    if (options.per_run) return "--per-run does not go with --compare, whose figures are per run";
    if (!options.frames_dir.empty())
      return "--frames does not go with --compare: writing frames upsets the timings";
  } else {
    if (options.rounds) return "--rounds needs --compare";
    if (!options.chart.empty()) return "--chart needs --compare";
  }
  return "";
}

// Stores the list only when every piece is a valid count, so a failed call leaves counts
// unchanged. Order and duplicates are kept, and 0 is left for resolved_thread_counts to turn into
// the number of cores.
bool parse_thread_counts(const std::string& text, std::vector<int32_t>* counts) {
  std::vector<int32_t> parsed;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    int32_t count;
    // For the last piece comma is npos, and the huge length that results is cut by substr to the
    // rest of the text. A trailing comma leaves an empty last piece, which parse_number refuses.
    if (!parse_number(std::string_view(text).substr(start, comma - start), 0, max_bench_threads,
                      &count))
      return false;
    parsed.push_back(count);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *counts = parsed;
  return true;
}

// Splits at the first x, so "800x600" gives 800 and 600, while a second x ends up in the height
// and is refused. The width may already be stored when the height fails.
bool parse_screen_size(const std::string& text, int32_t* width, int32_t* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return parse_number(std::string_view(text).substr(0, x), 1, max_screen_side, width) &&
         parse_number(std::string_view(text).substr(x + 1), 1, max_screen_side, height);
}

// The order matters: checks that need no set-up, then colour mode and kernel level, then the
// benchmark, then the timed runs, and the frame files last, when the screen holds its final
// picture.
int run_bench(const BenchOptions& options, std::ostream& standard_output, std::ostream& err) {
  // With the frame on standard output, the reports go to stderr.
  std::ostream& out = options.png == "-" || options.dump_frame == "-" ? err : standard_output;
  if (int status = check_environment_and_data(options, err); status != exit_ok) return status;
  ScopedColourMode colour_mode(options.rgb565);
  // Optional because a level is forced only when --simd names one. Declared outside the try, it
  // stays in force until the function returns, after the benchmark is gone.
  std::optional<ScopedSimdLevel> forced_level;
  if (SimdLevel level; simd_level_from_name(options.simd, &level)) forced_level.emplace(level);
  try {
    int32_t width = screen_width, height = screen_height;
    if (!options.size.empty()) parse_screen_size(options.size, &width, &height);
    // Declared before the benchmark and so destroyed after it, since the benchmark is set up to
    // draw on this screen.
    OwnedBitmap16 screen(width, height);
    Benchmark benchmark;
    benchmark.data_dir = options.data_dir;
    const std::vector<int32_t> counts = resolved_thread_counts(options);
    // When several counts are to be compared, the first one serves for the set-up.
    benchmark.set_threads(counts[0]);
    benchmark.set_up(screen, load_background);
    if (!benchmark.refusal().empty()) {
      err << "zsprite bench: " << benchmark.refusal() << "\n";
      return exit_failure;
    }

    // Status and warnings go to err in every mode, so that standard output carries nothing but
    // reports or frame data.
    err << "zsprite bench: " << what_runs(options, benchmark, counts) << "\n";
    if (benchmark.no_data_files()) {
      err << "zsprite bench: "
          << (options.data_dir.empty() ? std::string("the current directory") : options.data_dir)
          << " holds none of " << Benchmark::data_files_text << ": "
          << sample_data_hint(options.data_dir) << "\n";
      return exit_failure;
    }
    for (const std::string& warning : benchmark.warnings())
      err << "zsprite bench: warning: " << warning << "\n";
    // One second against a sleep, before the first timing; only bench and the window time anything.
    if (!perf_calibrated()) perf_calibrate();

    if (options.compare) {
      if (int status = compare(options, benchmark, out, err); status != exit_ok) return status;
      return write_frame_files(options, screen, standard_output, err);
    }

    if (!options.frames_dir.empty()) {
      // A directory that already exists is no error to create_directories, so a later run may
      // reuse it.
      std::error_code made;
      std::filesystem::create_directories(options.frames_dir, made);
      if (made) {
        err << "zsprite bench: " << options.frames_dir << ": cannot make the directory: "
            << made.message() << "\n";
        return exit_failure;
      }
      benchmark.after_frame = FramesWriter(options.frames_dir, screen);
      err << "zsprite bench: frames go to " << options.frames_dir
          << " between frames; the timings of this run are not comparable with others\n";
    }

    std::vector<std::vector<std::pair<std::string, double>>> per_run;
    const int runs = options.runs ? options.runs : 1;
    {
      // On a terminal, one line says which run is going, erased before each report line.
      ProgressLine progress(err, options.err_is_terminal && runs > 1);
      for (int run = 0; run < runs; ++run) {
        progress.update("zsprite bench: run", static_cast<size_t>(run) + 1,
                        static_cast<size_t>(runs));
        // The snapshot is taken right before the run, so the figures since then belong to this run
        // alone and not to the set-up or earlier runs.
        const PerfSnapshot before = perf_snapshot();
        std::string report = benchmark.run();
        if (options.json) {
          per_run.push_back(perf_seconds_since(before));
        } else {
          // The line is erased before a report is printed, and the next update draws it again.
          // With --json nothing is printed inside the loop, so it needs no erasing there.
          progress.clear();
          out << (options.per_run ? perf_report_since(before) : report) << "\n" << std::flush;
        }
      }
    }
    // The JSON is one object over all runs, so it can be written only after the last. Frames
    // written between the runs mark its timings as not comparable.
    if (options.json) write_json(out, per_run, benchmark, options.frames_dir.empty());
    return write_frame_files(options, screen, standard_output, err);
  } catch (const std::exception& e) {
    // Failures from the set-up, the runs and FramesWriter all arrive here and become one line and
    // a failure status.
    err << "zsprite bench: " << e.what() << "\n";
    return exit_failure;
  }
}

}  // namespace zsprite::cli
