#pragma once
// The command line run in the test's process, sample data written once per encoding into a
// temporary directory, and the benchmark run on it from a fresh set-up, as a program start
// would do it. Standard library only, so the tests that use it run in the cross builds too.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark.h"
#include "cli.h"
#include "image_files.h"
#include "random.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"

namespace zsprite::testing {

struct CliResult {
  int status;
  std::string out, err;
};

// stderr without bench's first line, the one that says what ran (version, kernels, ...), for
// tests about the lines that follow it.
inline std::string without_status(const std::string& err) {
  if (err.rfind("zsprite bench: zsprite ", 0) != 0) return err;
  size_t end = err.find('\n');
  return end == std::string::npos ? "" : err.substr(end + 1);
}

// input is what the command reads as standard input ("-").
inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  int status = cli::run(args, in, out, err);
  return {status, out.str(), err.str()};
}

// A directory of its own under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zsprite-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The directory holding `zsprite sample DIR --encoding E`, made on first use.
inline std::string sample_dir(char encoding) {
  static std::map<char, std::unique_ptr<ScratchDir>> dirs;
  auto& dir = dirs[encoding];
  if (!dir) {
    dir = std::make_unique<ScratchDir>();
    CliResult r = run_cli({"sample", dir->path(), "--encoding", std::string(1, encoding)});
    if (r.status != 0) throw std::runtime_error("sample failed: " + r.err);
  }
  return dir->path();
}

inline std::vector<uint16_t> pixels(Bitmap16& bitmap) {
  std::vector<uint16_t> all;
  for (int32_t y = 0; y < bitmap.height(); ++y)
    all.insert(all.end(), bitmap.row(y), bitmap.row(y) + bitmap.width());
  return all;
}

// The screen after `runs` presses, from random state 0 and a fresh set-up in data_dir.
inline std::vector<uint16_t> frame_after(const std::string& data_dir, int runs) {
  cli::OwnedBitmap16 screen(800, 600);
  Benchmark benchmark;
  benchmark.data_dir = data_dir;
  benchmark.set_up(screen, cli::load_background);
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
