#pragma once
// The comparison of variants as a grouped bar chart: one group per stage, one bar per variant.
#include <QColor>
#include <QSize>
#include <string>

#include "bench_compare.h"

namespace zsprite::cli {

constexpr QSize chart_size(960, 600);

// The fill of the bars of the variant at `index`; legend swatches use it too.
QColor chart_colour(size_t index);

// The fill of a variant's bars in `comparison`: chart_colour, or for thread counts shades of
// one hue, lightest for the first count.
QColor variant_colour(const Comparison& comparison, size_t index);

// True when this build can write .svg charts (Qt's SVG module was found).
bool chart_svg_supported();

// True when `file` names an SVG chart (its name ends in ".svg").
bool chart_is_svg(const std::string& file);

// Draws the chart into `file`: SVG when chart_is_svg, else an image in the format of the
// extension (as image_format_for: PNG without one); the caller has refused other names.
// Returns false with *error set to one line naming the file.
bool write_chart(const Comparison& comparison, const std::string& processor,
                 const std::string& file, std::string* error);

}  // namespace zsprite::cli
