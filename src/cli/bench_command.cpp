// zsprite bench: the window's set-up and button presses, headless.
#include <charconv>
#include <cstdio>
#include <map>
#include <ostream>

#include "cli.h"
#include "output_file.h"
#include "qimage_bitmap.h"
#include "zsprite/benchmark.h"
#include "zsprite/global.h"
#include "zsprite/perf.h"

namespace zsprite::cli {
namespace {

constexpr const char* usage =
    "usage: zsprite bench [--data DIR] [--runs N] [--rgb565] [--png FILE] [--dump-frame FILE] "
    "[--json]\n";

// The picture area of the window.
constexpr int32_t screen_width = 800, screen_height = 600;

struct BenchOptions {
  std::string data_dir;
  int runs = 1;
  bool rgb565 = false;
  std::string png, dump_frame;
  bool json = false;
};

// Returns an empty string, or what is wrong with the arguments.
std::string parse(const std::vector<std::string>& args, BenchOptions* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 == args.size()) return false;
      *into = args[++i];
      return true;
    };
    std::string runs;
    if (arg == "--data") {
      if (!value(&options->data_dir)) return "--data needs a directory";
    } else if (arg == "--runs") {
      if (!value(&runs)) return "--runs needs a number";
      auto [end, ec] = std::from_chars(runs.data(), runs.data() + runs.size(), options->runs);
      if (ec != std::errc() || end != runs.data() + runs.size() || options->runs < 1)
        return "--runs needs a whole number of at least 1, not '" + runs + "'";
    } else if (arg == "--rgb565") {
      options->rgb565 = true;
    } else if (arg == "--png") {
      if (!value(&options->png)) return "--png needs a file name";
    } else if (arg == "--dump-frame") {
      if (!value(&options->dump_frame)) return "--dump-frame needs a file name";
    } else if (arg == "--json") {
      options->json = true;
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  return "";
}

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

}  // namespace

int bench_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BenchOptions options;
  if (std::string problem = parse(args, &options); !problem.empty()) {
    err << "zsprite bench: " << problem << "\n" << usage;
    return exit_usage;
  }
  ScopedColourMode colour_mode(options.rgb565);
  try {
    QImageBitmap screen(screen_width, screen_height);
    Benchmark benchmark;
    benchmark.data_dir = options.data_dir;
    benchmark.set_up(screen, load_background);
    for (const std::string& warning : benchmark.warnings())
      err << "zsprite bench: warning: " << warning << "\n";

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

}  // namespace zsprite::cli
