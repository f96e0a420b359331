#pragma once
// The picture area: shows a 16-bit bitmap unscaled at its top-left corner.
#include <QImage>
#include <QWidget>

namespace zsprite::gui {

class PictureArea : public QWidget {
 public:
  using QWidget::QWidget;
  // The image is borrowed: its owner keeps it alive while the area shows it.
  void show_image(const QImage* image) { image_ = image; }
  const QImage* image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* image_ = nullptr;
};

}  // namespace zsprite::gui
