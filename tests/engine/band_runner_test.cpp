// The band runner: every band of a height run exactly once, on any thread count, with more
// threads than bands, bands of one row, empty and one-row heights; exceptions carried to the
// caller; many runs back to back (the workers' hand-over from spinning to sleeping and back);
// a frame drawn in bands through row views equal to the frame drawn whole. Also run under
// ThreadSanitizer (scripts/tsan.sh).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "zsprite/band_runner.h"
#include "zsprite/row_views.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

// Runs bands of `rows` over `height` and checks that each row was covered once, by a band that
// starts at a multiple of rows and is rows long (the last one shorter).
void expect_each_row_once(BandRunner& runner, int32_t height, int32_t rows) {
  std::vector<std::atomic<int>> covered(size_t(std::max(height, 0)));
  std::atomic<int> bad_band{0};
  runner.run(height, rows, [&](int32_t y0, int32_t dy) {
    if (y0 % rows != 0 || dy != std::min(rows, height - y0) || dy < 1) bad_band++;
    for (int32_t y = y0; y < y0 + dy; ++y) covered[size_t(y)]++;
  });
  EXPECT_EQ(bad_band.load(), 0);
  for (int32_t y = 0; y < height; ++y)
    ASSERT_EQ(covered[size_t(y)].load(), 1) << "row " << y << " of " << height << ", " << rows
                                            << " rows a band, " << runner.threads() << " threads";
}

TEST(BandRunner, EveryRowOnceForAnyThreadsHeightAndBandRows) {
  for (int32_t threads : {1, 2, 3, 7}) {
    BandRunner runner(threads);
    EXPECT_EQ(runner.threads(), threads);
    struct Case {
      int32_t height, rows;
    };
    // More threads than bands, bands of one row, a height of 0 and 1, a last band shorter.
    for (Case c : {Case{0, 5}, Case{1, 1}, Case{1, 8}, Case{2, 1}, Case{600, 1}, Case{600, 25},
                   Case{601, 25}, Case{451, 600}, Case{1081, 37}})
      expect_each_row_once(runner, c.height, c.rows);
  }
}

TEST(BandRunner, ZeroThreadsMeansOnePerCoreAndBadArgumentsThrow) {
  BandRunner runner(0);
  EXPECT_EQ(runner.threads(), int32_t(std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_THROW(BandRunner(-1), std::invalid_argument);
  EXPECT_THROW(runner.run(10, 0, [](int32_t, int32_t) {}), std::invalid_argument);
  runner.run(0, 0, [](int32_t, int32_t) { FAIL() << "a height of 0 runs nothing"; });
}

// Every band runs although some throw, and the lowest band's exception reaches the caller,
// whatever the thread count; the runner then works on.
TEST(BandRunner, LowestThrowingBandIsRethrownAfterAllBandsRan) {
  for (int32_t threads : {1, 2, 4}) {
    BandRunner runner(threads);
    for (int round = 0; round < 20; ++round) {
      std::atomic<int> ran{0};
      try {
        runner.run(40, 2, [&](int32_t y0, int32_t) {
          ran++;
          if (y0 == 10 || y0 == 30) throw std::runtime_error("band " + std::to_string(y0));
        });
        FAIL() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band 10");
      }
      EXPECT_EQ(ran.load(), 20);
    }
    expect_each_row_once(runner, 100, 3);
  }
}

TEST(BandRunner, RunFromInsideABandIsRefusedWithSeveralThreads) {
  BandRunner runner(2);
  EXPECT_THROW(
      runner.run(4, 1, [&](int32_t, int32_t) { runner.run(2, 1, [](int32_t, int32_t) {}); }),
      std::logic_error);
  expect_each_row_once(runner, 10, 1);
}

// Thousands of short runs back to back, then runs after pauses long enough for the workers
// to fall asleep: each run sees every band, and a sum written in bands is always complete.
TEST(BandRunner, ManyConsecutiveRunsAndWakingFromSleep) {
  BandRunner runner(3);
  std::vector<uint32_t> cells(257);
  for (uint32_t run = 1; run <= 5000; ++run) {
    runner.run(int32_t(cells.size()), 4, [&](int32_t y0, int32_t dy) {
      for (int32_t y = y0; y < y0 + dy; ++y) cells[size_t(y)] += run;
    });
  }
  const uint32_t expected = 5000u * 5001u / 2;
  for (uint32_t c : cells) ASSERT_EQ(c, expected);
  for (int pause = 0; pause < 3; ++pause) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    expect_each_row_once(runner, 64, 1);
  }
}

// A frame built in bands through row views on 1 to 7 threads: merges, stamps of many small
// layers across band edges, the flatten and the copy to a window equal the frame built whole.
TEST(BandRunner, FrameInBandsIsBitIdenticalForAnyThreadCount) {
  constexpr int32_t W = 203, H = 151;
  std::mt19937 rng(7);
  auto ground = create_zlayer(W, H);
  for (int64_t i = 0; i < int64_t{W} * H; ++i) ground->data[i] = rng() & 0x0003FFFF;
  auto sprite = create_layer(13, 9);
  for (int64_t i = 0; i < sprite->pitch / 2 * sprite->dy; ++i)
    sprite->data[i] = rng() % 3 ? uint16_t(rng()) : 0;
  struct Stamp {
    int32_t x, y;
    uint16_t z;
  };
  std::vector<Stamp> stamps(300);
  for (Stamp& s : stamps)
    s = {int32_t(rng() % (W + 20)) - 10, int32_t(rng() % (H + 20)) - 10, uint16_t(rng() % 6)};

  struct Target : Bitmap16 {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(W) * H);
    int32_t width() const override { return W; }
    int32_t height() const override { return H; }
    uint16_t* row(int32_t i) override { return pixels.data() + size_t(H - 1 - i) * W; }
  };
  auto render = [&](BandRunner* runner) {
    auto scene = create_zlayer(W, H);
    auto frame = create_layer(W, H);
    Target target;
    auto win = create_win(target);
    auto band = [&](int32_t y0, int32_t dy) {
      auto scene_band = row_view(*scene, y0, dy);
      auto frame_band = row_view(*frame, y0, dy);
      auto win_band = row_view(*win, y0, dy);
      clear_zlayer(&scene_band, 0, 0, 0);
      paste_zlayer2zlayer(0, -y0, ground.get(), &scene_band);
      for (const Stamp& s : stamps)
        paste_layer2zlayer(s.x, s.y - y0, sprite.get(), s.z, &scene_band);
      paste_zlayer2layer(0, -y0, scene.get(), &frame_band);  // a source view is not needed
      paste_layer2win(&frame_band, &win_band);
    };
    if (runner)
      runner->run(H, band_rows(H, W * 10, runner->threads()), band);
    else
      band(0, H);
    return target.pixels;
  };
  const auto whole = render(nullptr);
  for (int32_t threads : {1, 2, 3, 4, 7}) {
    BandRunner runner(threads);
    for (int run = 0; run < 5; ++run)
      ASSERT_EQ(render(&runner), whole) << threads << " threads, run " << run;
  }
}

