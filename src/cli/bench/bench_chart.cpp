// The comparison's bar chart, drawn on a chart canvas: an image or SVG.
#include "bench_chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench_report.h"
#include "chart_canvas.h"
#include "image_files.h"
#include "output_file.h"
#include "perf.h"

namespace zsprite::cli {
namespace {

constexpr Colour black{0, 0, 0}, white{255, 255, 255}, grid{220, 220, 220}, ink{40, 40, 40};

std::string decade_label(int exponent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", exponent < 0 ? -exponent : 0, std::pow(10.0, exponent));
  return text;
}

// The chart's plot area and fonts.
struct ChartFrame {
  int width, height;
  int left, right, top, bottom;  // the plot area
  FontStyle small, figures;
};

// The title, and below it how the bars were measured.
void paint_titles(ChartCanvas& p, const ChartFrame& f, const Comparison& c,
                  const std::string& processor) {
  p.text_in_box(0, 10, f.width, 26, Align::centre, "zsprite bench --compare on " + processor,
                FontStyle{18, true}, black);
  p.text_in_box(0, 36, f.width, 18, Align::centre,
                c.what + ": median ms per run of " + std::to_string(c.rounds) +
                    " interleaved rounds, the thin line from min to max; up each bar, its "
                    "speed-up against " +
                    (c.variants.empty() ? "" : c.variants[baseline_of(c)].name),
                f.small, black);
}

// A swatch per variant, centred under the title.
void paint_legend(ChartCanvas& p, const ChartFrame& f, const Comparison& c) {
  auto name_width = [&](const std::string& name) {
    return static_cast<int>(std::lround(p.fonts().advance(name, f.small)));
  };
  int legend_width = 0;
  for (const VariantTimes& v : c.variants) legend_width += 20 + name_width(v.name) + 24;
  int x = (f.width - legend_width) / 2;
  for (size_t v = 0; v < c.variants.size(); ++v) {
    p.fill_rect(x, 64, 14, 14, variant_colour(c, v));
    p.text(x + 20, 76, c.variants[v].name, f.small, black);
    x += 20 + name_width(c.variants[v].name) + 24;
  }
}

// A logarithmic axis: the stages span four decades (a timer pair to the whole frame loop). It
// starts a decade boundary below the smallest sample and leaves room above the largest bar for
// its figure.
class LogAxis {
 public:
  LogAxis(const ChartFrame& f, const Comparison& c) : top_(f.top), bottom_(f.bottom) {
    double smallest = 0, largest = 0;
    for (const VariantTimes& v : c.variants)
      for (const auto& samples : v.stage_seconds)
        for (double s : samples) {
          double ms = s * 1000;
          if (ms > 0 && (smallest == 0 || ms < smallest)) smallest = ms;
          largest = std::max(largest, ms);
        }
    if (smallest <= 0) smallest = largest > 0 ? largest / 10 : 0.001;
    if (largest <= 0) largest = 1;
    low_ = std::floor(std::log10(smallest / 2));
    const double data_top = std::log10(largest);
    const int room = 44;  // above the highest bar, for its figure
    high_ = low_ + (data_top - low_) * (bottom_ - top_) / (bottom_ - top_ - room);
  }

  int y_of(double ms) const {
    double decades = ms > 0 ? std::log10(ms) - low_ : 0;
    double y = bottom_ - decades / (high_ - low_) * (bottom_ - top_);
    return static_cast<int>(std::lround(std::clamp(y, double(top_), double(bottom_ - 2))));
  }
  int lowest_decade() const { return static_cast<int>(low_); }
  int highest_decade() const { return static_cast<int>(std::floor(high_)); }

