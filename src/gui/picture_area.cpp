// The picture area's painting (picture_area.h): the image unscaled at the top-left corner.
#include "picture_area.h"

#include <QPainter>

namespace zsprite::gui {

void PictureArea::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  painter.drawImage(0, 0, *image_);
}

}  // namespace zsprite::gui
