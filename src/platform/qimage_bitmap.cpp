// The platform bitmap on QImage (qimage_bitmap.h): 16-bit bitmaps, backgrounds loaded through
// Qt's image readers, and images encoded by Qt's writers.
#include "qimage_bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "captured_stderr.h"
#include "zsprite/global.h"

namespace zsprite {

QImage::Format pixel_format() { return rgb565 ? QImage::Format_RGB16 : QImage::Format_RGB555; }

QImageBitmap::QImageBitmap(int32_t width, int32_t height) : image_(width, height, pixel_format()) {
  // QImage reports a failed allocation as a null image, turned into an exception here. A zero or
  // negative size passes and leaves a null bitmap.
  if (width > 0 && height > 0 && image_.isNull()) throw std::bad_alloc();
  image_.fill(0u);
}

// scanLine() of a non-const QImage detaches a shared copy first, so the address stays ours.
uint16_t* QImageBitmap::row(int32_t i) { return reinterpret_cast<uint16_t*>(image_.scanLine(i)); }

namespace {

// Draws an image through the raster painter in source-copy mode: unscaled, the 16-bit format's
// conversion, and cut at the right and bottom edges of the destination.
std::unique_ptr<Bitmap16> draw_on_new_bitmap(const QImage& loaded, int32_t width, int32_t height) {
  auto bitmap = std::make_unique<QImageBitmap>(width, height);
  if (bitmap->image().isNull()) return bitmap;  // nothing to draw on
  QPainter painter(&bitmap->image());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, loaded);
  painter.end();
  return bitmap;
}

}  // namespace

QImage read_image(QImageReader& reader, std::string* why) {
  QImage loaded;
  // A complaint printed during a successful read is caught and dropped; *why is written only on
  // failure.
  std::string complaint = first_complaint(capture_stderr([&] { loaded = reader.read(); }));
  if (loaded.isNull()) *why = complaint.empty() ? reader.errorString().toStdString() : complaint;
  return loaded;
}

std::unique_ptr<Bitmap16> load_background(const std::string& file_name, int32_t width,
                                          int32_t height) {
  QString path = QString::fromStdString(file_name);
  QImageReader reader(path);
  reader.setAutoTransform(false);
  std::string why;
  QImage loaded = read_image(reader, &why);
  if (loaded.isNull()) {
    // A file that cannot be opened gets the system's reason, in the words of the set loader.
    errno = 0;
    std::FILE* file = std::fopen(file_name.c_str(), "rb");
    if (!file) throw std::runtime_error(file_name + ": cannot open: " + std::strerror(errno));
    std::fclose(file);
    throw std::runtime_error(file_name + ": " + why);
  }
  return draw_on_new_bitmap(loaded, width, height);
}

std::unique_ptr<Bitmap16> load_background_from_memory(const uint8_t* data, size_t size,
                                                      const std::string& name, int32_t width,
                                                      int32_t height, const char* format) {
  // fromRawData wraps the caller's bytes without copying them.
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
  reader.setAutoTransform(false);
  std::string why;
  QImage loaded = read_image(reader, &why);
  if (loaded.isNull()) throw std::runtime_error(name + ": " + why);
  return draw_on_new_bitmap(loaded, width, height);
}

std::string image_format_for(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  const size_t slash = file_name.rfind('/');
  // A dot before the last slash belongs to a directory: "out.d/pic" gives "png". "a.PPM" gives
  // "ppm" if Qt can write it, and "pic." gives "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "png";
  QByteArray suffix = QByteArray::fromStdString(file_name.substr(dot + 1)).toLower();
  if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix)) return "";
  return suffix.toStdString();
}

bool encode_image(const QImage& image, const std::string& format, std::vector<uint8_t>* bytes,
                  std::string* error) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, QByteArray::fromStdString(format));
  // On failure *bytes keeps its old content, and error may be null.
  if (!writer.write(image)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  bytes->assign(encoded.begin(), encoded.end());
  return true;
}

QImage viewable(const QImageBitmap& bitmap) {
  return bitmap.image().convertToFormat(QImage::Format_RGB888);
}

}  // namespace zsprite
