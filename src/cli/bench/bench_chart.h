#pragma once
// The comparison of variants as a grouped bar chart: one group per stage, one bar per variant.
#include <string>

#include "bench_compare.h"
#include "chart_canvas.h"

namespace zsprite::cli {

constexpr int chart_width = 960, chart_height = 600;

// The fill of the bars of the variant at `index`; legend swatches use it too.
Colour chart_colour(size_t index);

// The fill of a variant's bars in `comparison`: chart_colour, or for thread counts shades of
// one hue, lightest for the first count.
Colour variant_colour(const Comparison& comparison, size_t index);

// True when `file` names an SVG chart (its name ends in ".svg").
bool chart_is_svg(const std::string& file);

// Draws the chart into `file`: SVG when chart_is_svg, else an image in the format of the
// extension (as image_format_for: PNG without one); the caller has refused other names.
// Returns false with *error set to one line naming the file.
bool write_chart(const Comparison& comparison, const std::string& processor,
                 const std::string& file, std::string* error);

}  // namespace zsprite::cli
