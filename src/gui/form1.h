#pragma once
// The benchmark's window: an 800x600 picture area and one button that runs the scene; below
// the picture, a choice of kernel level and the last run's stage times.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "picture_area.h"
#include "qimage_bitmap.h"
#include "benchmark.h"

namespace zsprite::gui {

// How errors reach the user; the program's default is a message box.
using ErrorDisplay = std::function<void(QWidget* parent, const QString& message)>;
void show_error_box(QWidget* parent, const QString& message);

class Form1 : public QWidget {
 public:
  // Creating the form runs form_create(): an error there is shown and the window still opens.
  explicit Form1(ErrorDisplay show_error = show_error_box, QWidget* parent = nullptr);

  PictureArea* image1() const { return image1_; }
  QPushButton* button2() const { return button2_; }
  QComboBox* kernels() const { return kernels_; }  // the levels this processor has
  QLabel* stages() const { return stages_; }       // the last run's stages, or its error
  Benchmark& benchmark() { return benchmark_; }
  QImageBitmap* screen_bitmap() const { return screen_bitmap_.get(); }

  // The button's work: one benchmark run, the picture area repainted, the report as caption.
  void button2_click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void form_create();
  template <class Step>
  QString guarded(Step step);

  ErrorDisplay show_error_;
  PictureArea* image1_;
  QPushButton* button2_;
  QComboBox* kernels_;
  QLabel* stages_;
  std::unique_ptr<QImageBitmap> screen_bitmap_;
  Benchmark benchmark_;
};

}  // namespace zsprite::gui
