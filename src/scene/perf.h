#pragma once
// Named cycle-counter timers. perf_calibrate() measures the counter against a one-second
// sleep: a program calls it before it times anything; libraries and tests never do it
// implicitly.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zsprite {

/// Starts the timer name, creating it at its first use.
void perf_start(std::string_view name);
/// Adds the cycles since perf_start(name) to the timer's total.
void perf_stop(std::string_view name);
/// The counter the timers count, read now (on any thread: the timers need a counter that all
/// processors share, as the time-stamp counter of current x86 processors is).
uint64_t perf_counter();
/// perf_start and perf_stop as at a reading `at` of perf_counter() taken earlier, perhaps on
/// another thread: for stretches whose ends are seen there.
void perf_start_at(std::string_view name, uint64_t at);
void perf_stop_at(std::string_view name, uint64_t at);
/// The timer's total in seconds with seven decimals.
std::string perf_format(std::string_view name);
/// "name:seconds " for every timer in order of first use: the report line.
std::string perf_report();
/// Measures the counter against a one-second sleep; runs once, before the first timing.
void perf_calibrate();
/// Sets the calibration from a given measurement instead of sleeping.
void perf_calibrate_with(uint64_t cycles_per_second);
/// Whether either of the two has run.
bool perf_calibrated();
/// What perf_format prints for a total of cycles.
std::string perf_format_cycles(uint64_t total);
/// A time in milliseconds as the programs show it: `significant` digits, but at least
/// min_decimals and at most four decimals (0.0001 ms, about what a start and stop cost).
std::string milliseconds_text(double ms, int significant, int min_decimals = 0);
/// Empties the table and forgets the calibration (tests only).
void perf_reset();

/// Every timer in table order with its total in seconds (for machine-readable output).
std::vector<std::pair<std::string, double>> perf_seconds();

// Every timer's total cycles in table order, taken before some work, so that what the work
// itself took can be told apart from the totals of earlier runs.
using PerfSnapshot = std::vector<std::pair<std::string, uint64_t>>;
PerfSnapshot perf_snapshot();
// perf_report() of the cycles added since `before` (a timer not in it counts from 0).
std::string perf_report_since(const PerfSnapshot& before);
// perf_seconds() of the cycles added since `before`.
std::vector<std::pair<std::string, double>> perf_seconds_since(const PerfSnapshot& before);

}  // namespace zsprite