// A chain of stages: every band of every stage once, and no band of a stage before all of the
// stage before is done (each band reads every row, its own band's and the others'); the hook
// runs on the caller, once a stage from the second on, in order, after the stage before is
// done. Bands of one row, more threads than bands, a last band shorter; lambdas copied into the
// runner and one too large to be.
TEST(BandRunnerStages, StagesRunInOrderWithEveryBandOnceAndTheHookBetween) {
  for (int32_t threads : {1, 2, 3, 7}) {
    BandRunner runner(threads);
    struct Case {
      int32_t height, rows, stages;
    };
    for (Case c : {Case{1, 1, 4}, Case{2, 1, 9}, Case{5, 2, 3}, Case{64, 1, 40}, Case{601, 25, 7},
                   Case{300, 300, 5}}) {
      std::vector<std::atomic<int32_t>> stage_of_row(size_t(c.height));
      std::atomic<int> early{0}, twice{0}, bad_hook{0};
      int32_t hooks = 0;
      const auto caller = std::this_thread::get_id();
      auto* rows_done = &stage_of_row;
      auto* early_reads = &early;
      auto* repeated = &twice;
      const int32_t height = c.height;
      // Captures by value only: small enough to be copied into the runner.
      auto band = [rows_done, early_reads, repeated, height](int32_t stage, int32_t y0,
                                                             int32_t dy) {
        for (int32_t y = 0; y < height; ++y)
          if ((*rows_done)[size_t(y)].load() < stage) ++*early_reads;
        for (int32_t y = y0; y < y0 + dy; ++y)
          if ((*rows_done)[size_t(y)].exchange(stage + 1) != stage) ++*repeated;
      };
      runner.run_stages(c.height, c.rows, c.stages, band, [&](int32_t stage) {
        if (std::this_thread::get_id() != caller || stage != hooks + 1) ++bad_hook;
        for (auto& row : stage_of_row)
          if (row.load() < stage) ++bad_hook;
        hooks = stage;
      });
      const std::string what = std::to_string(threads) + " threads, " + std::to_string(c.height) +
                               " rows, " + std::to_string(c.rows) + " a band, " +
                               std::to_string(c.stages) + " stages";
      EXPECT_EQ(early.load(), 0) << what;
      EXPECT_EQ(twice.load(), 0) << what;
      EXPECT_EQ(bad_hook.load(), 0) << what;
      EXPECT_EQ(hooks, c.stages - 1) << what;
      for (auto& row : stage_of_row) ASSERT_EQ(row.load(), c.stages) << what;
    }
    // A band of more than inline_context_bytes is read from the caller instead.
    std::array<int32_t, 64> weights{};
    weights.fill(1);
    std::vector<std::atomic<int32_t>> sums(100);
    runner.run_stages(
        100, 7, 3,
        [weights, &sums](int32_t stage, int32_t y0, int32_t dy) {
          for (int32_t y = y0; y < y0 + dy; ++y) sums[size_t(y)] += weights[size_t(stage)];
        },
        [](int32_t) {});
    for (auto& sum : sums) ASSERT_EQ(sum.load(), 3) << threads << " threads";
  }
}

