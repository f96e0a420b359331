// The scene on several threads against one, on generated data and without the platform layer,
// so that ThreadSanitizer watches every band of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "benchmark.h"
#include "perf.h"
#include "random.h"
#include "sample_data.h"

namespace zsprite {
namespace {

// The sample set and palette of 'X' in a directory of their own, removed at the end.
class SampleFiles {
 public:
  SampleFiles() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zsprite-scene-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    const SampleData data = make_sample_data('X');
    write("arab.gmx", data.pic_set);
    write("arab.p16", data.palette);
  }
  ~SampleFiles() { std::filesystem::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }

 private:
  void write(const char* name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
};

class OwnedBitmap : public Bitmap16 {
 public:
  OwnedBitmap(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  uint16_t* row(int32_t i) override { return pixels_.data() + size_t(i) * size_t(width_); }
  const std::vector<uint16_t>& pixels() const { return pixels_; }

 private:
  int32_t width_, height_;
  std::vector<uint16_t> pixels_;
};

// A background of its own pattern, every pixel different from its neighbours: no file read.
std::unique_ptr<Bitmap16> patterned_background(const std::string&, int32_t width, int32_t height) {
  auto bitmap = std::make_unique<OwnedBitmap>(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      bitmap->row(y)[x] = static_cast<uint16_t>((x * 7 + y * 13 + (x ^ y)) & 0x7FFF);
  return bitmap;
}

struct SceneRun {
  std::vector<uint16_t> screen;
  std::map<std::string, double> seconds;  // each stage's timer
};

// Two presses of the button on `threads` threads from random state 0, frame by frame (as the
// window runs them) or whole.
SceneRun run_scene(const std::string& data_dir, int32_t threads, int32_t width, int32_t height,
                   bool frame_by_frame) {
  perf_reset();
  perf_calibrate_with(3000000000u);
  OwnedBitmap screen(width, height);
  Benchmark benchmark;
  benchmark.data_dir = data_dir;
  benchmark.set_up(screen, patterned_background);
  EXPECT_TRUE(benchmark.warnings().empty());
  benchmark.set_threads(threads);
  int frames_seen = 0;
  if (frame_by_frame) benchmark.after_frame = [&](int) { ++frames_seen; };
  set_random_state(0);
  benchmark.run();
  benchmark.run();
  EXPECT_EQ(frames_seen, frame_by_frame ? 2 * Benchmark::frames_per_run : 0);
  SceneRun result{screen.pixels(), {}};
  for (const auto& [name, seconds] : perf_seconds()) result.seconds[name] = seconds;
  return result;
}

// Every band goes through the frames' stages without waiting for the others: the screen is
// the one thread's, and the stage timers, set afterwards from when each stage was done on
// every band, tile the frames as on one thread: "frame" is the grass merges, the objects and
// the window transfers ("copy" is outside it), and "draw" is part of "obj".
TEST(SceneThreads, BandsPaintOneThreadsScreenAndTheTimersTileTheFrames) {
  const SampleFiles files;
  for (bool frame_by_frame : {false, true}) {
    for (auto [width, height] : {std::pair{800, 600}, std::pair{637, 451}}) {
      const SceneRun one = run_scene(files.dir(), 1, width, height, frame_by_frame);
      for (int32_t threads : {1, 2, 3, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(width) + "x" +
                     std::to_string(height) + (frame_by_frame ? ", frame by frame" : ""));
        const SceneRun run =
            threads == 1 ? one : run_scene(files.dir(), threads, width, height, frame_by_frame);
        EXPECT_TRUE(run.screen == one.screen);
        auto s = run.seconds;
        for (const char* stage : {"grass", "obj", "draw", "copy", "win"}) {
          EXPECT_GT(s[stage], 0.0) << stage;
          EXPECT_LT(s[stage], s["frame"] + s["copy"]) << stage;
        }
        EXPECT_LT(s["draw"], s["obj"]);
        EXPECT_NEAR(s["frame"], s["grass"] + s["obj"] + s["win"], 0.01 * s["frame"] + 20e-6);
      }
    }
  }
}

// One benchmark switched between thread counts, each going on from its own band edges, paints
// press by press what one thread paints.
TEST(SceneThreads, SwitchingThreadCountsPaintsOneThreadsScreens) {
  const SampleFiles files;
  OwnedBitmap one_screen(800, 600), switched_screen(800, 600);
  Benchmark one, switched;
  for (Benchmark* benchmark : {&one, &switched}) benchmark->data_dir = files.dir();
  one.set_up(one_screen, patterned_background);
  switched.set_up(switched_screen, patterned_background);
  uint32_t state = 0;
  for (int32_t threads : {2, 3, 2, 1, 3, 2}) {
    switched.set_threads(threads);
    set_random_state(state);
    one.run();
    set_random_state(state);
    switched.run();
    state = random_state();
    EXPECT_TRUE(switched_screen.pixels() == one_screen.pixels()) << threads << " threads";
  }
}

}  // namespace
}  // namespace zsprite
