// zsprite bench: the window's set-up and button presses, headless.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

#include "cli.h"
#include "command.h"
#include "output_file.h"
#include "qimage_bitmap.h"
#include "zsprite/benchmark.h"
#include "zsprite/global.h"
#include "zsprite/perf.h"

namespace zsprite::cli {
namespace {

// The picture area of the window.
constexpr int32_t screen_width = 800, screen_height = 600;

// Every option of bench: a field here, declared in BenchCommand::define below.
struct BenchOptions {
  std::string data_dir;
  int runs = 1;
  bool rgb565 = false;
  std::string png, dump_frame;
  bool json = false;
};

std::vector<uint8_t> raw_pixels(QImageBitmap& bitmap) {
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

// {"runs": [{"ground": 0.0123456, ...}, ...]}: seconds of each stage within each run.
void write_json(std::ostream& out,
                const std::vector<std::vector<std::pair<std::string, double>>>& per_run) {
  out << "{\"runs\": [";
  for (size_t run = 0; run < per_run.size(); ++run) {
    out << (run ? ", {" : "{");
    for (size_t i = 0; i < per_run[run].size(); ++i) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.9f", per_run[run][i].second);
      out << (i ? ", " : "") << '"' << per_run[run][i].first << "\": " << seconds;
    }
    out << "}";
  }
  out << "]}\n";
}

class BenchCommand : public Command {
 public:
  const char* name() const override { return "bench"; }
  const char* description() const override {
    return "Runs the benchmark headless: set-up, then N presses of the window's button";
  }

  void define(CLI::App& app) override {
    app.add_option("--data", options_.data_dir, "Directory of arab.gmx, arab.p16 and ground.bmp (default: here)")
        ->type_name("DIR");
    app.add_option("--runs", options_.runs, "Presses of the button (at least 1), each printing its report line")
        ->type_name("N")
        ->check(CLI::Range(1, INT32_MAX).description(""));
    app.add_flag("--rgb565", options_.rgb565, "5-6-5 pixels instead of 5-5-5");
    app.add_option("--png", options_.png,
                   "Writes the final screen as an image in the format of the extension (.png, .bmp, .jpg, "
                   ".ppm, ...; PNG without one); - for PNG on standard output")
        ->type_name("FILE");
    app.add_option("--dump-frame", options_.dump_frame,
                   "Writes the final screen as raw little-endian 16-bit pixels, top row first; - for "
                   "standard output")
        ->type_name("FILE");
    app.add_flag("--json", options_.json, "One JSON object of each run's seconds per stage instead of the reports");
  }

  int run(const Context& context) override;

 private:
  BenchOptions options_;
};

// What the parse cannot see; an empty string, or what is wrong.
std::string check(const BenchOptions& options) {
  if (!options.png.empty() && image_format_for(options.png).empty())
    return "--png " + options.png +
           ": the extension names no image format that can be written (.png, .bmp, .jpg, .ppm, ...)";
  if (options.png == "-" && options.dump_frame == "-")
    return "--png and --dump-frame cannot both be standard output (-)";
  return "";
}

int BenchCommand::run(const Context& context) {
  const BenchOptions& options = options_;
  if (std::string problem = check(options); !problem.empty()) return context.usage_error(problem);
  // With the frame on standard output, the reports go to stderr.
  std::ostream& out = options.png == "-" || options.dump_frame == "-" ? context.err : context.out;
  if (!options.data_dir.empty()) {
    // one line for the directory rather than a warning for each of its three files
    std::error_code ec;
    if (!std::filesystem::is_directory(options.data_dir, ec))
      return context.failure(options.data_dir + ": " +
                             (ec ? ec.message() : std::string("not a directory")));
  }
  ScopedColourMode colour_mode(options.rgb565);
  try {
    QImageBitmap screen(screen_width, screen_height);
    Benchmark benchmark;
    benchmark.data_dir = options.data_dir;
    benchmark.set_up(screen, load_background);
    for (const std::string& warning : benchmark.warnings()) context.warning(warning);

    // One second against a sleep, before the first timing; only bench and the window time anything.
    if (!perf_calibrated()) perf_calibrate();
    std::vector<std::vector<std::pair<std::string, double>>> per_run;
    for (int run = 0; run < options.runs; ++run) {
      std::map<std::string, double> before;
      for (const auto& [name, seconds] : perf_seconds()) before[name] = seconds;
      std::string report = benchmark.run();
      if (options.json) {
        per_run.emplace_back();
        for (const auto& [name, seconds] : perf_seconds())
          per_run.back().emplace_back(name, seconds - before[name]);
      } else {
        out << report << "\n";
      }
    }
    if (options.json) write_json(out, per_run);

    // Both frame files are written together: when either fails, neither appears.
    std::string error;
    std::vector<uint8_t> png, raw;
    std::vector<Output> outputs;
    if (!options.png.empty()) {
      if (!encode_image(viewable(screen), image_format_for(options.png), &png, &error))
        return context.failure(options.png + ": " + error);
      outputs.push_back({options.png, &png});
    }
    if (!options.dump_frame.empty()) {
      raw = raw_pixels(screen);
      outputs.push_back({options.dump_frame, &raw});
    }
    if (!write_outputs(outputs, context.out, &error)) return context.failure(error);
  } catch (const std::exception& e) {
    return context.failure(e.what());
  }
  return exit_ok;
}

}  // namespace

std::unique_ptr<Command> make_bench_command() { return std::make_unique<BenchCommand>(); }

}  // namespace zsprite::cli
