#include "qimage_bitmap.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <stdexcept>

#include "zsprite/global.h"

namespace zsprite {

QImage::Format pixel_format() { return rgb565 ? QImage::Format_RGB16 : QImage::Format_RGB555; }

QImageBitmap::QImageBitmap(int32_t width, int32_t height)
    : image_(width, height, pixel_format()) {
  if (width > 0 && height > 0 && image_.isNull()) throw std::bad_alloc();
  image_.fill(0u);
}

// scanLine() of a non-const QImage detaches a shared copy first, so the address stays ours.
uint16_t* QImageBitmap::row(int32_t i) { return reinterpret_cast<uint16_t*>(image_.scanLine(i)); }

std::unique_ptr<Bitmap16> load_background(const std::string& file_name, int32_t width,
                                          int32_t height) {
  QString path = QString::fromStdString(file_name);
  QImageReader reader(path);
  reader.setAutoTransform(false);
  QImage loaded = reader.read();
  if (loaded.isNull()) {
    std::string why = QFile::exists(path) ? reader.errorString().toStdString()
                                          : std::string("cannot open the file");
    throw std::runtime_error(file_name + ": " + why);
  }
  auto bitmap = std::make_unique<QImageBitmap>(width, height);
  // Drawn through the raster painter in source-copy mode: unscaled, the 16-bit format's
  // conversion, and cut at the right and bottom edges of the destination.
  QPainter painter(&bitmap->image());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, loaded);
  painter.end();
  return bitmap;
}

bool save_png(const QImageBitmap& bitmap, const std::string& file_name, std::string* error) {
  QImageWriter writer(QString::fromStdString(file_name), "png");
  if (writer.write(bitmap.image().convertToFormat(QImage::Format_RGB888))) return true;
  if (error) *error = file_name + ": " + writer.errorString().toStdString();
  return false;
}

}  // namespace zsprite
