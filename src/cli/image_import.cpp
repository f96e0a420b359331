#include "image_import.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QStringList>

#include "captured_stderr.h"
#include "input_file.h"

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

bool decode_source_image(const std::vector<uint8_t>& bytes, const std::string& name, SourceImage* image,
                         std::string* error) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  QImage loaded;
  std::string complaint = first_complaint(capture_stderr([&] { loaded = reader.read(); }));
  if (loaded.isNull()) {
    *error = name + ": " + (complaint.empty() ? reader.errorString().toStdString() : complaint);
    return false;
  }
  if (loaded.width() > 0xFFFF || loaded.height() > 0xFFFF) {
    *error = name + ": " + std::to_string(loaded.width()) + "x" + std::to_string(loaded.height()) +
             " is larger than a picture can be (65535 pixels a side)";
    return false;
  }
  image->file = name;
  image->hot_spot.reset();
  QString hot_spot = loaded.text("hotspot");
  if (!hot_spot.isEmpty()) {
    image->hot_spot = parse_point(hot_spot);
    if (!image->hot_spot) {
      *error = name + ": text key hotspot '" + hot_spot.toStdString() + "' is not X,Y";
      return false;
    }
  }
  image->pixels = loaded.convertToFormat(QImage::Format_ARGB32);
  return true;
}

bool read_source_image(const std::string& file, std::istream& standard_input, SourceImage* image,
                       std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_input(file, standard_input, &bytes, error)) return false;
  return decode_source_image(bytes, input_name(file), image, error);
}

uint16_t to565(QRgb colour) {
  unsigned r = (qRed(colour) * 31u + 127) / 255, g = (qGreen(colour) * 63u + 127) / 255,
           b = (qBlue(colour) * 31u + 127) / 255;
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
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