 private:
  int top_, bottom_;
  double low_, high_;
};

// A grid line and a label at every decade, and the axis title.
void paint_axis(ChartCanvas& p, const ChartFrame& f, const LogAxis& axis) {
  for (int e = axis.lowest_decade(); e <= axis.highest_decade(); ++e) {
    int y = e == axis.lowest_decade() ? f.bottom : axis.y_of(std::pow(10.0, e));
    p.line(f.left, y, f.right, y, grid);
    p.text_in_box(0, y - 8, f.left - 8, 16, Align::end, decade_label(e), f.small, black);
  }
  p.text_up_in_box(16, (f.top + f.bottom) / 2, -150, -10, 300, 20, "ms per run (logarithmic)",
                   f.small, black);
}

// "2.39x": a median's speed-up against the baseline's.
std::string speedup_text(double baseline_ms, double median_ms) {
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2fx", baseline_ms / median_ms);
  return ratio;
}

// One bar: the median, a whisker from min to max, and the median's figure above them. The
// speed-up against the baseline's median (1.00x on the baseline's own bar) is written up the
// bar in bold, where the logarithmic axis would hide a ratio's size; a bar too short for it
// has it after the figure instead.
void paint_bar(ChartCanvas& p, const ChartFrame& f, const LogAxis& axis, int x, int bar,
               Colour colour, const std::vector<double>& seconds, double baseline_ms) {
  Spread spread = spread_of(seconds);
  const double median = spread.median * 1000;
  const int y = axis.y_of(median);
  p.fill_rect(x, y, bar - 2, f.bottom - y, colour);
  const int whisker_x = x + (bar - 2) / 2, y_max = axis.y_of(spread.max * 1000);
  p.line(whisker_x, axis.y_of(spread.min * 1000), whisker_x, y_max, ink);
  std::string figure = milliseconds_text(median, 3);
  if (baseline_ms > 0 && median > 0) {
    const std::string ratio = speedup_text(baseline_ms, median);
    const FontStyle bold{f.figures.pixels, true};
    const double length = p.fonts().advance(ratio, bold), ascent = p.fonts().ascent(bold);
    if (f.bottom - y >= length + 8 && bar - 2 >= ascent) {
      // dark text on a light bar, white on a dark one
      const double luma = 0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b;
      p.text(std::floor(x + (bar - 2 + ascent) / 2 - 1), f.bottom - 4, ratio, bold,
             luma > 170 ? Colour{20, 20, 20} : white, true);
    } else {
      figure += " " + ratio;
    }
  }
  p.text(whisker_x + 4, std::min(y, y_max) - 3, figure, f.figures, ink, true);
}

// A group of bars per stage, one bar per variant, with the stage's name below.
void paint_bars(ChartCanvas& p, const ChartFrame& f, const LogAxis& axis, const Comparison& c) {
  const int stages = static_cast<int>(c.stages.size());
  const int variants = static_cast<int>(c.variants.size());
  const int group = (f.right - f.left) / stages;
  const int bar = std::max(3, group * 4 / 5 / variants);
  for (int s = 0; s < stages; ++s) {
    const int group_left = f.left + s * group;
    p.text_in_box(group_left, f.bottom + 6, group, 18, Align::centre, c.stages[s], f.small, black);
    int x = group_left + (group - bar * variants) / 2;
    const size_t baseline = baseline_of(c);
    const auto& base_samples = c.variants[baseline].stage_seconds;
    const double baseline_ms =
        s < static_cast<int>(base_samples.size()) ? spread_of(base_samples[s]).median * 1000 : 0;
    for (int v = 0; v < variants; ++v, x += bar) {
      const auto& samples = c.variants[v].stage_seconds;
      if (s >= static_cast<int>(samples.size()) || samples[s].empty()) continue;
      paint_bar(p, f, axis, x, bar, variant_colour(c, v), samples[s], baseline_ms);
    }
  }
}

// Under the stage names: what each stage times, and what the names of variants do not say
// (the level without drawing forms).
void paint_stage_legend(ChartCanvas& p, const ChartFrame& f, const Comparison& c) {
  const std::string dot = "  \u00b7  ";
  std::string stages, notes;
  for (const std::string& stage : c.stages)
    if (std::string meaning = stage_meaning(stage); !meaning.empty())
      stages += (stages.empty() ? "" : dot) + stage + ": " + meaning;
  for (const VariantTimes& v : c.variants)
    if (!v.description.empty()) notes += (notes.empty() ? "" : dot) + v.name + ": " + v.description;
  const std::string text = notes.empty() ? stages : stages + "\n" + notes;
  p.wrapped_text(f.left - 60, f.bottom + 30, f.right - f.left + 70, f.height - f.bottom - 34, text,
                 f.small, Colour{60, 60, 60});
}

void paint_chart(ChartCanvas& p, const Comparison& c, const std::string& processor) {
  const int width = chart_width, height = chart_height;
  const int left = 84, right = width - 20, top = 100, bottom = height - 116;
  p.fill_rect(0, 0, width, height, white);
  const ChartFrame frame{width, height, left, right, top, bottom, FontStyle{12, false},
                         FontStyle{10, false}};
  paint_titles(p, frame, c, processor);
  paint_legend(p, frame, c);
  const LogAxis axis(frame, c);
  paint_axis(p, frame, axis);
  if (c.stages.empty() || c.variants.empty()) return;
  paint_bars(p, frame, axis, c);
  paint_stage_legend(p, frame, c);
  p.line(left, bottom, right, bottom, black);
  p.line(left, top, left, bottom, black);
}

}  // namespace

Colour chart_colour(size_t index) {
  static const Colour colours[] = {{0x4e, 0x79, 0xa7}, {0xf2, 0x8e, 0x2b}, {0x59, 0xa1, 0x4f},
                                   {0xe1, 0x57, 0x59}, {0xb0, 0x7a, 0xa1}, {0x76, 0xb7, 0xb2}};
  return colours[index % (sizeof colours / sizeof colours[0])];
}

Colour variant_colour(const Comparison& comparison, size_t index) {
  if (!comparison.threads_vary) return chart_colour(index);
  // One hue from light to dark: more threads, darker bars, so the order reads at a glance.
  const size_t count = comparison.variants.size();
  const double t = count > 1 ? double(index) / double(count - 1) : 1.0;
  auto mix = [t](int light, int dark) {
    return static_cast<uint8_t>(std::lround(light + (dark - light) * t));
  };
  return Colour{mix(0x9e, 0x08), mix(0xca, 0x30), mix(0xe1, 0x6b)};
}

bool chart_is_svg(const std::string& file) {
  if (file.size() < 4) return false;
  std::string suffix = file.substr(file.size() - 4);
  for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return suffix == ".svg";
}

bool write_chart(const Comparison& comparison, const std::string& processor,
                 const std::string& file, std::string* error) {
  std::string why;
  const std::unique_ptr<ChartFonts> fonts = ChartFonts::load(&why);
  if (!fonts) {
    *error = file + ": " + why;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (chart_is_svg(file)) {
    SvgCanvas canvas(*fonts, chart_width, chart_height, "zsprite bench --compare");
    paint_chart(canvas, comparison, processor);
    const std::string markup = canvas.markup();
    bytes.assign(markup.begin(), markup.end());
  } else {
    ImageCanvas canvas(*fonts, chart_width, chart_height);
    paint_chart(canvas, comparison, processor);
    const std::string format = image_format_for(file);
    if (!encode_image(canvas.image(), format.empty() ? "png" : format, &bytes, &why)) {
      *error = file + ": " + why;
      return false;
    }
  }
  return write_bytes(file, bytes, error);
}

}  // namespace zsprite::cli
