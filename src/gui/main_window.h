#pragma once
// The benchmark's main window: an 800x600 picture area and one button that runs the scene;
// below the picture, a choice of kernel level and of thread count, and the stage times of the
// run just made. The window keeps the title and object names its users know (Form1, Image1,
// Button2).
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "benchmark.h"
#include "picture_area.h"
#include "qimage_bitmap.h"

namespace zsprite::gui {

// How errors reach the user; the program's default is a message box.
using ErrorDisplay = std::function<void(QWidget* parent, const QString& message)>;
void show_error_box(QWidget* parent, const QString& message);

class MainWindow : public QWidget {
 public:
  // Creating the window sets up the benchmark: an error there is shown and the window still
  // opens.
  explicit MainWindow(ErrorDisplay show_error = show_error_box, QWidget* parent = nullptr);

  PictureArea* picture_area() const { return picture_area_; }
  QPushButton* run_button() const { return run_button_; }
  QComboBox* kernels() const { return kernels_; }  // the levels this processor has
  QComboBox* threads() const { return threads_; }  // 1 to the cores (at least 2)
  QLabel* stages() const { return stages_; }       // this run's own stages, or its error
  int runs() const { return runs_; }  // runs that went through; the caption holds their totals
  Benchmark& benchmark() { return benchmark_; }
  QImageBitmap* screen_bitmap() const { return screen_bitmap_.get(); }

  // The button's work: one benchmark run, the picture area repainted, the report as title.
  void run_benchmark();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void set_up();
  template <class Step>
  QString guarded(Step step);

  ErrorDisplay show_error_;
  PictureArea* picture_area_;
  QPushButton* run_button_;
  QComboBox* kernels_;
  QComboBox* threads_;
  QLabel* stages_;
  std::unique_ptr<QImageBitmap> screen_bitmap_;
  int runs_ = 0;
  Benchmark benchmark_;
};

}  // namespace zsprite::gui
