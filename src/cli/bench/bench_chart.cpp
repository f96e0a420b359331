#include "bench_chart.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench_report.h"
#include "output_file.h"
#include "perf.h"
#include "qimage_bitmap.h"

#ifdef ZSPRITE_HAS_SVG
#include <QSvgGenerator>
#endif

namespace zsprite::cli {
namespace {

// Fonts need a QGuiApplication. The command line has none, so one is made on the offscreen
// platform for the drawing and taken down after it, which also frees what fontconfig holds;
// a program or test that has its own application keeps it. Qt's start-up notes (a missing
// XDG_RUNTIME_DIR, ...) would land among the command's output, so they are dropped.
class FontSupport {
 public:
  FontSupport() {
    if (QGuiApplication::instance()) return;
    QtMessageHandler saved =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    qInstallMessageHandler(saved);
  }

 private:
  // The application takes its own options out of these, so each one gets a fresh copy, and
  // they must outlive it.
  char name_[8] = "zsprite", option_[10] = "-platform", platform_[10] = "offscreen";
  char* argv_[4] = {name_, option_, platform_, nullptr};
  int argc_ = 3;
  std::unique_ptr<QGuiApplication> app_;
};

std::string decade_label(int exponent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", exponent < 0 ? -exponent : 0, std::pow(10.0, exponent));
  return text;
}

// The chart's plot area and fonts.
struct ChartFrame {
  int width, height;
  int left, right, top, bottom;  // the plot area
  QFont small, figures;
};

// The title, and below it how the bars were measured.
void paint_titles(QPainter& p, const ChartFrame& f, const QFont& base, const Comparison& c,
                  const std::string& processor) {
  QFont title = base;
  title.setPixelSize(18);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 10, f.width, 26), Qt::AlignCenter,
             QString::fromStdString("zsprite bench --compare on " + processor));
  p.setFont(f.small);
  p.drawText(
      QRect(0, 36, f.width, 18), Qt::AlignCenter,
      QStringLiteral("%1: median ms per run of %2 interleaved rounds, the thin line from min to "
                     "max; up each bar, its speed-up against %3")
          .arg(QString::fromStdString(c.what), QString::number(c.rounds),
               QString::fromStdString(c.variants.empty() ? "" : c.variants[baseline_of(c)].name)));
}

