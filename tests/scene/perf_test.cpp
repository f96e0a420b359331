#include <gtest/gtest.h>

#include <string>

#include "perf.h"

namespace zsprite {
namespace {

class Perf : public ::testing::Test {
 protected:
  void SetUp() override {
    perf_reset();
    perf_calibrate_with(3000000000u);
  }
  void TearDown() override { perf_reset(); }
};

TEST_F(Perf, FormatsTotalsWithSevenDecimalsOrMore) {
  struct Case {
    uint64_t cycles_per_second, total;
    const char* text;
  };
  const Case cases[] = {
      {3000000000u, 4500000000u, "1.5000000"},
      {3000000000u, 3000000u, "0.0010000"},
      {3000000000u, 12345u, "0.0000041"},
      {3000000000u, 0u, "0.0000000"},
      {3000000000u, 7 * 3000000000ull + 299, "7.0000000"},  // 299 cycles are under one tick
      // 2^32 and above: 499 cycles a tick (70 from the low half, 429 from the high half).
      {5000000000u, 5000000000u + 499, "1.0000001"},
      {5000000000u, 498, "0.0000000"},
      // 299 cycles a tick: the fraction (2999999998 div 299) has eight digits, all printed.
      {2999999999u, 2999999998u, "0.10033444"},
  };
  for (const Case& c : cases) {
    perf_calibrate_with(c.cycles_per_second);
    EXPECT_EQ(perf_format_cycles(c.total), c.text) << c.cycles_per_second << " " << c.total;
  }
}

TEST_F(Perf, SlowOrZeroCalibrationNeverDividesByZero) {
  perf_calibrate_with(1000);  // fewer cycles than ticks in the second
  EXPECT_EQ(perf_format_cycles(2500), "2.0000500");
  perf_calibrate_with(0);
  EXPECT_EQ(perf_format_cycles(3), "3.0000000");
}

TEST_F(Perf, ReportListsTimersInOrderOfFirstStart) {
  EXPECT_EQ(perf_report(), "");
  perf_start("ground");
  perf_start("frame");
  perf_stop("ground");
  perf_start("ground");  // restarting does not move it
  std::string report = perf_report();
  EXPECT_EQ(report.rfind("ground:", 0), 0u) << report;
  size_t frame = report.find(" frame:");
  ASSERT_NE(frame, std::string::npos) << report;
  EXPECT_EQ(report.back(), ' ');
  // never stopped: nothing accumulated
  EXPECT_EQ(perf_format("frame"), "0.0000000");
  EXPECT_EQ(report.substr(frame), " frame:0.0000000 ");
}

TEST_F(Perf, StopsAccumulateAndUnknownNamesAreIgnored) {
  perf_calibrate_with(1);  // one counter step a second: totals read as whole seconds
  perf_start("a");
  perf_stop("a");
  uint64_t once = std::stoull(perf_format("a"));
  perf_stop("a");  // a second stop adds the interval from the same start again
  uint64_t twice = std::stoull(perf_format("a"));
  EXPECT_GE(twice, 2 * once);
  EXPECT_GT(twice, 0u);

  perf_stop("never-started");
  EXPECT_EQ(perf_format("never-started"), "error");
  EXPECT_EQ(perf_report().find("never-started"), std::string::npos);

  perf_start("");
  perf_stop("");
  EXPECT_EQ(perf_format(""), "error");
  perf_start("b");  // takes the entry after "a": the empty name took none
  std::string report = perf_report();
  EXPECT_EQ(report.find("a:"), 0u) << report;
  EXPECT_NE(report.find(" b:"), std::string::npos) << report;
}

TEST_F(Perf, NamesBeyondTheTableAreIgnored) {
  for (int i = 0; i < 256; ++i) {
    std::string name = "t";
    name += std::to_string(i);
    perf_start(name);
  }
  perf_start("overflow");
  perf_stop("overflow");
  EXPECT_EQ(perf_format("overflow"), "error");
  EXPECT_EQ(perf_format("t255"), "0.0000000");
  std::string report = perf_report();
  EXPECT_EQ(report.find("overflow"), std::string::npos);
  EXPECT_NE(report.find(" t255:"), std::string::npos);
}

// Stretches whose ends were read elsewhere: a start and a stop at given readings add their
// difference, as many times as they are given, and make the timer at its first start.
TEST_F(Perf, StartsAndStopsAtReadingsAddTheirDifference) {
  perf_calibrate_with(10000000);  // one counter step a tick
  perf_start_at("a", 1000);
  perf_stop_at("a", 1030);
  perf_start_at("a", 5000);
  perf_stop_at("a", 5012);
  EXPECT_EQ(perf_format("a"), "0.0000042");
  perf_stop_at("b", 9);  // never started: ignored
  EXPECT_EQ(perf_format("b"), "error");
  const uint64_t before = perf_counter();
  perf_start_at("c", before);
  perf_stop("c");  // a live stop after a reading: the time since the reading
  EXPECT_EQ(perf_report().find("a:0.0000042 c:"), 0u) << perf_report();
}

TEST_F(Perf, SecondsFollowTheCalibration) {
  perf_start("x");
  perf_stop("x");
  auto seconds = perf_seconds();
  ASSERT_EQ(seconds.size(), 1u);
  EXPECT_EQ(seconds[0].first, "x");
  EXPECT_GE(seconds[0].second, 0.0);
  EXPECT_LT(seconds[0].second, 1.0);
}

}  // namespace
}  // namespace zsprite
