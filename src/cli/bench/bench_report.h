#pragma once
// What `zsprite bench` prints besides the report lines: the line that says what ran, and the
// comparison of variants as a table or as JSON.
#include <ostream>
#include <string>

#include "bench_compare.h"
#include "benchmark.h"

namespace zsprite::cli {

// The processor's model name as the system reports it, or "unknown processor".
std::string processor_name();

// One line: version, the kernels that run (a level's name, or what is compared) and the
// levels this processor has, the threads (a count, or what is compared), the screen's size, the
// colour mode, the data directory, and the picture set's encoding and picture count.
std::string status_line(const Benchmark& benchmark, const std::string& kernels,
                        const std::string& threads);

// What a stage of the report times, in a few words ("20 z-merges a frame"), or "" for a name
// that is no stage of the scene.
std::string stage_meaning(const std::string& stage);

// The variant every speed-up is taken against: the one named "scalar", else the first.
size_t baseline_of(const Comparison& comparison);

// Stage by stage: the median ms per run of each variant with its min-max and its speed-up
// against the baseline; then the whole run, ms per frame and frames per second.
void print_comparison_table(std::ostream& out, const Comparison& comparison);

// The same figures as one JSON object, with every run's own ms.
void print_comparison_json(std::ostream& out, const Comparison& comparison,
                           const std::string& processor);

}  // namespace zsprite::cli
