#include "form1.h"

#include <QMessageBox>
#include <exception>

namespace zsprite::gui {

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
  button2_->setFocus();  // first in the tab order: the only control that takes focus
  connect(button2_, &QPushButton::clicked, this, [this] { button2_click(); });

  guarded([this] { form_create(); });
}

// An error ends the step it happened in; the message is shown and the window goes on.
template <class Step>
void Form1::guarded(Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    show_error_(this, QString::fromStdString(e.what()));
  }
}

void Form1::form_create() {
  screen_bitmap_ = std::make_unique<QImageBitmap>(image1_->width(), image1_->height());
  image1_->show_image(&screen_bitmap_->image());
  benchmark_.set_up(*screen_bitmap_, load_background);
  for (const std::string& warning : benchmark_.warnings())
    show_error_(this, QString::fromStdString(warning));
}

void Form1::button2_click() {
  guarded([this] {
    QString report = QString::fromStdString(benchmark_.run());
    image1_->repaint();
    setWindowTitle(report);
  });
}

}  // namespace zsprite::gui
