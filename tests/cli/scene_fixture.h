#pragma once
// Sample data written once per encoding into a temporary directory, and the benchmark run on
// it from a fresh set-up, as a program start would do it.
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "cli.h"
#include "qimage_bitmap.h"
#include "random.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"

namespace zsprite::testing {

struct CliResult {
  int status;
  std::string out, err;
};

// input is what the command reads as standard input ("-").
// stderr without bench's first line, the one that says what ran (version, kernels, ...), for
// tests about the lines that follow it.
inline std::string without_status(const std::string& err) {
  if (err.rfind("zsprite bench: zsprite ", 0) != 0) return err;
  size_t end = err.find('\n');
  return end == std::string::npos ? "" : err.substr(end + 1);
}

inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  int status = cli::run(args, in, out, err);
  return {status, out.str(), err.str()};
}

// The directory holding `zsprite sample DIR --encoding E`, made on first use.
inline std::string sample_dir(char encoding) {
  static std::map<char, std::unique_ptr<QTemporaryDir>> dirs;
  auto& dir = dirs[encoding];
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    CliResult r =
        run_cli({"sample", dir->path().toStdString(), "--encoding", std::string(1, encoding)});
    if (r.status != 0) throw std::runtime_error("sample failed: " + r.err);
  }
  return dir->path().toStdString();
}

inline std::vector<uint16_t> pixels(QImageBitmap& bitmap) {
  std::vector<uint16_t> all;
  for (int32_t y = 0; y < bitmap.height(); ++y)
    all.insert(all.end(), bitmap.row(y), bitmap.row(y) + bitmap.width());
  return all;
}

// The screen after `runs` presses, from random state 0 and a fresh set-up in data_dir.
inline std::vector<uint16_t> frame_after(const std::string& data_dir, int runs) {
  QImageBitmap screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = data_dir;
  benchmark.set_up(screen, load_background);
  set_random_state(0);
  for (int i = 0; i < runs; ++i) benchmark.run();
  return pixels(screen);
}

inline uint64_t fnv1a(const std::vector<uint16_t>& pixels) {
  uint64_t hash = 14695981039346656037ull;
  for (uint16_t p : pixels) {
    hash = (hash ^ (p & 0xFF)) * 1099511628211ull;
    hash = (hash ^ (p >> 8)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace zsprite::testing
