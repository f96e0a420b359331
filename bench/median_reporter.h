// The console reporter of the ratio tables: prints as usual and keeps every benchmark's median,
// and the start-up that makes every benchmark a median of repeated, interleaved runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace zsprite {

enum class MedianOf { real_time, cpu_time };

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(MedianOf time)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), time_(time) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single)
        medians[name_of(run)] =
            time_ == MedianOf::real_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
  }
  // The function and its arguments, without the options that the flags add to the name.
  static std::string name_of(const Run& run) {
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
  }
  std::map<std::string, double> medians;

 private:
  MedianOf time_;
};

// Other programs may share the machine: by default every benchmark runs 21 short times,
// interleaved in random order, and the tables compare medians. Flags given on the command
// line come later and win. False when a flag is not understood.
inline bool initialize_for_medians(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=21";
  static char min_time[] = "--benchmark_min_time=0.1";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, min_time, interleave, aggregates});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace zsprite