// A swatch per variant, centred under the title.
void paint_legend(QPainter& p, const ChartFrame& f, const Comparison& c) {
  const QFontMetrics metrics(f.small);
  int legend_width = 0;
  for (const VariantTimes& v : c.variants)
    legend_width += 20 + metrics.horizontalAdvance(QString::fromStdString(v.name)) + 24;
  int x = (f.width - legend_width) / 2;
  for (size_t v = 0; v < c.variants.size(); ++v) {
    p.fillRect(x, 64, 14, 14, variant_colour(c, v));
    QString name = QString::fromStdString(c.variants[v].name);
    p.setPen(Qt::black);
    p.drawText(x + 20, 76, name);
    x += 20 + metrics.horizontalAdvance(name) + 24;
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
void paint_axis(QPainter& p, const ChartFrame& f, const LogAxis& axis) {
  p.setFont(f.small);
  for (int e = axis.lowest_decade(); e <= axis.highest_decade(); ++e) {
    int y = e == axis.lowest_decade() ? f.bottom : axis.y_of(std::pow(10.0, e));
    p.setPen(QColor(220, 220, 220));
    p.drawLine(f.left, y, f.right, y);
    p.setPen(Qt::black);
    p.drawText(QRect(0, y - 8, f.left - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(decade_label(e)));
  }
  p.save();
  p.translate(16, (f.top + f.bottom) / 2);
  p.rotate(-90);
  p.drawText(QRect(-150, -10, 300, 20), Qt::AlignCenter,
             QStringLiteral("ms per run (logarithmic)"));
  p.restore();
}

// "2.39x": a median's speed-up against the baseline's.
QString speedup_text(double baseline_ms, double median_ms) {
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2fx", baseline_ms / median_ms);
  return QString::fromLatin1(ratio);
}

// One bar: the median, a whisker from min to max, and the median's figure above them. The
// speed-up against the baseline's median (1.00x on the baseline's own bar) is written up the
// bar in bold, where the logarithmic axis would hide a ratio's size; a bar too short for it
// has it after the figure instead.
void paint_bar(QPainter& p, const ChartFrame& f, const LogAxis& axis, int x, int bar,
               const QColor& colour, const std::vector<double>& seconds, double baseline_ms) {
  Spread spread = spread_of(seconds);
  const double median = spread.median * 1000;
  const int y = axis.y_of(median);
  p.fillRect(QRect(x, y, bar - 2, f.bottom - y), colour);
  const int whisker_x = x + (bar - 2) / 2, y_max = axis.y_of(spread.max * 1000);
  p.setPen(QColor(40, 40, 40));
  p.drawLine(whisker_x, axis.y_of(spread.min * 1000), whisker_x, y_max);
  QString figure = QString::fromStdString(milliseconds_text(median, 3));
  if (baseline_ms > 0 && median > 0) {
    const QString ratio = speedup_text(baseline_ms, median);
    QFont bold = f.figures;
    bold.setBold(true);
    const int length = QFontMetrics(bold).horizontalAdvance(ratio);
    if (f.bottom - y >= length + 8 && bar - 2 >= QFontMetrics(bold).ascent()) {
      // dark text on a light bar, white on a dark one
      const double luma = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
      p.setPen(luma > 170 ? QColor(20, 20, 20) : QColor(Qt::white));
      p.setFont(bold);
      p.save();
      p.translate(x + (bar - 2 + QFontMetrics(bold).ascent()) / 2 - 1, f.bottom - 4);
      p.rotate(-90);
      p.drawText(0, 0, ratio);
      p.restore();
    } else {
      figure += " " + ratio;
    }
  }
  p.setPen(QColor(40, 40, 40));
  p.setFont(f.figures);
  p.save();
  p.translate(whisker_x + 4, std::min(y, y_max) - 3);
  p.rotate(-90);
  p.drawText(0, 0, figure);
  p.restore();
}

// A group of bars per stage, one bar per variant, with the stage's name below.
void paint_bars(QPainter& p, const ChartFrame& f, const LogAxis& axis, const Comparison& c) {
  const int stages = static_cast<int>(c.stages.size());
  const int variants = static_cast<int>(c.variants.size());
  const int group = (f.right - f.left) / stages;
  const int bar = std::max(3, group * 4 / 5 / variants);
  for (int s = 0; s < stages; ++s) {
    const int group_left = f.left + s * group;
    p.setPen(Qt::black);
    p.setFont(f.small);
    p.drawText(QRect(group_left, f.bottom + 6, group, 18), Qt::AlignCenter,
               QString::fromStdString(c.stages[s]));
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
void paint_stage_legend(QPainter& p, const ChartFrame& f, const Comparison& c) {
  QStringList stages;
  for (const std::string& stage : c.stages)
    if (std::string meaning = stage_meaning(stage); !meaning.empty())
      stages << QString::fromStdString(stage + ": " + meaning);
  QStringList notes;
  for (const VariantTimes& v : c.variants)
    if (!v.description.empty()) notes << QString::fromStdString(v.name + ": " + v.description);
  QString text = stages.join(QStringLiteral("  \u00b7  "));
  if (!notes.isEmpty()) text += "\n" + notes.join(QStringLiteral("  \u00b7  "));
  p.setPen(QColor(60, 60, 60));
  p.setFont(f.small);
  p.drawText(QRect(f.left - 60, f.bottom + 30, f.right - f.left + 70, f.height - f.bottom - 34),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

void paint_chart(QPainter& p, const Comparison& c, const std::string& processor) {
  const int width = chart_size.width(), height = chart_size.height();
  const int left = 84, right = width - 20, top = 100, bottom = height - 116;
  p.fillRect(0, 0, width, height, Qt::white);
  QFont base = p.font();
  base.setFamily(QStringLiteral("DejaVu Sans"));

  QFont small = base;
  small.setPixelSize(12);
  QFont figures = base;
  figures.setPixelSize(10);
  const ChartFrame frame{width, height, left, right, top, bottom, small, figures};
  paint_titles(p, frame, base, c, processor);
  paint_legend(p, frame, c);
  const LogAxis axis(frame, c);
  paint_axis(p, frame, axis);
  if (c.stages.empty() || c.variants.empty()) return;
  paint_bars(p, frame, axis, c);
  paint_stage_legend(p, frame, c);
  p.setPen(Qt::black);
  p.drawLine(left, bottom, right, bottom);
  p.drawLine(left, top, left, bottom);
}

}  // namespace

QColor chart_colour(size_t index) {
  static const QColor colours[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
                                   QColor(0x59, 0xa1, 0x4f), QColor(0xe1, 0x57, 0x59),
                                   QColor(0xb0, 0x7a, 0xa1), QColor(0x76, 0xb7, 0xb2)};
  return colours[index % (sizeof colours / sizeof colours[0])];
}

QColor variant_colour(const Comparison& comparison, size_t index) {
  if (!comparison.threads_vary) return chart_colour(index);
  // One hue from light to dark: more threads, darker bars, so the order reads at a glance.
  const size_t count = comparison.variants.size();
  const double t = count > 1 ? double(index) / double(count - 1) : 1.0;
  auto mix = [t](int light, int dark) {
    return static_cast<int>(std::lround(light + (dark - light) * t));
  };
  return QColor(mix(0x9e, 0x08), mix(0xca, 0x30), mix(0xe1, 0x6b));
}

bool chart_svg_supported() {
#ifdef ZSPRITE_HAS_SVG
  return true;
#else
  return false;
#endif
}

bool chart_is_svg(const std::string& file) {
  return file.size() >= 4 && QString::fromStdString(file.substr(file.size() - 4)).toLower() == ".svg";
}

bool write_chart(const Comparison& comparison, const std::string& processor,
                 const std::string& file, std::string* error) {
  FontSupport fonts;
  const bool svg = chart_is_svg(file);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (svg) {
#ifdef ZSPRITE_HAS_SVG
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(chart_size);
    generator.setViewBox(QRect(QPoint(0, 0), chart_size));
    generator.setTitle(QStringLiteral("zsprite bench --compare"));
    QPainter painter(&generator);
    paint_chart(painter, comparison, processor);
#else
    *error = file + ": this build writes PNG charts only (Qt's SVG module was not found)";
    return false;
#endif
  } else {
    QImage image(chart_size, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      paint_chart(painter, comparison, processor);
    }
    const std::string format = image_format_for(file);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format.empty() ? "png" : format));
    if (!writer.write(image)) {
      *error = file + ": " + writer.errorString().toStdString();
      return false;
    }
  }
  const QByteArray& data = buffer.data();
  return write_bytes(file, std::vector<uint8_t>(data.begin(), data.end()), error);
}

}  // namespace zsprite::cli
