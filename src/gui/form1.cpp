#include "form1.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "zsprite/cpu.h"
#include "perf.h"

namespace zsprite::gui {
namespace {

QString ms_text(double seconds) {
  const double ms = seconds * 1000;
  char text[32];
  std::snprintf(text, sizeof text,
                ms >= 100  ? "%.0f ms"
                : ms >= 10 ? "%.1f ms"
                : ms >= 1  ? "%.2f ms"
                           : "%.3g ms",
                ms);
  return QString::fromLatin1(text);
}

}  // namespace

void show_error_box(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QStringLiteral("zsprite"), message);
}

Form1::Form1(ErrorDisplay show_error, QWidget* parent)
    : QWidget(parent), show_error_(std::move(show_error)) {
  setWindowTitle(QStringLiteral("Form1"));
  // Qt places the frame at move() but sizes the client area, so 830x700 is the client size.
  move(94, 61);
  setFixedSize(830, 700);

  image1_ = new PictureArea(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setGeometry(8, 16, 800, 600);

  button2_ = new QPushButton(QStringLiteral("Button2"), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setGeometry(720, 624, 75, 25);
  connect(button2_, &QPushButton::clicked, this, [this] { button2_click(); });

  // The strip left of the button: the level of the next run, and what the last run took.
  kernels_ = new QComboBox(this);
  kernels_->setObjectName(QStringLiteral("Kernels"));
  kernels_->setGeometry(8, 624, 96, 25);
  kernels_->setToolTip(QStringLiteral("Kernel level of the next run"));
  for (SimdLevel level : supported_simd_levels()) {
    kernels_->addItem(QString::fromLatin1(simd_level_name(level)), static_cast<int>(level));
    if (level == simd_level()) kernels_->setCurrentIndex(kernels_->count() - 1);
  }
  connect(kernels_, &QComboBox::currentIndexChanged, this, [this](int index) {
    set_simd_level(static_cast<SimdLevel>(kernels_->itemData(index).toInt()));
  });

  stages_ = new QLabel(this);
  stages_->setObjectName(QStringLiteral("Stages"));
  stages_->setGeometry(112, 620, 600, 76);
  stages_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stages_->setWordWrap(true);
  stages_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  setTabOrder(button2_, kernels_);
  button2_->setFocus();  // first in the tab order, as the only control of the window was

  guarded([this] { form_create(); });
}

// An error ends the step it happened in; the message is shown and the window goes on.
// Returns the message, or an empty string when the step went through.
template <class Step>
QString Form1::guarded(Step step) {
  try {
    step();
    return {};
  } catch (const std::exception& e) {
    QString message = QString::fromStdString(e.what());
    show_error_(this, message);
    return message;
  }
}

void Form1::form_create() {
  screen_bitmap_ = std::make_unique<QImageBitmap>(image1_->width(), image1_->height());
  image1_->show_image(&screen_bitmap_->image());
  benchmark_.set_up(*screen_bitmap_, load_background);
  // Every file that failed, in one box: a user fixes them all at once.
  const std::vector<std::string>& warnings = benchmark_.warnings();
  if (warnings.empty()) return;
  QString message;
  if (warnings.size() > 1)
    message = QStringLiteral("%1 data files could not be loaded:\n").arg(warnings.size());
  for (size_t i = 0; i < warnings.size(); ++i)
    message += (i ? "\n" : "") + QString::fromStdString(warnings[i]);
  show_error_(this, message);
}

void Form1::button2_click() {
  const PerfSnapshot before = perf_snapshot();
  const SimdLevel level = simd_level();
  const QString error = guarded([this] {
    QString report = QString::fromStdString(benchmark_.run());
    image1_->repaint();
    setWindowTitle(report);
  });
  if (!error.isEmpty()) {
    stages_->setText(QStringLiteral("The last run stopped: ") + error);
    return;
  }
  QStringList parts;
  for (const auto& [name, seconds] : perf_seconds_since(before))
    parts << QString::fromStdString(name) + " " + ms_text(seconds);
  stages_->setText(
      QStringLiteral("Last run, %1 kernels: ").arg(QLatin1String(simd_level_name(level))) +
      parts.join(QStringLiteral(", ")));
}

// Enter runs the benchmark as Space does; the button only takes Enter inside a dialog.
void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    button2_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zsprite::gui
