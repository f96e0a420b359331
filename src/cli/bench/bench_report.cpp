// What `zsprite bench` prints besides its report lines (bench_report.h): the status line, and
// the comparison as a table or JSON.
#include "bench_report.h"

#include <cstdio>
#include <fstream>

#include "command.h"
#include "perf.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"

namespace zsprite::cli {
namespace {

// Turns benchmark results into text: a status line, a table to read and a JSON object for
// programs. Both comparison printers take their figures from rows_of(), which converts seconds to
// milliseconds and derives the per-frame rows, then reduce each cell with spread_of() and
// speed_up(). Ratios refer to the variant that baseline_of() picks, which the bar chart uses too,
// so the outputs agree. The printers index that baseline directly, so a comparison must hold at
// least one variant.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Milliseconds to four significant digits, and at least one decimal.
std::string ms_text(double ms) { return milliseconds_text(ms, 4, 1); }

// Six decimals, so a time in milliseconds keeps steps of one nanosecond.
std::string json_number(double value) { return format("%.6f", value); }

// Quotes and backslashes are escaped, while control characters become spaces, so a newline in a
// name is not preserved. The cast to unsigned char matters: where char is signed, the bytes of a
// UTF-8 letter would be negative and turn into spaces too.
std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<double> in_ms(const std::vector<double>& seconds) {
  std::vector<double> ms;
  for (double s : seconds) ms.push_back(s * 1000);
  return ms;
}

// One row of figures per variant: a stage, the whole run, or a figure derived from the run.
struct Row {
  std::string name;
  // One entry per variant even when it has no samples, so the index always matches
  // Comparison::variants.
  std::vector<std::vector<double>> samples;  // [variant]: ms of each round, or frames/s
  // Tells speed_up() which way to divide, so that a ratio above 1 means faster in every row.
  bool higher_is_better = false;
};

// The order is fixed: the stages, then run, ms/frame and frames/s. print_comparison_json() finds
// the last three by position, so a row added or moved here must be matched there.
std::vector<Row> rows_of(const Comparison& comparison) {
  std::vector<Row> rows;
  for (size_t s = 0; s < comparison.stages.size(); ++s) {
    Row row{comparison.stages[s], {}};
    // A variant without this stage gets an empty list, which spread_of() reports as zeros.
    for (const VariantTimes& v : comparison.variants)
      row.samples.push_back(s < v.stage_seconds.size() ? in_ms(v.stage_seconds[s])
                                                       : std::vector<double>{});
    rows.push_back(row);
  }
  Row run{"run", {}}, per_frame{"ms/frame", {}}, fps{"frames/s", {}, true};
  for (const VariantTimes& v : comparison.variants) {
    run.samples.push_back(in_ms(v.run_seconds));
    per_frame.samples.emplace_back();
    fps.samples.emplace_back();
    for (double seconds : v.run_seconds) {
      // With 30 frames a run, a run of 0.06 s gives 2 ms a frame and 500 frames/s.
      per_frame.samples.back().push_back(seconds * 1000 / Benchmark::frames_per_run);
      fps.samples.back().push_back(seconds > 0 ? Benchmark::frames_per_run / seconds : 0);
    }
  }
  rows.push_back(run);
  rows.push_back(per_frame);
  rows.push_back(fps);
  return rows;
}

// Compares medians. Times of 10 ms for the baseline and 4 ms for the variant give 2.5, as do 100
// and 250 frames/s. A divisor of zero, as from an empty sample list, gives 0 instead of a division
// by zero.
double speed_up(const Row& row, size_t variant, size_t baseline) {
  double base = spread_of(row.samples[baseline]).median;
  double mine = spread_of(row.samples[variant]).median;
  if (row.higher_is_better) return base > 0 ? mine / base : 0;
  return mine > 0 ? base / mine : 0;
}

}  // namespace

// An unknown stage yields an empty string, which the chart's legend takes as a sign to leave the
// stage out.
std::string stage_meaning(const std::string& stage) {
  static const std::pair<const char*, const char*> meanings[] = {
      {"ground", "the background and 3000 grass stamps"},
      {"frame", "the 30 frames: grass + obj + win"},
      {"grass", "20 z-merges a frame"},
      {"obj", "10 objects a frame, drawing included"},
      {"draw", "the objects' pictures, 3 each"},
      {"copy", "the scene flattened into the frame"},
      {"z-z", "one timer start and stop"},
      {"win", "2 copies of the frame to the screen a frame"},
  };
  for (const auto& [name, meaning] : meanings)
    if (stage == name) return meaning;
  return "";
}

// Reads the Linux processor list and takes the first entry that has a name. If the file cannot be
// opened the loop never starts and the fallback is returned.
std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // rfind with position 0 can only match at the start of the line, so this is a prefix test.
    if (line.rfind("model name", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    size_t first = line.find_first_not_of(" \t", colon + 1);
    if (first != std::string::npos) return line.substr(first);
  }
  return "unknown processor";
}

// The screen must exist already, as screen_win is read without a check; the picture set may be
// absent and is then reported so.
std::string status_line(const Benchmark& benchmark, const std::string& kernels,
                        const std::string& threads) {
  std::string levels;
  for (SimdLevel level : supported_simd_levels())
    levels += std::string(levels.empty() ? "" : " ") + simd_level_name(level);
  std::string line =
      version_text() + ": kernels " + kernels + " (this processor: " + levels + "), threads " +
      threads + ", screen " + std::to_string(benchmark.screen_win->dx) + "x" +
      std::to_string(benchmark.screen_win->dy) + ", colour " + (rgb565 ? "5-6-5" : "5-5-5") +
      ", data " + (benchmark.data_dir.empty() ? "." : benchmark.data_dir) + ", ";
  if (benchmark.pic_set)
    line += "set " + encoding_letter_text(benchmark.pic_set->pic_type) + " of " +
            std::to_string(benchmark.pic_set->pic_count) + " pictures";
  else
    line += "no picture set";
  return line;
}

// Without a variant named "scalar", as when thread counts are compared, the first variant is the
// baseline. An empty comparison also gives 0, so callers must check before indexing.
size_t baseline_of(const Comparison& comparison) {
  for (size_t v = 0; v < comparison.variants.size(); ++v)
    if (comparison.variants[v].name == "scalar") return v;
  return 0;
}

void print_comparison_table(std::ostream& out, const Comparison& comparison) {
  const size_t baseline = baseline_of(comparison);
  const std::vector<Row> rows = rows_of(comparison);
  // A grid of cells: the name, then per variant its median (min-max) and its speed-up.
  std::vector<std::vector<std::string>> grid;
  std::vector<std::string> header{"stage"};
  for (const VariantTimes& v : comparison.variants) {
    header.push_back(v.name);
    // An empty heading for the speed-up column: variant v owns columns 1 + 2v (median and range)
    // and 2 + 2v (speed-up), and each row below follows that layout.
    header.push_back("");
  }
  grid.push_back(header);
  for (const Row& row : rows) {
    std::vector<std::string> cells{row.name};
    for (size_t v = 0; v < row.samples.size(); ++v) {
      Spread spread = spread_of(row.samples[v]);
      cells.push_back(ms_text(spread.median) + " (" + ms_text(spread.min) + "-" +
                      ms_text(spread.max) + ")");
      // Left blank for the baseline, whose ratio to itself says nothing; its column then has width
      // 0 and is skipped when printed.
      cells.push_back(v == baseline ? "" : format("%.2fx", speed_up(row, v, baseline)));
    }
    grid.push_back(cells);
  }
  std::vector<size_t> width(header.size(), 0);
  for (const auto& cells : grid)
    for (size_t c = 0; c < cells.size(); ++c) width[c] = std::max(width[c], cells[c].size());

  out << "median ms per run (min-max) of " << comparison.rounds << " interleaved rounds"
      << (comparison.what.empty() ? "" : " of " + comparison.what) << "; speed-up against "
      << comparison.variants[baseline].name << "; frames/s is the whole run's\n";
  for (const auto& cells : grid) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (c == 0) {
        line += cells[c] + std::string(width[c] - cells[c].size(), ' ');
      } else if (width[c] > 0) {
        // Figures are right-aligned. Odd columns start a new variant and get a wider gap, even
        // ones stay close to the median they belong to.
        line += (c % 2 ? "   " : " ") + std::string(width[c] - cells[c].size(), ' ') + cells[c];
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
}

void print_comparison_json(std::ostream& out, const Comparison& comparison,
                           const std::string& processor) {
  const size_t baseline = baseline_of(comparison);
  const std::vector<Row> rows = rows_of(comparison);
  // The unit becomes part of the keys, as in median_ms or median_fps, and the samples of each
  // round follow in the order they were run. The baseline gets a speedup as well, unlike in the
  // table.
  auto figures = [&](const Row& row, size_t v, const char* unit) {
    Spread spread = spread_of(row.samples[v]);
    std::string text =
        std::string("{\"median_") + unit + "\": " + json_number(spread.median) + ", \"min_" + unit +
        "\": " + json_number(spread.min) + ", \"max_" + unit + "\": " + json_number(spread.max) +
        ", \"speedup\": " + json_number(speed_up(row, v, baseline)) + ", \"runs_" + unit + "\": [";
    for (size_t i = 0; i < row.samples[v].size(); ++i)
      text += (i ? ", " : "") + json_number(row.samples[v][i]);
    return text + "]}";
  };
  out << "{\"processor\": " << json_string(processor)
      << ", \"compared\": " << json_string(comparison.what) << ", \"rounds\": " << comparison.rounds
      << ", \"frames_per_run\": " << Benchmark::frames_per_run
      << ", \"baseline\": " << json_string(comparison.variants[baseline].name)
      << ", \"variants\": [";
  for (size_t v = 0; v < comparison.variants.size(); ++v) {
    out << (v ? ", " : "") << "{\"name\": " << json_string(comparison.variants[v].name)
        << ", \"stages\": {";
    for (size_t s = 0; s < comparison.stages.size(); ++s)
      out << (s ? ", " : "") << json_string(rows[s].name) << ": " << figures(rows[s], v, "ms");
    // The row after the last stage: with 8 stages, rows 8, 9 and 10 are the run, ms/frame and
    // frames/s.
    const size_t run = comparison.stages.size();
    out << "}, \"run\": " << figures(rows[run], v, "ms")
        << ", \"ms_per_frame\": " << figures(rows[run + 1], v, "ms")
        << ", \"frames_per_second\": " << figures(rows[run + 2], v, "fps") << "}";
  }
  out << "]}\n";
}

}  // namespace zsprite::cli