// A band that throws ends the run after its stage: the stage's other bands run, later stages
// do not, and the lowest throwing band's exception reaches the caller. The hook's exception
// reaches the caller too, after every stage has run. The runner works on afterwards.
TEST(BandRunnerStages, AnExceptionEndsTheRunAfterItsStage) {
  for (int32_t threads : {1, 2, 4}) {
    BandRunner runner(threads);
    for (int round = 0; round < 10; ++round) {
      std::vector<std::atomic<int>> ran(5);
      auto* counts = &ran;
      try {
        runner.run_stages(
            40, 2, 5,
            [counts](int32_t stage, int32_t y0, int32_t) {
              ++(*counts)[size_t(stage)];
              if (stage == 2 && (y0 == 12 || y0 == 30))
                throw std::runtime_error("band " + std::to_string(y0));
            },
            [](int32_t) {});
        FAIL() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band 12");
      }
      EXPECT_EQ(ran[0].load(), 20);
      EXPECT_EQ(ran[2].load(), 20) << "every band of the throwing stage runs";
      EXPECT_EQ(ran[3].load(), 0) << threads << " threads: a stage after the exception ran";
      EXPECT_EQ(ran[4].load(), 0);
    }
    std::atomic<int> after_hook{0};
    EXPECT_THROW(runner.run_stages(
                     8, 1, 4,
                     [&](int32_t stage, int32_t, int32_t) {
                       if (stage == 3) ++after_hook;
                     },
                     [](int32_t stage) {
                       if (stage == 2) throw std::logic_error("hook");
                     }),
                 std::logic_error);
    EXPECT_EQ(after_hook.load(), 8);
    EXPECT_THROW(
        runner.run_stages(
            8, 1, BandRunner::max_stages + 1, [](int32_t, int32_t, int32_t) {}, [](int32_t) {}),
        std::invalid_argument);
    expect_each_row_once(runner, 100, 3);
  }
}

// Chains back to back and after pauses long enough for the threads to fall asleep, between
// runs and within one (a hook that sleeps): a sum written stage after stage is always complete.
TEST(BandRunnerStages, ChainsBackToBackAndAcrossSleeps) {
  BandRunner runner(3);
  std::vector<uint32_t> cells(131);
  uint32_t expected = 0;
  for (uint32_t run = 1; run <= 300; ++run) {
    auto* data = &cells;
    runner.run_stages(
        int32_t(cells.size()), 5, 10,
        [data, run](int32_t, int32_t y0, int32_t dy) {
          for (int32_t y = y0; y < y0 + dy; ++y) (*data)[size_t(y)] += run;
        },
        [&](int32_t stage) {
          if (run % 100 == 0 && stage == 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        });
    expected += 10 * run;
  }
  for (uint32_t c : cells) ASSERT_EQ(c, expected);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  expect_each_row_once(runner, 64, 1);
}

TEST(BandRows, FitTheCacheAndGiveEveryThreadBands) {
  struct Case {
    int32_t height;
    int64_t bytes_per_row;
    int32_t threads;
    int64_t cache_bytes;
    int32_t rows;
  };
  const Case cases[] = {
      {600, 4800, 1, 128 * 1024, 27},    // rows that fit
      {600, 4800, 2, 128 * 1024, 25},    // 23 bands evened out to 24
      {600, 1 << 20, 2, 128 * 1024, 1},  // a row larger than the cache: one row
      {10, 100, 1, 128 * 1024, 10},      // everything fits: one band
      {10, 100, 4, 128 * 1024, 3},       // at least a band a thread
      {3, 100, 8, 128 * 1024, 1},        // more threads than rows
      {0, 100, 2, 128 * 1024, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(band_rows(c.height, c.bytes_per_row, c.threads, c.cache_bytes), c.rows)
        << c.height << " rows of " << c.bytes_per_row << " bytes, " << c.threads << " threads";
}

}  // namespace
}  // namespace zsprite
