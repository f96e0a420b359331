#include "image_import.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

#include "colour565.h"

namespace zsprite::cli {
namespace {

// "X,Y" with two whole numbers, or nothing.
std::optional<QPoint> parse_point(const QString& text) {
  QStringList parts = text.split(',');
  if (parts.size() != 2) return std::nullopt;
  bool ok_x = false, ok_y = false;
  int x = parts[0].trimmed().toInt(&ok_x), y = parts[1].trimmed().toInt(&ok_y);
  if (!ok_x || !ok_y) return std::nullopt;
  return QPoint(x, y);
}

}  // namespace

bool read_source_image(const std::string& file, SourceImage* image, std::string* error) {
  QString path = QString::fromStdString(file);
  QImageReader reader(path);
  reader.setAutoTransform(false);
  QImage loaded = reader.read();
  if (loaded.isNull()) {
    *error = file + ": " +
             (QFile::exists(path) ? reader.errorString().toStdString() : "cannot open the file");
    return false;
  }
  if (loaded.width() > 0xFFFF || loaded.height() > 0xFFFF) {
    *error = file + ": " + std::to_string(loaded.width()) + "x" + std::to_string(loaded.height()) +
             " is larger than a picture can be (65535 pixels a side)";
    return false;
  }
  image->file = file;
  image->hot_spot.reset();
  QString hot_spot = loaded.text("hotspot");
  if (!hot_spot.isEmpty()) {
    image->hot_spot = parse_point(hot_spot);
    if (!image->hot_spot) {
      *error = file + ": text key hotspot '" + hot_spot.toStdString() + "' is not X,Y";
      return false;
    }
  }
  image->pixels = loaded.convertToFormat(QImage::Format_ARGB32);
  return true;
}

uint16_t to565(QRgb colour) {
  return to565_nearest(static_cast<unsigned>(qRed(colour)), static_cast<unsigned>(qGreen(colour)),
                       static_cast<unsigned>(qBlue(colour)));
}

QRgb from565(uint16_t colour) {
  unsigned r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
  return qRgb(static_cast<int>(r << 3 | r >> 2), static_cast<int>(g << 2 | g >> 4),
              static_cast<int>(b << 3 | b >> 2));
}

ColourPicture colour_picture(const QImage& pixels) {
  ColourPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width());
  pic.dy = static_cast<uint16_t>(pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      pic.colour.push_back(to565(row[x]));
      pic.opacity.push_back(static_cast<uint8_t>((qAlpha(row[x]) * 8 + 127) / 255));
    }
  }
  return pic;
}

MaskPicture mask_picture(const QImage& pixels, int threshold) {
  MaskPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width());
  pic.dy = static_cast<uint16_t>(pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) pic.inside.push_back(qAlpha(row[x]) > threshold);
  }
  return pic;
}

}  // namespace zsprite::cli
