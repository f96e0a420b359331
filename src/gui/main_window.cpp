// The benchmark's main window (main_window.h): its widgets, the set-up, a run a press, and the
// errors of each step shown without closing the window.
#include "main_window.h"

#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "perf.h"
#include "sample_data.h"
#include "zsprite/cpu.h"

namespace zsprite::gui {
namespace {

QString ms_text(double seconds) {
  return QString::fromStdString(milliseconds_text(seconds * 1000, 3) + " ms");
}

}  // namespace

void show_error_box(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QStringLiteral("zsprite"), message);
}

MainWindow::MainWindow(ErrorDisplay show_error, QWidget* parent)
    : QWidget(parent), show_error_(std::move(show_error)) {
  setWindowTitle(QStringLiteral("Form1"));
  // Qt places the frame at move() but sizes the client area, so 830x700 is the client size.
  move(94, 61);
  setFixedSize(830, 700);

  picture_area_ = new PictureArea(this);
  picture_area_->setObjectName(QStringLiteral("Image1"));
  picture_area_->setGeometry(8, 16, 800, 600);

  run_button_ = new QPushButton(QStringLiteral("Button2"), this);
  run_button_->setObjectName(QStringLiteral("Button2"));
  run_button_->setGeometry(720, 624, 75, 25);
  connect(run_button_, &QPushButton::clicked, this, [this] { run_benchmark(); });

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

  // Below it, the threads that render the next run's frames.
  threads_ = new QComboBox(this);
  threads_->setObjectName(QStringLiteral("Threads"));
  threads_->setGeometry(8, 656, 96, 25);
  threads_->setToolTip(QStringLiteral("Threads that render the next run's frames"));
  const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  for (int count = 1; count <= cores; ++count)
    threads_->addItem(
        count == 1 ? QStringLiteral("1 thread") : QStringLiteral("%1 threads").arg(count), count);
  connect(threads_, &QComboBox::currentIndexChanged, this, [this](int index) {
    guarded([this, index] { benchmark_.set_threads(threads_->itemData(index).toInt()); });
  });

  stages_ = new QLabel(this);
  stages_->setObjectName(QStringLiteral("Stages"));
  stages_->setGeometry(112, 620, 600, 76);
  stages_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stages_->setWordWrap(true);
  stages_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  setTabOrder(run_button_, kernels_);
  setTabOrder(kernels_, threads_);
  run_button_->setFocus();  // Space and Enter run the benchmark without a click first

  guarded([this] { set_up(); });
}

// An error ends the step it happened in; the message is shown and the window goes on.
// Returns the message, or an empty string when the step went through.
template <class Step>
QString MainWindow::guarded(Step step) {
  try {
    step();
    return {};
  } catch (const std::exception& e) {
    QString message = QString::fromStdString(e.what());
    show_error_(this, message);
    return message;
  }
}

void MainWindow::set_up() {
  screen_bitmap_ = std::make_unique<QImageBitmap>(picture_area_->width(), picture_area_->height());
  picture_area_->show_image(&screen_bitmap_->image());
  benchmark_.set_up(*screen_bitmap_, load_background);
  if (const std::string& refusal = benchmark_.refusal(); !refusal.empty()) {
    // No run can use the data: shown once, and the button stays off with the reason beside it.
    run_button_->setEnabled(false);
    stages_->setText(QString::fromStdString(refusal));
    show_error_(this, QString::fromStdString(refusal));
    return;
  }
  // Every file that failed, in one box, under the directory they were looked for in: a user
  // fixes them all at once.
  const std::vector<std::string>& warnings = benchmark_.warnings();
  if (warnings.empty()) return;
  const QString dir = QDir::toNativeSeparators(QDir::currentPath());
  QString message = warnings.size() == 1
                        ? QStringLiteral("A data file in %1 could not be loaded:").arg(dir)
                        : QStringLiteral("%1 data files in %2 could not be loaded:")
                              .arg(QString::number(warnings.size()), dir);
  for (const std::string& warning : warnings) message += "\n" + QString::fromStdString(warning);
  if (benchmark_.no_data_files()) {
    QString hint = QString::fromStdString(sample_data_hint(dir.toStdString()));
    hint[0] = hint[0].toUpper();
    message += "\n" + hint + QStringLiteral(" there, or start zsprite-gui with --data DIR.");
  }
  show_error_(this, message);
}

void MainWindow::run_benchmark() {
  const PerfSnapshot before = perf_snapshot();
  const SimdLevel level = simd_level();
  const int threads = benchmark_.threads();
  const QString error = guarded([this] {
    QString report = QString::fromStdString(benchmark_.run());
    picture_area_->repaint();
    setWindowTitle(report);
  });
  if (!error.isEmpty()) {
    stages_->setText(QStringLiteral("The last run stopped: ") + error);
    return;
  }
  ++runs_;
  QStringList parts;
  for (const auto& [name, seconds] : perf_seconds_since(before))
    parts << QString::fromStdString(name) + " " + ms_text(seconds);
  // The caption's report adds up every run (the timers run on); the label holds this run alone
  // and says which figures the caption holds.
  const QString caption =
      runs_ == 1 ? QStringLiteral("Caption: the same in seconds; each run adds to it.")
                 : QStringLiteral("Caption: the totals of runs 1 to %1, in seconds.").arg(runs_);
  stages_->setText(QStringLiteral("Run %1 alone, %2 kernels on %3: ")
                       .arg(QString::number(runs_), QLatin1String(simd_level_name(level)),
                            threads == 1 ? QStringLiteral("1 thread")
                                         : QStringLiteral("%1 threads").arg(threads)) +
                   parts.join(QStringLiteral(", ")) + "\n" + caption);
}

// Enter runs the benchmark as Space does; the button only takes Enter inside a dialog.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    run_button_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zsprite::gui
