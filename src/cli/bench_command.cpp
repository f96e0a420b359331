// zsprite bench: the window's set-up and button presses, headless.
#include <charconv>
#include <cstdio>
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
    app.add_option("--png", options_.png, "Writes the final screen as a PNG")->type_name("FILE");
    app.add_option("--dump-frame", options_.dump_frame,
                   "Writes the final screen as raw little-endian 16-bit pixels, top row first")
        ->type_name("FILE");
    app.add_flag("--json", options_.json, "One JSON object of each run's seconds per stage instead of the reports");
  }

  int run(const Context& context) override;

 private:
  BenchOptions options_;
};

int BenchCommand::run(const Context& context) {
  const BenchOptions& options = options_;
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  ScopedColourMode colour_mode(options.rgb565);
  try {
    QImageBitmap screen(screen_width, screen_height);
    Benchmark benchmark;
    benchmark.data_dir = options.data_dir;
    benchmark.set_up(screen, load_background);
    for (const std::string& warning : benchmark.warnings())
      err << "zsprite bench: warning: " << warning << "\n";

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

    std::string error;
    if (!options.png.empty() &&
        !replace_file(
            options.png,
            [&](const std::string& temporary, std::string* why) {
              std::string reason;
              if (save_png(screen, temporary, &reason)) return true;
              *why = options.png + reason.substr(temporary.size());  // reason is "temporary: ..."
              return false;
            },
            &error)) {
      err << "zsprite bench: " << error << "\n";
      return exit_failure;
    }
    if (!options.dump_frame.empty() && !write_bytes(options.dump_frame, raw_pixels(screen), &error)) {
      err << "zsprite bench: " << error << "\n";
      return exit_failure;
    }
  } catch (const std::exception& e) {
    err << "zsprite bench: " << e.what() << "\n";
    return exit_failure;
  }
  return exit_ok;
}

}  // namespace

std::unique_ptr<Command> make_bench_command() { return std::make_unique<BenchCommand>(); }

}  // namespace zsprite::cli
