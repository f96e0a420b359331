// Named cycle-counter timers: a fixed table of 256 entries, calibrated once against a sleep.
#include "perf.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <x86intrin.h>
#define ZSPRITE_HAS_TSC 1
#endif

namespace zsprite {
namespace {

struct TPerfTimer {
  std::string name;  // empty: a free entry
  uint64_t total = 0;
  uint64_t start = 0;
};

constexpr size_t timer_count = 256;
std::array<TPerfTimer, timer_count> perf_timers;

constexpr uint32_t ticks_per_second = 10000000;  // one tick is 100 ns; 7 decimals are printed
constexpr int fraction_digits = 7;
// Sane values until the program calibrates, so formatting never divides by zero.
uint64_t cycles_per_second = ticks_per_second;
uint32_t cycles_per_tick = 1;
bool calibrated = false;

// The time-stamp counter, or nanoseconds of a steady clock where there is none.
// RDTSC is not ordered with the instructions around it: the LFENCE before it waits until
// every earlier instruction has completed locally, so the stretch being measured is over,
// and the LFENCE after it keeps later instructions from starting before the counter is read.
// Differences are taken in unsigned 64-bit arithmetic, so a wrap still gives the interval.
inline uint64_t read_counter() {
#ifdef ZSPRITE_HAS_TSC
  _mm_lfence();
  uint64_t now = __rdtsc();
  _mm_lfence();
  return now;
#else
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
#endif
}

// The entry named `name`, or the first free one; nullptr for the empty name (it would match
// a free entry) and when all 256 entries hold other names.
TPerfTimer* look_up(std::string_view name) {
  if (name.empty()) return nullptr;
  for (TPerfTimer& timer : perf_timers) {
    if (timer.name.empty() || timer.name == name) return &timer;
  }
  return nullptr;
}

}  // namespace

namespace {

// The entry of `name` to start, made at its first use; nullptr as look_up.
TPerfTimer* timer_to_start(std::string_view name) {
  TPerfTimer* timer = look_up(name);
  if (timer && timer->name.empty()) {
    timer->name = name;
    timer->total = 0;
  }
  return timer;
}

}  // namespace

uint64_t perf_counter() { return read_counter(); }

void perf_start(std::string_view name) {
  if (TPerfTimer* timer = timer_to_start(name))
    timer->start = read_counter();  // last, so the lookup and the copy are not measured
}

void perf_start_at(std::string_view name, uint64_t at) {
  if (TPerfTimer* timer = timer_to_start(name)) timer->start = at;
}

void perf_stop(std::string_view name) {
  TPerfTimer* timer = look_up(name);
  if (!timer || timer->name.empty()) return;
  timer->total += read_counter() - timer->start;
}

void perf_stop_at(std::string_view name, uint64_t at) {
  TPerfTimer* timer = look_up(name);
  if (!timer || timer->name.empty()) return;
  timer->total += at - timer->start;
}

std::string perf_format_cycles(uint64_t total) {
  std::string fraction = std::to_string(total % cycles_per_second / cycles_per_tick);
  if (fraction.size() < fraction_digits) fraction.insert(0, fraction_digits - fraction.size(), '0');
  return std::to_string(total / cycles_per_second) + "." + fraction;
}

std::string milliseconds_text(double ms, int significant, int min_decimals) {
  constexpr int max_decimals = 4;
  int decimals = significant - 1;  // for 1 <= ms < 10
  for (double power = 10; ms >= power && decimals > min_decimals; power *= 10) --decimals;
  for (double power = 1; ms < power && decimals < max_decimals; power /= 10) ++decimals;
  decimals = std::clamp(decimals, min_decimals, max_decimals);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, ms);
  return text;
}

std::string perf_format(std::string_view name) {
  TPerfTimer* timer = look_up(name);
  if (!timer || timer->name.empty()) return "error";
  return perf_format_cycles(timer->total);
}

std::string perf_report() {
  std::string report;
  for (const TPerfTimer& timer : perf_timers) {
    if (timer.name.empty()) break;
    report += timer.name;
    report += ':';
    report += perf_format_cycles(timer.total);
    report += ' ';
  }
  return report;
}

std::vector<std::pair<std::string, double>> perf_seconds() {
  std::vector<std::pair<std::string, double>> seconds;
  for (const TPerfTimer& timer : perf_timers) {
    if (timer.name.empty()) break;
    seconds.emplace_back(timer.name,
                         static_cast<double>(timer.total) / static_cast<double>(cycles_per_second));
  }
  return seconds;
}

PerfSnapshot perf_snapshot() {
  PerfSnapshot snapshot;
  for (const TPerfTimer& timer : perf_timers) {
    if (timer.name.empty()) break;
    snapshot.emplace_back(timer.name, timer.total);
  }
  return snapshot;
}

namespace {

// Each timer with the cycles it gained since `before`; entries are never given back, so a
// timer of the snapshot is at the same index now.
PerfSnapshot cycles_since(const PerfSnapshot& before) {
  PerfSnapshot now = perf_snapshot();
  for (size_t i = 0; i < now.size() && i < before.size(); ++i) now[i].second -= before[i].second;
  return now;
}

}  // namespace

std::string perf_report_since(const PerfSnapshot& before) {
  std::string report;
  for (const auto& [name, cycles] : cycles_since(before)) {
    report += name;
    report += ':';
    report += perf_format_cycles(cycles);
    report += ' ';
  }
  return report;
}

std::vector<std::pair<std::string, double>> perf_seconds_since(const PerfSnapshot& before) {
  std::vector<std::pair<std::string, double>> seconds;
  for (const auto& [name, cycles] : cycles_since(before))
    seconds.emplace_back(name,
                         static_cast<double>(cycles) / static_cast<double>(cycles_per_second));
  return seconds;
}

void perf_calibrate_with(uint64_t measured_cycles_per_second) {
  // Above 2^32 cycles a second the high half is scaled by (2^32 - 1) div ticks_per_second,
  // all in 32-bit arithmetic; below it this is plain cycles_per_second div ticks_per_second.
  constexpr uint32_t high_factor = UINT32_MAX / ticks_per_second;  // 429
  uint32_t low = static_cast<uint32_t>(measured_cycles_per_second);
  uint32_t high = static_cast<uint32_t>(measured_cycles_per_second >> 32);
  uint32_t per_tick = low / ticks_per_second + high_factor * high;
  // A counter slower than 10 MHz would give 0 cycles per tick; formatting divides by both.
  cycles_per_tick = per_tick == 0 ? 1 : per_tick;
  cycles_per_second = measured_cycles_per_second == 0 ? 1 : measured_cycles_per_second;
  calibrated = true;
}

bool perf_calibrated() { return calibrated; }

void perf_calibrate() {
  uint64_t c0 = read_counter();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  uint64_t c1 = read_counter();
  perf_calibrate_with(c1 - c0);
}

void perf_reset() {
  for (TPerfTimer& timer : perf_timers) timer = TPerfTimer{};
  cycles_per_second = ticks_per_second;
  cycles_per_tick = 1;
  calibrated = false;
}

}  // namespace zsprite
